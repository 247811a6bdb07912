#pragma once
// Timed sequences as C++20 coroutines. A sequence returns `Co` and suspends with
//   co_await WaitSeconds{2.f};  // scaled game time; never resumes while the time scale is 0
//   co_await NextFrame{};       // after the next frame's updates
//   co_await EndOfFrame{};      // after this frame's render
//   co_await WaitUntil{pred};   // checked once per frame
//   co_await otherSequence();   // runs a nested sequence to its end
// It is started by Behaviour::startCoroutine and ends for good when its behaviour's object is
// deactivated or destroyed.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

class Behaviour;
struct Routine;

namespace detail {
void* allocCoroutineFrame(std::size_t size);
void freeCoroutineFrame(void* p, std::size_t size);
}  // namespace detail

class Co {
 public:
  struct promise_type {
    Routine* routine = nullptr;
    std::coroutine_handle<> continuation;

    Co get_return_object() { return Co{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
    // Frames come from the recycling heap so that steady play allocates nothing.
    static void* operator new(std::size_t n) { return detail::allocCoroutineFrame(n); }
    static void operator delete(void* p, std::size_t n) { detail::freeCoroutineFrame(p, n); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Co() = default;
  explicit Co(Handle h) : h_(h) {}
  Co(Co&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Co& operator=(Co&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Co(const Co&) = delete;
  Co& operator=(const Co&) = delete;
  ~Co() {
    if (h_) h_.destroy();
  }

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  explicit operator bool() const { return static_cast<bool>(h_); }

  // Awaiting a nested sequence runs it inside the same routine.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    h_.promise().continuation = parent;
    h_.promise().routine = parent.promise().routine;
    return h_;
  }
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until };

// Bookkeeping for one started sequence; owned by the engine's scheduler.
struct Routine {
  Co::Handle root;
  std::coroutine_handle<> current;
  Behaviour* owner = nullptr;  // null once the routine has ended
  // The owner's live routines, so that stopping them costs only as many as it has.
  Routine* ownerPrev = nullptr;
  Routine* ownerNext = nullptr;
  WaitKind wait = WaitKind::None;
  double wakeTime = 0;
  long long suspendFrame = 0;
  int suspendPhase = 0;
  std::function<bool()> until;
  bool running = false;
  bool finished = false;
  bool dead = false;
  uint32_t id = 0;

  // Kept by the scheduler for reuse; new ones come from the recycling heap like frames do.
  static void* operator new(std::size_t n) { return detail::allocCoroutineFrame(n); }
  static void operator delete(void* p, std::size_t n) { detail::freeCoroutineFrame(p, n); }
};

namespace detail {
void suspendRoutine(Routine* r, std::coroutine_handle<> h, WaitKind kind, double seconds,
                    std::function<bool()> until = {});
}

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::suspendRoutine(h.promise().routine, h, WaitKind::Seconds, seconds);
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::suspendRoutine(h.promise().routine, h, WaitKind::NextFrame, 0);
  }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::suspendRoutine(h.promise().routine, h, WaitKind::EndOfFrame, 0);
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::suspendRoutine(h.promise().routine, h, WaitKind::Until, 0, predicate);
  }
  void await_resume() const noexcept {}
};

// A handle to a started sequence, for stopCoroutine.
struct CoroutineId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
};

}  // namespace engine
