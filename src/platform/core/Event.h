#pragma once
// A list of listeners that a scene binds; replaceable whole by assigning a new Event.
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  void addListener(Listener l) { listeners_.push_back(std::move(l)); }
  void removeAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  void invoke(Args... args) const {
    // A listener may replace the event it is called from; call from a copy.
    auto copy = listeners_;
    for (auto& l : copy) l(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace engine
