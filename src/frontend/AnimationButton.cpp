/*
 * Turns a click on the button of the same object into one change on an animator. awake finds the
 * button and start subscribes to it. Each click clears floats and triggers before the configured
 * parameter is set, so no earlier value competes with it.
 */
#include "frontend/AnimationButton.h"

#include "platform/core/GameObject.h"

void AnimationButton::awake() {
  button_ = gameObject().getComponent<engine::Button>();
}

void AnimationButton::start() {
  engine::Button* b = button_.get();
  if (!b) return;
  // The listener holds a Ref, so a click after this component is gone does nothing.
  engine::Ref<AnimationButton> self(*this);
  b->onClick.addListener([self] {
    if (AnimationButton* a = self.get()) a->OnClick();
  });
}

void AnimationButton::OnClick() {
  ResetTriggers();
  InvokeTrigger();
}

void AnimationButton::ResetTriggers() {
  engine::Animator* a = _animator.get();
  if (!a) return;
  // By name, as the controller's own setters are the only way in.
  for (const engine::Animator::Parameter& p : a->parameters()) {
    if (p.type == engine::AnimatorParameterType::Float) a->setFloat(p.name, 0);
    if (p.type == engine::AnimatorParameterType::Trigger) a->resetTrigger(p.name);
  }
}

void AnimationButton::InvokeTrigger() {
  engine::Animator* a = _animator.get();
  if (!a) return;
  // A type other than these two changes nothing.
  if (_type == engine::AnimatorParameterType::Float) a->setFloat(_name, _value);
  if (_type == engine::AnimatorParameterType::Trigger) a->setTrigger(_name);
}
