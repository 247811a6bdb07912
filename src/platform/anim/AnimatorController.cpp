/*
 * Builds and looks up the data an Animator plays. The add calls return the controller for
 * chaining; one that cannot be carried out logs an error and changes nothing. States must be added
 * before the events and transitions that name them. Lookups go by name through the lists in order
 * and give -1 when nothing matches.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace engine {

std::shared_ptr<AnimatorController> AnimatorController::create(std::string n) {
  auto c = std::make_shared<AnimatorController>();
  c->name = std::move(n);
  return c;
}

AnimatorController& AnimatorController::addParameter(std::string paramName,
                                                     AnimatorParameterType type,
                                                     float defaultValue) {
  if (parameterIndex(paramName) >= 0) {
    log::error("Animator controller '" + name + "' already has a parameter '" + paramName + "'.");
    return *this;
  }
  AnimatorParameter p;
  p.name = std::move(paramName);
  p.type = type;
  // The one number fills every kind: 2.7 gives a float of 2.7 and an int of 2. Only a Bool takes a
  // true default, so a Trigger starts unset.
  p.defaultFloat = defaultValue;
  p.defaultInt = static_cast<int>(defaultValue);
  p.defaultBool = type == AnimatorParameterType::Bool && defaultValue != 0;
  parameters.push_back(std::move(p));
  return *this;
}

AnimatorController& AnimatorController::addState(std::string stateName, float length, bool loop) {
  if (stateIndex(stateName) >= 0) {
    log::error("Animator controller '" + name + "' already has a state '" + stateName + "'.");
    return *this;
  }
  AnimatorState s;
  s.name = std::move(stateName);
  // A negative length becomes 0, which the animator plays as a state without cycles, even when
  // loop is set.
  s.length = length < 0 ? 0 : length;
  s.loop = loop;
  states.push_back(std::move(s));
  return *this;
}

AnimatorController& AnimatorController::addEvent(std::string_view stateName, float time,
                                                 std::string function) {
  int i = stateIndex(stateName);
  if (i < 0) {
    log::error("Animator controller '" + name + "' has no state '" + std::string(stateName) +
               "' for the event '" + function + "'.");
    return *this;
  }
  auto& ev = states[i].events;
  // Keeps the list sorted by time, which this search itself depends on and which sets the firing
  // order. Events with equal times stay in the order they were added.
  auto at = std::upper_bound(ev.begin(), ev.end(), time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  ev.insert(at, AnimationEvent{time, std::move(function)});
  return *this;
}

AnimatorController& AnimatorController::addTransition(std::string_view from, std::string to,
                                                      std::vector<AnimatorCondition> conditions,
                                                      std::optional<float> exitTime) {
  int i = stateIndex(from);
  if (i < 0 || stateIndex(to) < 0) {
    log::error("Animator controller '" + name + "': transition " + std::string(from) + " -> " + to +
               " names an unknown state.");
    return *this;
  }
  AnimatorTransition t;
  t.destination = std::move(to);
  t.conditions = std::move(conditions);
  // With neither conditions nor an exit time, the transition waits for one full play of the state,
  // at exit time 1. With conditions alone it may go at any moment, and the stored 1 is not used.
  t.hasExitTime = exitTime.has_value() || t.conditions.empty();
  t.exitTime = exitTime.value_or(1.f);
  states[i].transitions.push_back(std::move(t));
  return *this;
}

AnimatorController& AnimatorController::addAnyStateTransition(
    std::string to, std::vector<AnimatorCondition> conditions) {
  // Without a condition it would fire from every other state on the next tick, so an empty list is
  // refused.
  if (stateIndex(to) < 0 || conditions.empty()) {
    log::error("Animator controller '" + name + "': any-state transition to '" + to +
               "' needs a known state and a condition.");
    return *this;
  }
  AnimatorTransition t;
  t.destination = std::move(to);
  t.conditions = std::move(conditions);
  anyStateTransitions.push_back(std::move(t));
  return *this;
}

int AnimatorController::stateIndex(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::destinationIndex(const AnimatorTransition& t) const {
  // The remembered index is checked by name before use, so a changed state list leads to a new
  // search rather than a wrong state. A miss stores -1 and searches again next time.
  const int at = t.destinationAt;
  if (at >= 0 && at < static_cast<int>(states.size()) && states[at].name == t.destination) return at;
  t.destinationAt = stateIndex(t.destination);
  return t.destinationAt;
}

int AnimatorController::parameterIndex(std::string_view paramName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == paramName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::defaultStateIndex() const {
  if (states.empty()) return -1;
  // The first state added is the default unless a name is set, and a name that matches no state
  // falls back to it too. Only a controller without states gives -1.
  if (defaultState.empty()) return 0;
  int i = stateIndex(defaultState);
  return i < 0 ? 0 : i;
}

}  // namespace engine
