// The scheduler: timed sequences (coroutines) and delayed named calls.
#include "platform/core/Engine.h"
#include "platform/core/RecycledHeap.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- coroutines

namespace detail {
// The wait goes to whichever engine is current when the awaiter suspends.
void suspendRoutine(Routine* r, std::coroutine_handle<> h, WaitKind kind, double seconds,
                    std::function<bool()> until) {
  Engine::current().suspend(r, h, kind, seconds, std::move(until));
}
}  // namespace detail

// A nested Co that ends hands control straight to the one awaiting it, so a long chain does not
// deepen the native stack. Only the outermost, which has no continuation, marks the routine
// finished; the no-op handle then lets resume() return to resumeRoutine.
std::coroutine_handle<> Co::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.routine) p.routine->current = p.continuation;
    return p.continuation;
  }
  if (p.routine) p.routine->finished = true;
  return std::noop_coroutine();
}

// Runs the sequence up to its first wait before returning, so side effects of that first step have
// happened by the time the caller gets the id.
CoroutineId Engine::startCoroutine(Behaviour& owner, Co co) {
  if (!co) return {};
  if (!owner.owner_->activeInHierarchy_ || owner.destroyPending_) {
    log::warning("Coroutine couldn't be started because the game object '" + owner.owner_->name +
                 "' is inactive!");
    return {};
  }
  Routine* r;
  if (!freeRoutines_.empty()) {
    r = freeRoutines_.back();
    freeRoutines_.pop_back();
  } else {
    routineStorage_.push_back(std::make_unique<Routine>());
    r = routineStorage_.back().get();
    // Neither list can hold more entries than there are Routine blocks, so that count bounds the
    // room needed.
    recycled::keepRoom(freeRoutines_, routineStorage_.size());
    recycled::keepRoom(routines_, routineStorage_.size());
  }
  *r = Routine{};
  r->root = co.release();
  r->current = r->root;
  linkRoutine(owner, r);
  r->id = nextRoutineId_++;
  // On wrap-around the counter skips 0 and goes on from 1.
  if (nextRoutineId_ == 0) nextRoutineId_ = 1;
  r->root.promise().routine = r;
  routines_.push_back(r);
  CoroutineId id{r->id};
  // Must come after linking, numbering and listing: the body runs at once and may already wait,
  // finish or stop its owner's sequences.
  resumeRoutine(r);
  return id;
}

void Engine::suspend(Routine* r, std::coroutine_handle<> h, WaitKind kind, double seconds,
                     std::function<bool()> until) {
  // The handle may belong to a nested Co, so the next resume continues there and not at the root.
  r->current = h;
  r->wait = kind;
  r->wakeTime = time_.time + seconds;
  r->suspendFrame = time_.frameCount;
  r->suspendPhase = routinePhase_;
  r->until = std::move(until);
  if (kind == WaitKind::EndOfFrame) ++endOfFrameWaits_;
}

// While the running flag is set, a stop only marks the routine dead. Its frame is destroyed after
// resume() has returned, since a frame must not be destroyed while it executes.
void Engine::resumeRoutine(Routine* r) {
  r->running = true;
  r->wait = WaitKind::None;
  r->current.resume();
  r->running = false;
  if (r->finished) {
    r->dead = true;
    ++deadRoutines_;
    unlinkRoutine(r);
  }
  if (r->dead) endRoutineFrame(r);
}

void Engine::linkRoutine(Behaviour& owner, Routine* r) {
  r->owner = &owner;
  r->ownerPrev = nullptr;
  r->ownerNext = owner.routines_;
  if (owner.routines_) owner.routines_->ownerPrev = r;
  owner.routines_ = r;
}

// A null owner means the routine is already off its list, so a second call does nothing.
void Engine::unlinkRoutine(Routine* r) {
  Behaviour* o = r->owner;
  if (!o) return;
  if (r->ownerPrev)
    r->ownerPrev->ownerNext = r->ownerNext;
  else
    o->routines_ = r->ownerNext;
  if (r->ownerNext) r->ownerNext->ownerPrev = r->ownerPrev;
  r->owner = nullptr;
  r->ownerPrev = r->ownerNext = nullptr;
}

// A running routine's frame goes when it returns to resumeRoutine.
void Engine::endRoutineFrame(Routine* r) {
  if (r->running || !r->root) return;
  Co::Handle h = r->root;
  // Cleared before destroy(), so a destructor that leads back here finds no root and cannot
  // destroy the frame twice.
  r->root = {};
  h.destroy();  // destructors in the frame may start or stop sequences
}

// Searches just this owner's list, so an id that has ended or belongs to another behaviour is
// ignored.
void Engine::stopCoroutine(Behaviour& owner, CoroutineId id) {
  for (Routine* r = owner.routines_; r; r = r->ownerNext) {
    if (r->id != id.value) continue;
    unlinkRoutine(r);
    r->dead = true;
    ++deadRoutines_;
    endRoutineFrame(r);
    return;
  }
}

void Engine::stopCoroutines(Behaviour& owner) {
  // Take the whole list first: sequences that the ending frames start are new and run on.
  Routine* r = owner.routines_;
  owner.routines_ = nullptr;
  for (Routine* x = r; x; x = x->ownerNext) {
    x->dead = true;
    ++deadRoutines_;
    // With no owner, a later unlinkRoutine leaves the detached chain alone while the loop below
    // still walks it.
    x->owner = nullptr;
  }
  while (r) {
    Routine* next = r->ownerNext;
    r->ownerPrev = r->ownerNext = nullptr;
    endRoutineFrame(r);
    r = next;
  }
}

// Resets the block and hands it back for startCoroutine to reuse; the Routine object itself stays
// in routineStorage_.
void Engine::freeRoutine(Routine* r) {
  if (r->root) r->root.destroy();
  *r = Routine{};
  freeRoutines_.push_back(r);
}

void Engine::runRoutines(WaitKind phase) {
  // Each walk gets its own number. A sequence that waits for the frame's end again during this
  // walk carries the same number and so is not resumed twice by it.
  const int phaseMark = ++routinePhase_;
  // Most frames no sequence waits for the frame's end, and none has ended: the walks over the
  // list would find nothing to do.
  const bool look = phase != WaitKind::EndOfFrame || endOfFrameWaits_ > 0;
  if (phase == WaitKind::EndOfFrame) endOfFrameWaits_ = 0;  // this walk resumes every one
  // Sequences started during the walk land beyond n; startCoroutine has already run their first
  // step.
  const size_t n = look ? routines_.size() : 0;
  for (size_t i = 0; i < n; ++i) {
    Routine* r = routines_[i];
    if (r->dead || r->running) continue;
    bool due = false;
    if (phase == WaitKind::EndOfFrame) {
      due = r->wait == WaitKind::EndOfFrame && r->suspendPhase < phaseMark;
    } else if (r->suspendFrame < time_.frameCount) {
      switch (r->wait) {
        // The small margin absorbs rounding: ten steps of 0.1 add up to just under 1.0 in doubles,
        // yet a wait of one second should end there.
        case WaitKind::Seconds: due = time_.time + 1e-9 >= r->wakeTime; break;
        case WaitKind::NextFrame: due = true; break;
        case WaitKind::Until: due = !r->until || r->until(); break;
        default: break;
      }
    }
    if (due) resumeRoutine(r);
  }
  if (deadRoutines_ == 0) return;
  // Blocks are recycled here, after the walk, so its indices stay valid. Survivors slide down in
  // their old order; a dead routine that is still running keeps its place and stays counted, so a
  // later call collects it.
  size_t w = 0, kept = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    Routine* r = routines_[i];
    if (r->dead && !r->running) {
      freeRoutine(r);
      continue;
    }
    kept += r->dead;
    routines_[w++] = r;
  }
  routines_.resize(w);
  deadRoutines_ = kept;
}

CoroutineId Behaviour::startCoroutine(Co co) { return engine().startCoroutine(*this, std::move(co)); }
void Behaviour::stopCoroutine(CoroutineId id) { engine().stopCoroutine(*this, id); }
void Behaviour::stopAllCoroutines() { engine().stopCoroutines(*this); }
void Behaviour::setEnabled(bool on) { engine().setBehaviourEnabled(*this, on); }
bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject().activeInHierarchy();
}

// ---------------------------------------------------------------- delayed calls

void Engine::addInvoke(Behaviour& owner, std::string_view method, float delay, float rate) {
  // A negative delay counts as zero, and a rate of zero or less makes the call fire once.
  invokes_.push_back({Ref<Behaviour>(owner), std::string(method), time_.time + std::max(0.f, delay),
                      rate, false});
}

// Entries are only marked here and erased at the end of runInvokes, so a called method can cancel
// without shifting the list under that loop.
void Engine::cancelInvokes(const Behaviour& owner, std::string_view method, bool all) {
  for (Invoke& inv : invokes_)
    if (inv.owner.get() == &owner && (all || inv.method == method)) inv.cancelled = true;
}

bool Engine::isInvoking(const Behaviour& owner, std::string_view method) const {
  for (const Invoke& inv : invokes_)
    if (!inv.cancelled && inv.owner.get() == &owner && inv.method == method) return true;
  return false;
}

void Engine::runInvokes() {
  // Calls added by the methods run below wait for the next run, even with no delay.
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled) continue;
    Behaviour* b = invokes_[i].owner.get();
    if (!b || b->destroyPending_) {
      invokes_[i].cancelled = true;
      continue;
    }
    // A repeating call fires once for each time it fell due, however long the frame. By
    // index: the call may add invokes and move the list, or cancel this one.
    while (!invokes_[i].cancelled && time_.time + 1e-9 >= invokes_[i].due) {
      // The entry is updated before the call, so the method sees its own state settled. With due
      // 1.0, rate 0.5 and time 2.2 it fires for 1.0, 1.5 and 2.0, and is left due at 2.5.
      if (invokes_[i].rate > 0)
        invokes_[i].due += invokes_[i].rate;
      else
        invokes_[i].cancelled = true;
      // A copy, because the call may grow invokes_ and move the stored string.
      std::string method = invokes_[i].method;
      if (!b->callMethod(method))
        log::error("Trying to Invoke method: " + b->gameObject().name + "." + method +
                   " couldn't be called.");
      // A repeating entry left behind by this is dropped by the owner check on the next run.
      if (b->destroyPending_) break;
    }
  }
  std::erase_if(invokes_, [](const Invoke& inv) { return inv.cancelled; });
}

void Behaviour::invoke(std::string_view method, float delay) {
  engine().addInvoke(*this, method, delay, 0);
}
void Behaviour::invokeRepeating(std::string_view method, float delay, float rate) {
  engine().addInvoke(*this, method, delay, rate);
}
void Behaviour::cancelInvoke() { engine().cancelInvokes(*this, {}, true); }
void Behaviour::cancelInvoke(std::string_view method) {
  engine().cancelInvokes(*this, method, false);
}
bool Behaviour::isInvoking(std::string_view method) const {
  return engine().isInvoking(*this, method);
}

}  // namespace engine
