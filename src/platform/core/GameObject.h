#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/RecycledHeap.h"
#include "platform/core/Transform.h"

namespace engine {

class Engine;

// An object's layer, read and set as an int. Every change is counted, so what sorts objects by
// layer (the physics queries) can tell when its sorting went stale without watching each object.
class LayerField {
 public:
  LayerField(int v = 0) : value_(v) {}  // NOLINT: set and read as a plain int
  LayerField(const LayerField& o) : value_(o.value_) {}
  LayerField& operator=(int v) {
    if (v != value_) {
      value_ = v;
      ++changes_;
    }
    return *this;
  }
  LayerField& operator=(const LayerField& o) { return *this = o.value_; }
  operator int() const { return value_; }  // NOLINT
  // How many times any object's layer has changed in this process.
  static uint64_t changes() { return changes_; }

 private:
  int value_;
  static inline uint64_t changes_ = 0;
};

// An object's tag, read as a string and set from one. Changes are counted by the tags they leave
// and take (a few tags share a count), so what looks objects up by tag can tell when its answer
// may have gone stale: a copy of a tagged object, too, takes its tag by a change.
class TagField {
 public:
  TagField(std::string_view v = "Untagged") : value_(v) {}  // NOLINT: set from a plain string
  TagField(const TagField& o) : value_(o.value_) {}
  TagField& operator=(std::string_view v) {
    if (v != value_) {
      ++changes_[bucket(value_)];
      ++changes_[bucket(v)];
      value_.assign(v);
    }
    return *this;
  }
  TagField& operator=(const char* v) { return *this = std::string_view(v); }
  TagField& operator=(const std::string& v) { return *this = std::string_view(v); }
  TagField& operator=(const TagField& o) { return *this = std::string_view(o.value_); }
  operator const std::string&() const { return value_; }  // NOLINT
  operator std::string_view() const { return value_; }    // NOLINT
  const std::string& str() const { return value_; }
  friend bool operator==(const TagField& a, std::string_view b) { return a.value_ == b; }
  friend bool operator==(const TagField& a, const TagField& b) { return a.value_ == b.value_; }
  // How many times in this process an object's tag has changed to or from `tag` (or a tag
  // that shares its count).
  static uint64_t changes(std::string_view tag) { return changes_[bucket(tag)]; }

 private:
  static constexpr size_t kBuckets = 64;
  static size_t bucket(std::string_view t) { return std::hash<std::string_view>{}(t) % kBuckets; }
  std::string value_;
  static inline uint64_t changes_[kBuckets] = {};
};

// A scene object: a name, a tag, a layer, an active flag, a transform and components.
class GameObject final : public Object {
 public:
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  TagField tag;
  LayerField layer = 0;

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }
  Engine& engine() const { return *engine_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  bool compareTag(std::string_view t) const { return tag == t; }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    c->cloner_ = [](const Component& src) -> std::unique_ptr<Component> {
      return std::make_unique<T>(static_cast<const T&>(src));
    };
    if constexpr (std::is_base_of_v<Behaviour, T>) ref.hooks_ = hookMask<T>();
    attach(std::move(c));
    return ref;
  }

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = as<T>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = as<T>(c.get()); t && !c->destroyPending_) out.push_back(t);
    return out;
  }
  // This object first, then its children depth first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_->children())
      if (T* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T, class Alloc>
  void getComponentsInChildren(std::vector<T*, Alloc>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = as<T>(c.get()); t && !c->destroyPending_) out.push_back(t);
    for (Transform* c : transform_->children())
      c->gameObject().getComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* getComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
      if (T* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
  }
  const std::pmr::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // A mark for each exact type of component ever put on the object (a few types share a mark):
  // a walk looking for some types can pass over an object whose marks hold none of theirs
  // without reading its components.
  static uint64_t typeMark(const std::type_info& t) {
    return uint64_t{1} << ((reinterpret_cast<uintptr_t>(&t) >> 3) * 0x9E3779B97F4A7C15ull >> 58);
  }
  bool mayHoldAnyOf(uint64_t marks) const { return (typeMarks_ & marks) != 0; }

  // Sends the named method to every behaviour on this object that has it.
  bool sendMessage(std::string_view method);

  bool destroyPending() const { return destroyPending_; }
  bool survivesSceneLoad() const { return dontDestroy_; }

 private:
  friend class Engine;
  GameObject(Engine& e, std::string name);
  void attach(std::unique_ptr<Component> c);

  // dynamic_cast<T*>, with the casts that fail remembered by the component's type: a failed
  // cast fails for every object of that type, and searches mostly pass over other types.
  template <class T>
  static T* as(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
      return c;
    } else {
      static constexpr unsigned kKept = 8;
      static const std::type_info* misses[kKept] = {};
      static unsigned next = 0;
      const std::type_info* type = &typeid(*c);
      for (const std::type_info* m : misses)
        if (m == type) return nullptr;
      T* t = dynamic_cast<T*>(c);
      if (!t) misses[next++ % kKept] = type;
      return t;
    }
  }

  template <class T>
  static uint8_t hookMask() {
    uint8_t m = 0;
    if (!std::is_same_v<decltype(&T::fixedUpdate), void (Behaviour::*)()>) m |= Behaviour::kFixed;
    if (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>) m |= Behaviour::kUpdate;
    if (!std::is_same_v<decltype(&T::lateUpdate), void (Behaviour::*)()>) m |= Behaviour::kLate;
    return m;
  }

  void marked(const Component& c) { typeMarks_ |= typeMark(typeid(c)); }

  Engine* engine_;
  Transform* transform_ = nullptr;
  std::pmr::vector<std::unique_ptr<Component>> components_{recycled::containers()};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  uint64_t typeMarks_ = 0;  // never cleared: a removed component's mark only costs a look
  size_t index_ = 0;  // place in the engine's object list
  bool dontDestroy_ = false;
  bool dying_ = false;  // its teardown has begun: no more activation, freed with its subtree
  int sceneHandle_ = 0;
};

}  // namespace engine
