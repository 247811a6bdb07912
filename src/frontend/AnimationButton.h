#pragma once
// A button that drives an animation controller: on a click it clears every float and trigger
// parameter, then sets its own float or fires its own trigger.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"

class AnimationButton : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> _animator;
  std::string _name;
  engine::AnimatorParameterType _type = engine::AnimatorParameterType::Trigger;
  float _value = 0;

  engine::Button* Button() const { return button_.get(); }

  void awake() override;
  void start() override;
  void OnClick();
  void ResetTriggers();
  void InvokeTrigger();

 private:
  engine::Ref<engine::Button> button_;
};
