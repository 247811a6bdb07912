/*
 * Runs state machines: AnimatorSystem walks its list once a frame, and each animator looks for a
 * transition, moves its playhead and fires the events it passed. Two counters let most ticks skip
 * the look: epoch_ changes on every state entry and paramsStamp_ on parameter writes that alter a
 * value. takeTransition() records what it tested, and settled() compares against that record.
 * Event hooks can change nearly anything, so both the firing loop and the system's loop check
 * again before each step that relies on earlier state.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"

namespace engine {
namespace {
const char* kindName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}
// Destroys are deferred to the end of the frame; an object on its way out gets no more events.
bool goingAway(const GameObject& g) {
  // A pending destroy on a parent takes its children along, so the whole chain upwards is asked.
  for (const Transform* t = &g.transform(); t; t = t->parent())
    if (t->gameObject().destroyPending()) return true;
  return false;
}
// A looping state crossing many cycles in one tick fires the events of the last few only.
constexpr long long kMaxCyclesPerTick = 16;
}  // namespace

// Playhead, parameter values and registration are not copied: the new animator joins a system
// through its own onEnable().
Animator::Animator(const Animator& o)
    : Behaviour(o),
      speed(o.speed),
      keepStateOnDisable(o.keepStateOnDisable),
      controller_(o.controller_),
      avatar_(o.avatar_) {
  resetRuntime();
}

Animator::~Animator() {
  // The system holds plain pointers, so the entry must go before the object does.
  if (system_) system_->remove(*this);
}

void Animator::setController(std::shared_ptr<AnimatorController> controller) {
  // Setting the same controller again leaves the state, playhead and parameters as they are.
  if (controller == controller_) return;
  controller_ = std::move(controller);
  resetRuntime();
}

void Animator::resetRuntime() {
  params_.clear();
  // Names already warned about may be reported again, since the parameters are being rebuilt.
  warned_.clear();
  if (controller_) {
    params_.reserve(controller_->parameters.size());
    for (const AnimatorParameter& p : controller_->parameters)
      params_.push_back({p.name, p.type, p.defaultFloat, p.defaultInt,
                         p.type == AnimatorParameterType::Bool && p.defaultBool});
  }
  enter(controller_ ? controller_->defaultStateIndex() : -1);
}

void Animator::enter(int state) {
  state_ = state;
  time_ = 0;
  fresh_ = true;
  // Bumped even when the same state is entered again: this is what unsettles the animator and
  // stops a firing loop that is still running for the old playhead.
  ++epoch_;
}

// ---------------------------------------------------------------- parameters

void Animator::warnOnce(std::string_view name, const char* what) const {
  // Keyed by name alone, so a second wrong kind asked for under the same name stays silent.
  for (const std::string& w : warned_)
    if (w == name) return;
  warned_.emplace_back(name);
  std::string msg = "Animator on '" + gameObject().name + "': ";
  if (controller_)
    msg += std::string("no ") + what + " parameter '" + std::string(name) + "'.";
  else
    msg += "no controller, parameter '" + std::string(name) + "' ignored.";
  log::warning(msg);
}

Animator::Parameter* Animator::find(std::string_view name, AnimatorParameterType type) const {
  // Name and kind must both match; a Float asked for as an Int counts as missing.
  for (const Parameter& p : params_)
    if (p.type == type && p.name == name) return const_cast<Parameter*>(&p);
  warnOnce(name, kindName(type));
  return nullptr;
}

Animator::Parameter* Animator::resolveAgain(ParamRef& r) {
  const int n = static_cast<int>(params_.size());
  const Parameter* p = find(r.name, r.type);
  r.animator = this;
  r.controller = controller_.get();
  // With index n the range test in resolve() fails, so a missing name comes back here on every use
  // and still yields null.
  r.index = p ? static_cast<int>(p - params_.data()) : n;  // n: missing, told once by find
  return p ? &params_[r.index] : nullptr;
}

void Animator::setBool(std::string_view name, bool value) {
  writeBool(find(name, AnimatorParameterType::Bool), value);
}
bool Animator::getBool(std::string_view name) const {
  const Parameter* p = find(name, AnimatorParameterType::Bool);
  return p && p->boolValue;
}
void Animator::setFloat(std::string_view name, float value) {
  writeFloat(find(name, AnimatorParameterType::Float), value);
}
float Animator::getFloat(std::string_view name) const {
  const Parameter* p = find(name, AnimatorParameterType::Float);
  return p ? p->floatValue : 0.f;
}
void Animator::setInteger(std::string_view name, int value) {
  // An equal value must not bump the stamp, or animators written to every step would recheck their
  // conditions each tick.
  if (Parameter* p = find(name, AnimatorParameterType::Int); p && p->intValue != value) {
    p->intValue = value;
    ++paramsStamp_;
  }
}
int Animator::getInteger(std::string_view name) const {
  const Parameter* p = find(name, AnimatorParameterType::Int);
  return p ? p->intValue : 0;
}
void Animator::setTrigger(std::string_view name) {
  writeTrigger(find(name, AnimatorParameterType::Trigger));
}
void Animator::resetTrigger(std::string_view name) {
  if (Parameter* p = find(name, AnimatorParameterType::Trigger); p && p->boolValue) {
    p->boolValue = false;
    ++paramsStamp_;
  }
}
bool Animator::getTrigger(std::string_view name) const {
  const Parameter* p = find(name, AnimatorParameterType::Trigger);
  return p && p->boolValue;
}

// ---------------------------------------------------------------- states

bool Animator::play(std::string_view stateName) {
  int i = controller_ ? controller_->stateIndex(stateName) : -1;
  if (i < 0) {
    log::warning("Animator on '" + gameObject().name + "': no state '" + std::string(stateName) +
                 "' to play.");
    return false;
  }
  enter(i);
  return true;
}

const std::string& Animator::currentState() const {
  // Returned by reference, so the empty name has to outlive the call.
  static const std::string none;
  if (!controller_ || state_ < 0 || state_ >= static_cast<int>(controller_->states.size()))
    return none;
  return controller_->states[state_].name;
}

float Animator::normalizedTime() const {
  if (!controller_ || state_ < 0 || state_ >= static_cast<int>(controller_->states.size()))
    return 0;
  float len = controller_->states[state_].length;
  // A state without length counts as finished as soon as its playhead has moved, so an exit time
  // of 1 can still be reached.
  if (len <= 0) return time_ > 0 ? 1.f : 0.f;
  // A playhead of 5 in a state of length 2 gives 2.5: two cycles done and half of the third.
  return static_cast<float>(time_ / len);
}

namespace {
bool holds(AnimatorConditionMode mode, float threshold, const Animator::Parameter& p) {
  const float v = p.type == AnimatorParameterType::Float ? p.floatValue
                  : p.type == AnimatorParameterType::Int ? static_cast<float>(p.intValue)
                                                         : (p.boolValue ? 1.f : 0.f);
  switch (mode) {
    case AnimatorConditionMode::If:
      return p.boolValue;
    case AnimatorConditionMode::IfNot:
      // An unset trigger does not satisfy IfNot; only a bool that is false does.
      return p.type == AnimatorParameterType::Bool && !p.boolValue;
    case AnimatorConditionMode::Greater:
      return v > threshold;
    case AnimatorConditionMode::Less:
      return v < threshold;
    case AnimatorConditionMode::Equals:
      return v == threshold;
    case AnimatorConditionMode::NotEqual:
      return v != threshold;
  }
  return false;
}
}  // namespace

// All conditions must hold, and an empty list does. Testing stops at the first that fails, so
// later ones go unrecorded; that is enough, because they cannot matter until the failed one comes
// out differently.
bool Animator::conditionsHold(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions) {
    // The last parameter of that name, found once and remembered by index.
    int found = -1;
    // The index is only a hint kept on the condition; the name check catches a list in which that
    // place holds another parameter.
    const int at = c.parameterAt;
    if (at >= 0 && at < static_cast<int>(params_.size()) && params_[at].name == c.parameter) {
      found = at;
    } else {
      c.parameterAt = -1;
      for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].name == c.parameter) found = c.parameterAt = static_cast<int>(i);
    }
    const bool ok = found >= 0 && holds(c.mode, c.threshold, params_[found]);
    if (readCount_ < kMaxReads) reads_[readCount_] = {found, c.mode, c.threshold, ok};
    // Counts on past the array's end, which is how readsHold() learns that the record is
    // incomplete.
    ++readCount_;
    if (!ok) return false;
  }
  return true;
}

[[gnu::noinline]] bool Animator::readsHold() const {
  if (readCount_ > kMaxReads) return false;
  for (int i = 0; i < readCount_; ++i) {
    const Read& r = reads_[i];
    // A missing parameter is skipped: it can only appear when the list is rebuilt, and that
    // changes the epoch as well.
    if (r.param >= 0 && holds(r.mode, r.threshold, params_[r.param]) != r.ok) return false;
  }
  return true;
}

// Most ticks: the last look let nothing through and nothing it depends on has changed. Within a
// state the playhead only moves on, so an exit time not reached by it is not reached earlier.
inline bool Animator::settled() {
  if (settledEpoch_ != epoch_) return false;
  if (settledStamp_ != paramsStamp_) {
    if (!readsHold()) return false;
    // The change made no difference, so later ticks get by with the stamp compare until another
    // write.
    settledStamp_ = paramsStamp_;
  }
  return settledUntil_ == std::numeric_limits<float>::infinity() ||
         normalizedTime() < settledUntil_;
}

void Animator::takeTransition() {
  const AnimatorController& c = *controller_;
  const AnimatorTransition* pick = nullptr;
  // Unsettled until this look lets nothing through: the reads below replace the settled ones.
  settledEpoch_ = epoch_ - 1;
  readCount_ = 0;
  // Any-state transitions go before the state's own, and within each list the first that holds
  // wins. Those leading to the current state are passed over, or a condition that stays true would
  // restart it every tick.
  for (const AnimatorTransition& t : c.anyStateTransitions) {
    if (c.destinationIndex(t) != state_ && conditionsHold(t)) {
      pick = &t;
      break;
    }
  }
  float until = std::numeric_limits<float>::infinity();  // the first exit time still to come
  if (!pick) {
    const float nt = normalizedTime();
    for (const AnimatorTransition& t : c.states[state_].transitions) {
      // The playhead is the one left by the previous tick. With exit times 0.5 and 1 and a
      // playhead at 0.2, both are passed over and until becomes 0.5, the earliest point worth
      // another look.
      if (t.hasExitTime && nt < t.exitTime) {
        until = std::min(until, t.exitTime);
        continue;
      }
      if (conditionsHold(t)) {
        pick = &t;
        break;
      }
    }
  }
  if (!pick) {
    settledEpoch_ = epoch_;
    settledStamp_ = paramsStamp_;
    settledUntil_ = until;
    return;
  }
  int dest = c.destinationIndex(*pick);
  if (dest < 0) return;
  // Only triggers named by the chosen transition are used up; others stay set for a later one. No
  // stamp is needed, as enter() changes the epoch.
  for (const AnimatorCondition& cond : pick->conditions)
    for (Parameter& p : params_)
      if (p.type == AnimatorParameterType::Trigger && p.name == cond.parameter) p.boolValue = false;
  enter(dest);
}

// Only a state with events goes further than moving the playhead.
inline void Animator::advance(float dt) {
  const AnimatorState& st = controller_->states[state_];
  const double prev = time_;
  // A negative state speed counts as 0, which keeps the playhead from running back; settled()
  // relies on that.
  time_ += static_cast<double>(dt) * std::max(0.f, st.speed);
  const bool first = fresh_;
  fresh_ = false;
  // A state whose speed is 0 still gets one pass on its first tick, for events at its very start.
  if (st.events.empty() || (time_ == prev && !first)) return;
  fireEvents(prev, time_, first);
}

void Animator::fireEvents(double prev, double cur, bool first) {
  const int idx = state_;
  const AnimatorState& st = controller_->states[idx];
  // A hook may swap the controller, play another state, hide or destroy the object: hold the
  // asset, and stop firing as soon as this playhead is no longer the one that moved.
  const std::shared_ptr<AnimatorController> hold = controller_;
  const unsigned epoch = epoch_;

  Ref<Animator> self(this);
  auto live = [&] {
    // self is asked first: once the object is gone, no other member may be read.
    return self && epoch_ == epoch && controller_ == hold && isActiveAndEnabled() &&
           !goingAway(gameObject());
  };
  // The start of the window is left out except on the first tick, so no event fires twice. One at
  // 0.5 fires when the playhead goes from 0.4 to 0.5, not when it goes on from 0.5 to 0.6.
  auto due = [&](double at) { return (first ? at >= prev : at > prev) && at <= cur; };
  auto fire = [&](size_t e) {
    const std::string& fn = hold->states[idx].events[e].function;
    if (!gameObject().sendMessage(fn))
      log::warning("Animation event '" + fn + "' on '" + gameObject().name + "' has no receiver.");
  };

  const double len = st.length;
  if (!st.loop || len <= 0) {
    for (size_t e = 0; e < hold->states[idx].events.size(); ++e) {
      // An event timed past the end fires at the end, and in a state without length every event
      // falls at 0.
      double at = std::clamp<double>(hold->states[idx].events[e].time, 0, std::max(0.0, len));
      if (!due(at)) continue;
      if (!live()) return;
      fire(e);
    }
    return;
  }
  // Events are placed cycle by cycle on the unwrapped playhead. With length 2 and a move from 3.5
  // to 4.5, cycles 1 and 2 are visited: an event at 1.8 falls at 3.8 and one at 0 falls at 4, so
  // both fire in that order.
  long long k0 = static_cast<long long>(std::floor(prev / len));
  const long long k1 = static_cast<long long>(std::floor(cur / len));
  if (k1 - k0 > kMaxCyclesPerTick) k0 = k1 - kMaxCyclesPerTick;
  for (long long k = k0; k <= k1; ++k) {
    for (size_t e = 0; e < hold->states[idx].events.size(); ++e) {
      double at = static_cast<double>(k) * len +
                  std::clamp<double>(hold->states[idx].events[e].time, 0, len);
      if (!due(at)) continue;
      if (!live()) return;
      fire(e);
    }
  }
}

void Animator::tick(float dt) {
  run(dt);
}

// The system's loop runs this in place: a settled animator's tick is a few compares and the move
// of its playhead, less than a call's set-up.
[[gnu::always_inline]] inline void Animator::run(float dt) {
  const float d = dt * speed;
  // With no forward time nothing runs at all, so transitions wait too, and triggers stay set
  // meanwhile.
  if (d <= 0 || !controller_) return;
  // The controller may have had no states when it was set; its default state is entered once there
  // is one.
  if (state_ < 0 || state_ >= static_cast<int>(controller_->states.size())) {
    enter(controller_->defaultStateIndex());
    if (state_ < 0) return;
  }
  // The transition comes first, so a newly entered state gets this tick's whole step and can fire
  // its opening events at once.
  if (!settled()) takeTransition();
  advance(d);
}

// ---------------------------------------------------------------- lifecycle

void Animator::onEnable() {
  // The first enable keeps whatever was set or played beforehand; only later ones start over.
  if (everEnabled_ && !keepStateOnDisable) resetRuntime();
  everEnabled_ = true;
  engine().service<AnimatorSystem>().add(*this);
}

void Animator::onDisable() {
  if (system_) system_->remove(*this);
}

void AnimatorSystem::add(Animator& a) {
  if (a.system_) return;
  a.system_ = this;
  // The place in the list is kept on the animator, so remove() needs no search.
  a.systemIndex_ = static_cast<int>(list_.size());
  list_.push_back(&a);
}

void AnimatorSystem::remove(Animator& a) {
  if (a.system_ != this) return;
  // Leaves a hole instead of erasing, because a hook may call this while advance() is walking the
  // list; shifting entries would make the walk skip one.
  list_[a.systemIndex_] = nullptr;
  a.system_ = nullptr;
  a.systemIndex_ = -1;
  dirty_ = true;
}

int AnimatorSystem::count() const {
  return static_cast<int>(std::count_if(list_.begin(), list_.end(), [](auto* a) { return a; }));
}

AnimatorSystem::AnimatorSystem(Engine& engine) : engine_(engine) {
  list_.reserve(256);  // a level's figures and more: a wave of spawns does not move the list
  engine.addFrameStep(
      FramePhase::Tweens, step_order::kAnimators, *this,
      [](EngineSystem& s, float dt) { static_cast<AnimatorSystem&>(s).advance(dt); });
}

void AnimatorSystem::advance(float scaledDt) {
  // The walk goes by index, since a hook that enables an animator may make the list grow and move.
  const size_t n = list_.size();  // animators enabled by a hook start next frame
  for (size_t i = 0; i < n; ++i) {
    Animator* a = list_[i];
    // Most frames nothing is being destroyed: no walk up the hierarchy to look. Asked for each
    // one, as an event of one may destroy another.
    if (a && (engine_.noObjectGoingAway() || !goingAway(a->gameObject()))) a->run(scaledDt);
  }
  if (!dirty_) return;
  dirty_ = false;
  // Closes the holes in place after the walk, when no hook can run. Order is kept, and each index
  // is rewritten to match the new place.
  size_t w = 0;
  for (Animator* a : list_) {
    if (!a) continue;
    a->systemIndex_ = static_cast<int>(w);
    list_[w++] = a;
  }
  list_.resize(w);
}

}  // namespace engine
