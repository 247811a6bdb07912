#pragma once
// The robot's two extra actions beside its machine gun: a hammer drawn and put away with an
// aiming animation, and a shoulder rocket launched as a pooled rigid-body projectile. The four
// operations are hooks: the hammer and rocket controls call Aim() and missile(), the launch
// animation calls shootMissle() at its launch frame and rocketOff() at its end.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/RaycastHit.h"

namespace engine {
class Animator;
class Camera;
class Transform;
}  // namespace engine

class Kavrex_WeaponSystem : public engine::Behaviour {
 public:
  static constexpr int kRocketSpawn = 2;  // index of the rocket's launch point

  static Kavrex_WeaponSystem* instance;

  engine::Ref<engine::Animator> m_Animator;
  float machineGunDamage = 0, machineGunForce = 0;  // unused: the player's weapon record has them
  std::vector<engine::Ref<engine::GameObject>> projectiles;
  std::vector<engine::Ref<engine::GameObject>> Guns;  // unused
  engine::Ref<engine::GameObject> Hammer;
  engine::Ref<engine::GameObject> rocket;
  engine::Ref<engine::Animator> machineGuns;  // unused
  int count = 0;                              // unused
  bool aim = false, enemy = false, shoot = false;
  engine::Ref<engine::Camera> mainCamera;  // unused
  std::vector<engine::Ref<engine::Transform>> spawnPosition;
  int currentProjectile = 0;  // unused
  int currentMissle = 0;
  float speed = 500;
  float range = 0, detectRadius = 0, maxsphereDis = 0;  // unused
  engine::RaycastHit hit;                               // its point is the rocket's aim point
  bool isShoot = false;                                 // unused
  engine::Vec3 endPoint{};                              // unused
  engine::Ref<engine::Transform> debugTransform;        // unused
  engine::LayerMask aimColliderLayerMask = 0;           // unused

  // Scene wiring. `rocketMarked` runs when missile() marks a launch (the player's weapon record
  // sets its rocket flag); `aimRay`, when set, fills `hit` from the aim ray as it is at launch.
  engine::Event<> rocketMarked;
  std::function<void(engine::RaycastHit&)> aimRay;

  void awake() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  void Aim();
  void missile();
  void shootMissle();
  void rocketOff();

  // The last rocket launched (for tests and scenarios); empty before the first.
  engine::GameObject* lastRocket() const { return lastRocket_.get(); }

 private:
  engine::Ref<engine::GameObject> lastRocket_;
};
