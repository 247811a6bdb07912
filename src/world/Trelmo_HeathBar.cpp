#include "world/Trelmo_HeathBar.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/InterfacePainter.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Widget.h"

namespace {

constexpr float kOffCanvas = -1.0e5f;

}  // namespace

void Trelmo_HeathBar::lateUpdate() {
  engine::Transform& t = transform();
  static const engine::Quat facing = engine::Quat::euler(kFacing);
  turn_.set(t, facing);

  // The widgets place themselves on the reference canvas, which the screen stretches; projecting
  // onto a screen of the canvas's own size lands in canvas units directly.
  // The bar's images are found once each time it is shown: a bar is built whole with its enemy.
  if (!found_) {
    widgets_.clear();
    gameObject().getComponentsInChildren(widgets_);
    found_ = true;
  }
  if (widgets_.empty()) return;
  const engine::Camera* cam = engine::Camera::main(engine());
  engine::Vec3 at{kOffCanvas, kOffCanvas, 0};
  if (cam) {
    const engine::Vec3 p = cam->worldToScreenPoint(t.position(),
                                                   {engine::kCanvasWidth, engine::kCanvasHeight});
    if (p.z > 0) at = p;
  }
  for (engine::Widget* w : widgets_) {
    w->rect.x = at.x - w->rect.w * 0.5f;
    w->rect.y = at.y - w->rect.h * 0.5f;
  }
}
