#pragma once
// A list of listeners that a scene binds; replaceable whole by assigning a new Event.
#include <functional>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

#include "platform/core/RecycledHeap.h"

namespace engine {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Event() = default;
  // A copy owns copies of the listeners (an instantiated object's references in them are
  // pointed at the copy's parts while they are copied).
  Event(const Event& o) : listeners_(o.listeners_ ? copyOf(*o.listeners_) : nullptr) {}
  Event& operator=(const Event& o) {
    if (this != &o) listeners_ = o.listeners_ ? copyOf(*o.listeners_) : nullptr;
    return *this;
  }
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  // Changes make a new list, so a call in progress goes on with the one it began with: every
  // listener there when it began is called, and one that is removed meanwhile stays alive.
  void addListener(Listener l) {
    auto next = listeners_ ? copyOf(*listeners_) : copyOf(List());
    next->push_back(std::move(l));
    listeners_ = std::move(next);
  }
  void removeAllListeners() { listeners_.reset(); }
  int listenerCount() const { return listeners_ ? static_cast<int>(listeners_->size()) : 0; }
  void invoke(Args... args) const {
    // Held for the call: a listener may replace or clear the event it is called from. No copy
    // of the list, so raising an event takes nothing from the heap.
    const std::shared_ptr<const List> now = listeners_;
    if (!now) return;
    for (const Listener& l : *now) l(args...);
  }

 private:
  // Lists come from the pool (the allocator is handed on to the list inside): objects spawned in
  // play bind their events as they wake.
  using List = std::pmr::vector<Listener>;
  static std::shared_ptr<List> copyOf(const List& from) {
    return std::allocate_shared<List>(
        std::pmr::polymorphic_allocator<List>(recycled::containers()), from);
  }
  std::shared_ptr<const List> listeners_;
};

}  // namespace engine
