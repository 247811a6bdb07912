#pragma once
// Close-range attacks of the forms on foot (robot and dinosaur): a charged body attack, a spiral
// attack and a slam after every jump, each opening a hit volume for a moment. It also hands the
// fly and jump inputs to the movement controller. The attack animations call the hooks
// BodyAttackCharge, BodyAttackConfig and Spiral by name; the scene wires the controller's
// jump landing to Jump(). The player is read through PlayerForm, the tutorial through
// TutorialSteps.
#include <string>
#include <string_view>

#include "kits/ThirdPersonController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Kavrex_Attacks : public engine::Behaviour {
 public:
  static constexpr float kBodyVolumeTime = 1;
  static constexpr float kSpiralLeadIn = 1.5f;
  static constexpr float kSpiralVolumeTime = 0.5f;
  static constexpr float kSlamLeadIn = 0.35f;
  static constexpr float kSlamVolumeTime = 0.5f;
  // Tutorial steps the attacks tick.
  static constexpr int kBodyStep = 3;
  static constexpr int kSpiralStep = 4;
  static constexpr int kSlamStep = 5;

  engine::Ref<engine::GameObject> charge;
  engine::Ref<engine::GameObject> explosion;
  engine::Ref<engine::GameObject> BodyAttackColider;
  engine::Ref<engine::GameObject> spiral;
  engine::Ref<engine::GameObject> BodyAttackColider2;  // spiral and slam
  std::string button;
  engine::Ref<engine::ThirdPersonController> fly;
  engine::Ref<engine::ThirdPersonController> moveBehaviour;

  void update() override;
  bool callMethod(std::string_view name) override;

  void BodyAttack();
  void BodyAttackCharge();
  void BodyAttackConfig();
  void SpiralAim();
  void Spiral();
  void Jump();

  engine::Co attackEffect();
  engine::Co SpiralAttack();
  engine::Co JumpAttack();
};
