#pragma once
// Animation assets: a controller (parameters, states with timed events, transitions) and an
// avatar. Both are shared assets; the scene owns them and animators point at them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// A named hook called on the object's behaviours when the playhead passes `time` (seconds
// from the start of the state).
struct AnimationEvent {
  float time = 0;
  std::string function;
};

enum class AnimatorConditionMode {
  If,        // bool true, or trigger set
  IfNot,     // bool false
  Greater,   // float / int
  Less,      // float / int
  Equals,    // int (or float)
  NotEqual,  // int (or float)
};

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
  mutable int parameterAt = -1;  // where the parameter was last found; checked before use
};

// Switches at once (no blending) when every condition holds and, with an exit time, once the
// state's normalized time has reached it. Triggers named by the conditions are consumed.
struct AnimatorTransition {
  std::string destination;
  mutable int destinationAt = -1;  // where the state was last found; checked before use
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalized
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds
  bool loop = false;
  float speed = 1;
  std::vector<AnimationEvent> events;  // in time order (addEvent keeps it so)
  std::vector<AnimatorTransition> transitions;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  // Checked before the current state's own transitions; never re-enter the current state.
  std::vector<AnimatorTransition> anyStateTransitions;
  std::string defaultState;  // empty: the first state

  static std::shared_ptr<AnimatorController> create(std::string name);

  // Builders, chainable. Unknown state names are logged and ignored.
  AnimatorController& addParameter(std::string paramName, AnimatorParameterType type,
                                   float defaultValue = 0);
  AnimatorController& addBool(std::string n, bool def = false) {
    return addParameter(std::move(n), AnimatorParameterType::Bool, def ? 1.f : 0.f);
  }
  AnimatorController& addFloat(std::string n, float def = 0) {
    return addParameter(std::move(n), AnimatorParameterType::Float, def);
  }
  AnimatorController& addInt(std::string n, int def = 0) {
    return addParameter(std::move(n), AnimatorParameterType::Int, static_cast<float>(def));
  }
  AnimatorController& addTrigger(std::string n) {
    return addParameter(std::move(n), AnimatorParameterType::Trigger);
  }
  AnimatorController& addState(std::string stateName, float length, bool loop = false);
  AnimatorController& addEvent(std::string_view stateName, float time, std::string function);
  // Without conditions and exit time the transition waits for the end of the state.
  AnimatorController& addTransition(std::string_view from, std::string to,
                                    std::vector<AnimatorCondition> conditions = {},
                                    std::optional<float> exitTime = std::nullopt);
  AnimatorController& addAnyStateTransition(std::string to,
                                            std::vector<AnimatorCondition> conditions);

  int stateIndex(std::string_view stateName) const;  // -1 when unknown
  // The transition's destination, through its remembered index while that still names it.
  int destinationIndex(const AnimatorTransition& t) const;
  int parameterIndex(std::string_view paramName) const;
  int defaultStateIndex() const;
};

// The skeleton mapping a controller animates; only identity matters here.
struct Avatar {
  std::string name;
  static std::shared_ptr<Avatar> create(std::string name) {
    auto a = std::make_shared<Avatar>();
    a->name = std::move(name);
    return a;
  }
};

}  // namespace engine
