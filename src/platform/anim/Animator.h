#pragma once
// Plays an AnimatorController on a scene object: parameters, the current state and its playhead,
// transitions, and timed events that call named hooks (Behaviour::callMethod) on the behaviours
// of the same object.
//
// Ticked by AnimatorSystem in the frame's tween slot (after updates, sequences and delayed
// calls, so parameters set anywhere this frame are seen this frame), by scaled frame time. A
// tick first takes at most one transition, then moves the playhead and fires the events it
// passed. Nothing moves while the time scale is 0.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/RecycledHeap.h"

namespace engine {

class AnimatorSystem;

class Animator : public Behaviour {
 public:
  struct Parameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float floatValue = 0;
    int intValue = 0;
    bool boolValue = false;  // bools, and whether a trigger is set
  };

  Animator() = default;
  // A copy plays the same assets from their defaults.
  Animator(const Animator& o);
  ~Animator() override;

  float speed = 1;
  // By default an animator that is shown again starts over: default state, default parameters
  // (a pooled enemy must not come back dead).
  bool keepStateOnDisable = false;

  const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
  // A different controller restarts from its default state with its default parameters.
  void setController(std::shared_ptr<AnimatorController> controller);
  const std::shared_ptr<Avatar>& avatar() const { return avatar_; }
  void setAvatar(std::shared_ptr<Avatar> avatar) { avatar_ = std::move(avatar); }

  // Unknown names and wrong kinds are logged once per name and ignored.
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  // A trigger stays set until a transition consumes it or it is reset.
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool getTrigger(std::string_view name) const;
  const std::pmr::vector<Parameter>& parameters() const { return params_; }

  // A parameter looked up once by name, for animators set many times a step (every soldier sets
  // five): found again only when it was found on another animator or controller. The name must
  // outlive it (a literal).
  struct ParamRef {
    ParamRef(std::string_view n, AnimatorParameterType t) : name(n), type(t) {}
    std::string_view name;
    AnimatorParameterType type;
    const Animator* animator = nullptr;
    const AnimatorController* controller = nullptr;
    int index = -1;
  };
  void setBool(ParamRef& p, bool value) { writeBool(resolve(p), value); }
  void setFloat(ParamRef& p, float value) { writeFloat(resolve(p), value); }
  void setTrigger(ParamRef& p) { writeTrigger(resolve(p)); }

  // Enters the state at once, from its start (also when it is the current state). False and a
  // log line when the controller has no such state.
  bool play(std::string_view stateName);
  // Empty when there is no controller.
  const std::string& currentState() const;
  bool isInState(std::string_view stateName) const { return currentState() == stateName; }
  // Playhead / state length; keeps counting past 1 (its whole part is the completed cycles).
  float normalizedTime() const;
  float stateTime() const { return static_cast<float>(time_); }

  // Advances by `dt` scaled seconds (AnimatorSystem calls it every frame).
  void tick(float dt);

  void onEnable() override;
  void onDisable() override;

 private:
  friend class AnimatorSystem;
  Parameter* find(std::string_view name, AnimatorParameterType type) const;
  // Set every step by every soldier: the found case and the writes stay in line.
  Parameter* resolve(ParamRef& r) {
    if (r.animator == this && r.controller == controller_.get() &&
        r.index < static_cast<int>(params_.size()))
      return &params_[r.index];
    return resolveAgain(r);
  }
  Parameter* resolveAgain(ParamRef& r);
  void writeBool(Parameter* p, bool value) {
    if (p && p->boolValue != value) {
      p->boolValue = value;
      ++paramsStamp_;
    }
  }
  void writeFloat(Parameter* p, float value) {
    // Bit-for-bit: a NaN written again is a change, as comparing would not say.
    if (p && !sameBits(p->floatValue, value)) {
      p->floatValue = value;
      ++paramsStamp_;
    }
  }
  void writeTrigger(Parameter* p) {
    if (p && !p->boolValue) {
      p->boolValue = true;
      ++paramsStamp_;
    }
  }
  void warnOnce(std::string_view name, const char* what) const;
  void resetRuntime();
  void enter(int state);
  bool conditionsHold(const AnimatorTransition& t);
  bool readsHold() const;
  bool settled();
  void takeTransition();
  void advance(float dt);
  void fireEvents(double prev, double cur, bool first);
  void run(float dt);

  std::shared_ptr<AnimatorController> controller_;
  std::shared_ptr<Avatar> avatar_;
  std::pmr::vector<Parameter> params_{recycled::containers()};  // a spawn reuses freed lists
  int state_ = -1;
  double time_ = 0;
  bool fresh_ = true;         // no tick yet in this state: events at its start are still due
  unsigned epoch_ = 0;        // bumped whenever the state or controller changes
  unsigned paramsStamp_ = 0;  // bumped whenever a parameter's value changes
  // The state and parameters at the last look that let no transition through: nothing can go
  // through until the state changes, a condition that look tested comes out otherwise, or the
  // playhead reaches the first exit time it was waiting for (settledUntil_, normalized).
  unsigned settledEpoch_ = ~0u, settledStamp_ = 0;
  float settledUntil_ = 0;
  // The conditions that look tested, with what each gave: a parameter's change that leaves them
  // all as they were (a speed that stays under a threshold) lets nothing new through.
  struct Read {
    int param;  // index into params_; -1: missing, which holds nothing
    AnimatorConditionMode mode;
    float threshold;
    bool ok;
  };
  static constexpr int kMaxReads = 12;
  Read reads_[kMaxReads];
  int readCount_ = 0;  // past kMaxReads: too many to keep, any change looks again
  bool everEnabled_ = false;
  mutable std::vector<std::string> warned_;
  AnimatorSystem* system_ = nullptr;
  int systemIndex_ = -1;
};

// Ticks every enabled animator on an active object.
class AnimatorSystem final : public EngineSystem {
 public:
  explicit AnimatorSystem(Engine& engine);
  void advance(float scaledDt);
  void add(Animator& a);
  void remove(Animator& a);
  int count() const;

 private:
  Engine& engine_;
  std::vector<Animator*> list_;
  bool dirty_ = false;
};

}  // namespace engine
