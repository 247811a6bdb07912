#pragma once
// A desktop player looks with the mouse, not the look pad: in the tutorial, while the view has
// the mouse, each frame the mouse turned the camera counts into "TOUCH" as a finger move on the
// pad does. Frames the pad itself moved the look axes are left to the pad's own count.
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/LookPad.h"

namespace content {

class MouseLookCount : public engine::Behaviour {
 public:
  // The pad whose own moves are left to it; its listener is in place from the scene's build.
  void watch(engine::LookPad& pad);
  void update() override;

 private:
  engine::Ref<engine::LookPad> pad_;
  bool padMoved_ = false;
};

}  // namespace content
