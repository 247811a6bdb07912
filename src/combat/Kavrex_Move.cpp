#include "combat/Kavrex_Move.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/render/Camera.h"

void Kavrex_Move::update() {
  // The step is per frame, not per second, so a stopped clock has to stop it by hand.
  if (engine().timeScale() <= 0) return;
  const engine::Input& in = engine().input();
  x = in.getAxis("Vertical");
  y = in.getAxis("Horizontal");
  if (const engine::Camera* cam = engine::Camera::main(engine())) {
    const engine::Transform& c = cam->transform();
    transform().translate((c.forward() * x + c.right() * y) * _dragObjectSpeed);
  }
  // Backing up or edging left alone is not walking.
  if (engine::Animator* a = dino_Anim.get()) a->setBool("walk", x > 0 || y > 0);
}
