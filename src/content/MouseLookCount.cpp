/*
 * Counts looking around with a locked mouse during the tutorial, at most once a frame, leaving out
 * frames in which the look pad was used.
 */
#include "content/MouseLookCount.h"

#include "kits/TutorialSteps.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/UiSystem.h"
#include "progress/ProgressStore.h"
#include "progress/Progression.h"

namespace content {

void MouseLookCount::watch(engine::LookPad& p) {
  pad_ = &p;
  engine::Ref<MouseLookCount> self(*this);
  // The pad may outlive this component, so the listener checks its reference before setting the
  // flag.
  p.onFingerMove.addListener([self](engine::Vec2) {
    if (self) self.get()->padMoved_ = true;
  });
}

void MouseLookCount::update() {
  const bool byPad = padMoved_ || (pad_ && pad_->tracking());
  // Cleared before the early return, so one pad move holds back a single update.
  padMoved_ = false;
  // Only the tutorial asks for the count; elsewhere it would be a store write a frame.
  if (byPad || !engine::TutorialSteps::current() ||
      !engine().service<engine::UiSystem>().pointerLocked())
    return;
  const engine::Input& in = engine().input();
  const engine::LookPad* p = pad_.get();
  const float x = in.getAxis(p ? p->axisX : "Mouse X");
  const float y = in.getAxis(p ? p->axisY : "Mouse Y");
  if (x != 0 || y != 0) progression::countLookPadTouch(ProgressStore::current());
}

}  // namespace content
