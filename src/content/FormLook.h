#pragma once
// Which model the robot's body wears: the robot's own while its animator has the robot's avatar,
// none while it has another (the dinosaur's, whose body walks beside it). Handing the animator
// a new avatar is how the form changes say which look the body takes.
#include <memory>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace content {

class FormLook : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> animator;
  std::shared_ptr<engine::Avatar> ownAvatar;
  engine::Ref<engine::GameObject> model;

  void update() override;
};

}  // namespace content
