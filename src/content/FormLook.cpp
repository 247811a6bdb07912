/*
 * Compares the animator's avatar with the robot's own each frame and switches the model only when
 * its state differs.
 */
#include "content/FormLook.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"

namespace content {

void FormLook::update() {
  engine::Animator* a = animator.get();
  engine::GameObject* m = model.get();
  if (!a || !m) return;
  const bool own = a->avatar() == ownAvatar;
  if (m->activeSelf() != own) m->setActive(own);
}

}  // namespace content
