#pragma once
// Every scene object and component is an Object with a slot in a process-wide table. A Ref is a
// weak reference: it reads as empty once its target has been destroyed, so code can test a
// reference instead of tracking lifetimes by hand.
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Object {
 public:
  virtual ~Object();
  uint32_t instanceId() const { return slot_; }

  // Spawned trees are freed and made again at the same sizes: objects and components live on
  // the recycled heap, so a spawn reuses what an earlier one freed.
  static void* operator new(std::size_t size);
  static void operator delete(void* p);

 protected:
  Object();
  // A copy is a new object with an identity of its own.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }

 private:
  friend class RefBase;
  template <class>
  friend class LooseRef;
  uint32_t slot_;
  uint32_t gen_;
};

class RefBase;
class GameObject;

namespace detail {
// Generation per slot; a Ref is live while its generation matches.
struct ObjectTable {
  std::vector<uint32_t> gens;  // slot 0 is never an object's; taken with the first
  std::vector<uint32_t> freeSlots;
};
// Asked on every Ref read: a global made before any constructor runs, so a read is a plain
// load, with no guard to test.
inline constinit ObjectTable g_objectTable{};
inline ObjectTable& objectTable() { return g_objectTable; }

// While an instantiate runs, every Ref copied into the new subtree is recorded so that
// references into the template can be pointed at the matching parts of the copy. Its memory
// comes from a pool that outlives it, so a spawn's bookkeeping stays off the heap once warm.
struct CloneContext {
  explicit CloneContext(std::pmr::memory_resource* memory)
      : refs(memory), map(memory), made(memory) {}
  std::pmr::unordered_set<RefBase*> refs;
  std::pmr::unordered_map<const Object*, Object*> map;
  std::pmr::vector<GameObject*> made;
};
extern CloneContext* g_cloneContext;
}  // namespace detail

class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(Object* o) { assign(o); }
  RefBase(const RefBase& o) : ptr_(o.ptr_), slot_(o.slot_), gen_(o.gen_) { track(); }
  RefBase& operator=(const RefBase& o) {
    ptr_ = o.ptr_;
    slot_ = o.slot_;
    gen_ = o.gen_;
    track();
    return *this;
  }
  ~RefBase() {
    if (detail::g_cloneContext) detail::g_cloneContext->refs.erase(this);
  }

  Object* object() const {
    return ptr_ && detail::objectTable().gens[slot_] == gen_ ? ptr_ : nullptr;
  }
  explicit operator bool() const { return object() != nullptr; }
  void reset() { ptr_ = nullptr; }
  // Points this reference at the copy of its target, if its target was copied.
  void remap(const std::pmr::unordered_map<const Object*, Object*>& map);

 protected:
  void assign(Object* o) {
    ptr_ = o;
    if (o) {
      slot_ = o->slot_;
      gen_ = o->gen_;
    }
  }

 private:
  void track() {
    if (detail::g_cloneContext && ptr_) detail::g_cloneContext->refs.insert(this);
  }
  Object* ptr_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : RefBase(p) {}
  Ref(T& p) : RefBase(&p) {}
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& o) : RefBase(o) {}

  T* get() const { return static_cast<T*>(object()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
};

// A weak reference that copies as plain bytes and so is never pointed at a copy of its target
// when whatever holds it is instantiated. For callbacks that name objects outside the tree
// being copied: a capture this small and plain stays inside the std::function, off the heap.
template <class T>
class LooseRef {
 public:
  LooseRef() = default;
  LooseRef(T* p) {
    if (!p) return;
    const Object& o = *p;
    ptr_ = p;
    slot_ = o.slot_;
    gen_ = o.gen_;
  }
  LooseRef(T& p) : LooseRef(&p) {}

  T* get() const { return ptr_ && detail::objectTable().gens[slot_] == gen_ ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  T* ptr_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

}  // namespace engine
