/*
 * Feeds an input axis from two hold buttons, writing to it while they give a value and once more
 * to centre it.
 */
#include "content/HoldButtonsAxis.h"

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/TouchHoldButton.h"

namespace content {

void HoldButtonsAxis::update() {
  const engine::TouchHoldButton* n = negative.get();
  const engine::TouchHoldButton* p = positive.get();
  // Both held equally cancel to 0, which counts as letting go.
  const float value = (p ? p->value() : 0) - (n ? n->value() : 0);
  if (value != 0) {
    engine().input().setAxis(axis, value);
    feeding_ = true;
  } else if (feeding_) {
    engine().input().setAxis(axis, 0);
    feeding_ = false;
  }
}

// No update follows to centre the axis, so it is done here.
void HoldButtonsAxis::onDisable() {
  if (feeding_) engine().input().setAxis(axis, 0);
  feeding_ = false;
}

}  // namespace content
