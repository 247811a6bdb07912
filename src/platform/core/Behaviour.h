#pragma once
#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"

namespace engine {

class Collider;
struct Collision;

// A component with the lifecycle: awake (once, when first active), onEnable (each activation),
// start (once, before its first update), fixedUpdate, update, lateUpdate, onDisable (each
// deactivation), onDestroy. Only the per-frame hooks a class overrides are ever called.
class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& o) : Component(o), enabled_(o.enabled_), hooks_(o.hooks_) {}
  ~Behaviour() override;

  Behaviour* asBehaviour() final { return this; }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(Collision&) {}

  // Methods that can be called by name (delayed calls, animation events, scene bindings).
  // Return true when the name was found.
  virtual bool callMethod(std::string_view) { return false; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Timed sequences. The sequence runs at once up to its first wait.
  CoroutineId startCoroutine(Co co);
  void stopCoroutine(CoroutineId id);
  void stopAllCoroutines();

  // Delayed calls by method name, in scaled time; they keep running while the object is
  // inactive and die with the component.
  void invoke(std::string_view method, float delay);
  void invokeRepeating(std::string_view method, float delay, float rate);
  void cancelInvoke();
  void cancelInvoke(std::string_view method);
  bool isInvoking(std::string_view method) const;

  bool started() const { return started_; }

 protected:
  // Helper for callMethod overrides:
  //   return dispatch(this, name, {{"levelStart", &Foo::levelStart}, ...});
  template <class T>
  static bool dispatch(T* self, std::string_view name,
                       std::initializer_list<std::pair<std::string_view, void (T::*)()>> table) {
    for (auto& [n, fn] : table) {
      if (n == name) {
        (self->*fn)();
        return true;
      }
    }
    return false;
  }

 private:
  friend class Engine;
  friend class GameObject;
  enum Hook : uint8_t { kFixed = 1, kUpdate = 2, kLate = 4 };
  bool enabled_ = true;
  uint8_t hooks_ = 0;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
  int listIndex_[3] = {-1, -1, -1};
  bool queuedStart_ = false;
  Routine* routines_ = nullptr;  // live sequences, newest first
};

}  // namespace engine
