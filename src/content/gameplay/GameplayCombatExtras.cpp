// The robot's hammer and rocket, its aim assist, the soldiers' view cones and marks on grass.
#include "content/gameplay/GameplayCombatExtras.h"

#include "combat/Kavrex_AimSystem.h"
#include "combat/Kavrex_Aimbot.h"
#include "combat/Kavrex_CameraConfig.h"
#include "combat/Kavrex_FieldOfView.h"
#include "combat/Kavrex_ImpactSystem.h"
#include "combat/Kavrex_WeaponSystem.h"
#include "combat/RemoveAfter.h"
#include "combat/RocketBlast.h"
#include "combat/SweptProjectile.h"
#include "content/GameplayLevels.h"
#include "content/SceneBuilder.h"
#include "content/gameplay/GameplayBuild.h"
#include "kits/OrbitCamera.h"
#include "kits/SoldierGun.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "player/Kavrex_GameManger.h"

namespace content::gameplay {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Ref;
using engine::Vec3;

namespace {

constexpr float kRocketMass = 0.25f;  // the push of 500 sends it off at 40 m/s
constexpr float kLaunchFrame = 0.35f;
constexpr float kLaunchLength = 0.8f;

// Copies the soldier's own eyes (its gun's range and cone) into the fan when the soldier first
// comes out, so a level's soldiers show what their guns see.
class SoldierViewConeFeed : public engine::Behaviour {
 public:
  void awake() override {
    auto* fov = gameObject().getComponent<Kavrex_FieldOfView>();
    engine::Transform* parent = transform().parent();
    auto* gun = parent ? parent->gameObject().getComponent<engine::SoldierGun>() : nullptr;
    if (!fov || !gun) return;
    fov->viewRadius = gun->range;
    fov->viewAngle = gun->viewAngle;
    fov->obstacleMask = engine::Physics::layerBit(0);  // buildings, kerbs, traffic: not soldiers
  }
};

// The orbit camera places the view from its own heading every frame; the aim assist's turn of the
// view is handed on to that heading, so it lasts.
class AimAssistToOrbit : public engine::Behaviour {
 public:
  Ref<Kavrex_AimSystem> system;
  Ref<engine::OrbitCamera> orbit;

  void lateUpdate() override {
    const Kavrex_AimSystem* s = system.get();
    engine::OrbitCamera* o = orbit.get();
    if (!s || !o || s->applied() == seen_) return;
    seen_ = s->applied();
    o->yaw += s->lastTurn().TurnAddition().y;
  }

 private:
  long long seen_ = 0;
};

GameObject& grassMark(SceneBuilder& b, GameObject& parent, const char* name, float size) {
  GameObject& mark = b.hidden(name, &parent);
  mark.layer = engine::Physics::kIgnoreRaycastLayer;
  model(mark, PrimitiveType::Cylinder, {0.16f, 0.13f, 0.08f, 0.85f}, {size, 0.01f, size},
        {0, 0.03f, 0});
  mark.addComponent<RemoveAfter>().seconds = 8;
  return mark;
}

}  // namespace

void addWeaponStates(engine::AnimatorController& c) {
  c.addBool("aiming");
  c.addTrigger("throw");
  c.addState("throw", 0.4f);
  c.addTransition("throw", "Move");
  c.addAnyStateTransition("throw", {{engine::AnimatorConditionMode::If, "throw"}});
  // The launch: the rocket leaves at its launch frame, the shoulder one is put away at the end.
  c.addState("shoot1", kLaunchLength);
  c.addEvent("shoot1", kLaunchFrame, "shootMissle");
  c.addEvent("shoot1", kLaunchLength - 0.05f, "rocketOff");
  c.addTransition("shoot1", "Move");
}

void buildRobotWeapons(SceneBuilder& b, Kavrex_GameManger& p, GameObject& robot,
                       engine::Animator& anim, GameObject& camera) {
  auto& pw = p.weaponEssentials.PlayerWeaponEssentials;
  auto& ws = robot.addComponent<Kavrex_WeaponSystem>();
  ws.m_Animator = &anim;
  GameObject& hammer = b.hidden("Hammer", &robot, {0.55f, 1.1f, 0.35f});
  model(hammer, PrimitiveType::Cylinder, {0.35f, 0.25f, 0.2f, 1}, {0.08f, 0.45f, 0.08f},
        {0, 0.2f, 0});
  model(hammer, PrimitiveType::Box, {0.45f, 0.47f, 0.5f, 1}, {0.22f, 0.22f, 0.45f}, {0, 0.65f, 0});
  ws.Hammer = &hammer;
  GameObject& shoulder = b.hidden("ShoulderRocket", &robot, {-0.5f, 1.75f, 0});
  model(shoulder, PrimitiveType::Cylinder, {0.3f, 0.33f, 0.3f, 1}, {0.22f, 0.4f, 0.22f})
      .transform()
      .setLocalEulerAngles({90, 0, 0});
  ws.rocket = &shoulder;
  for (const auto& muzzle : pw.spawnPosition) ws.spawnPosition.push_back(muzzle);
  while (ws.spawnPosition.size() < 2) ws.spawnPosition.push_back(&robot.transform());
  ws.spawnPosition.push_back(&b.object("RocketSpawn", &robot, {-0.5f, 1.9f, 0.7f}).transform());

  // The rocket: a pooled body pushed once, sweeping ahead of itself, blowing up where it lands.
  GameObject& templates = b.object("RocketTemplates");
  GameObject& trail = effect(b, templates, "RocketTrail", {0.85f, 0.85f, 0.85f, 1}, 1.2f, 14, 0.5f);
  GameObject& blast = effect(b, templates, "RocketBlast", {1, 0.6f, 0.2f, 1}, 1.2f, 70, 2.2f);
  auto& damage = blast.addComponent<RocketBlast>();
  damage.mask = p.weaponEssentials.aimColliderLayerMask;
  addGrassMarks(b, blast);
  GameObject& rocket = b.hidden("Rocket", &templates);
  rocket.layer = engine::Physics::kIgnoreRaycastLayer;
  // A body with a pale nose, four fins at the tail and the glow of its motor: read as a rocket
  // from any side, not just a red dot.
  model(rocket, PrimitiveType::Cylinder, {0.85f, 0.22f, 0.12f, 1}, {0.3f, 0.6f, 0.3f})
      .transform()
      .setLocalEulerAngles({90, 0, 0});
  model(rocket, PrimitiveType::Sphere, {0.92f, 0.9f, 0.86f, 1}, {0.3f, 0.3f, 0.55f}, {0, 0, 0.6f});
  for (const Vec3 fin : {Vec3{0.75f, 0.04f, 0.32f}, Vec3{0.04f, 0.75f, 0.32f}})
    model(rocket, PrimitiveType::Box, {0.2f, 0.2f, 0.22f, 1}, fin, {0, 0, -0.45f});
  model(rocket, PrimitiveType::Sphere, {1, 0.85f, 0.35f, 1}, {0.24f, 0.24f, 0.24f}, {0, 0, -0.66f});
  auto& body = rocket.addComponent<engine::Rigidbody>();
  body.setMass(kRocketMass);
  body.setUseGravity(false);
  auto& sphere = rocket.addComponent<engine::SphereCollider>();
  sphere.setRadius(0.25f);
  sphere.setIsTrigger(true);
  auto& swept = rocket.addComponent<SweptProjectile>();
  swept.projectileParticle = &trail;
  swept.impactParticle = &blast;
  // The blast and the trail go back to their pools after the rocket's longer show.
  swept.vehicleControlRocket = true;
  ws.projectiles.push_back(&rocket);

  ws.rocketMarked.addListener([pp = Ref<Kavrex_GameManger>(p)] {
    if (pp) pp->weaponEssentials.PlayerWeaponEssentials.Rocket = true;
  });
  // The rocket flies to what the aim ray is on at the moment it leaves, or the ray's full reach.
  ws.aimRay = [pp = Ref<Kavrex_GameManger>(p)](engine::RaycastHit& hit) {
    if (!pp || !pp->PlayerRayPos) return;
    const engine::Transform& t = pp->PlayerRayPos->transform();
    const float range = pp->weaponEssentials.PlayerWeaponEssentials.range;
    const Vec3 dir = t.forward().normalized();
    if (!engine::Physics::raycast(t.position(), dir, hit, range,
                                  pp->weaponEssentials.aimColliderLayerMask)) {
      hit = {};
      hit.point = t.position() + dir * range;
    }
  };

  // The aim assist sweeps along the robot's gun line (which the view points at what is under
  // the crosshair) and turns the view, which the gun line follows. From the camera itself the
  // sweep would meet the robot's own trigger volumes first; the gun's origin starts inside them,
  // where a sweep does not see them.
  auto& bot = camera.addComponent<Kavrex_Aimbot>();
  bot.playerCamera = p.PlayerRayPos ? &p.PlayerRayPos->transform() : &camera.transform();
  auto& assist = camera.addComponent<Kavrex_AimSystem>();
  assist.aimbot = &bot;
  auto& toOrbit = camera.addComponent<AimAssistToOrbit>();
  toOrbit.system = &assist;
  toOrbit.orbit = camera.getComponent<engine::OrbitCamera>();
  auto& aids = camera.addComponent<Kavrex_CameraConfig>();
  aids.detectRadius = 0.5f;
  aids.maxsphereDis = 30;
  aids.toggleKey = kAimAidsKey;
}

void buildSoldierViewCone(GameObject& soldier) {
  engine::Engine& e = soldier.engine();
  // Cast from knee height, over kerbs; drawn just above the ground.
  GameObject& cone = e.createObject("ViewCone", &soldier.transform());
  cone.transform().setLocalPosition({0, 0.5f, 0});
  GameObject& fan = e.createObject("Fan", &cone.transform());
  fan.transform().setLocalPosition({0, -0.45f, 0});
  fan.layer = engine::Physics::kIgnoreRaycastLayer;
  auto& look = fan.addComponent<engine::MeshRenderer>();
  look.color = {1, 0.35f, 0.2f, 0.14f};
  auto& filter = fan.addComponent<engine::MeshFilter>();
  auto& fov = cone.addComponent<Kavrex_FieldOfView>();
  fov.meshResolution = 0.5f;
  fov.edgeResolveIterations = 4;
  fov.edgeDstThreshold = 0.5f;
  fov.targetMask =
      engine::Physics::layerBit(kLayerPlayer) | engine::Physics::layerBit(kLayerPlayerHull);
  fov.viewMeshFilter = &filter;
  fov.onlyWhileDrawn = true;
  cone.addComponent<SoldierViewConeFeed>();
}

void buildWeaponButtons(SceneBuilder& b, GameObject& controls) {
  auto call = [](void (Kavrex_WeaponSystem::*fn)()) {
    return [fn] {
      if (Kavrex_WeaponSystem* ws = Kavrex_WeaponSystem::instance) (ws->*fn)();
    };
  };
  keyButton(b, controls, "Hammer", {20, 196, 170, 56}, "HAMMER (K)", kHammerKey,
            call(&Kavrex_WeaponSystem::Aim));
  keyButton(b, controls, "Rocket", {200, 196, 170, 56}, "ROCKET (B)", kRocketKey,
            call(&Kavrex_WeaponSystem::missile));
}

void addGrassMarks(SceneBuilder& b, GameObject& impactTemplate) {
  GameObject* parent = impactTemplate.transform().parent()
                           ? &impactTemplate.transform().parent()->gameObject()
                           : nullptr;
  const float size = impactTemplate.getComponent<RocketBlast>() ? 2.4f : 0.6f;
  // A short name: each mark's copy is named "Scorch(Clone)", short enough to be kept inside the
  // name rather than on the heap.
  GameObject& mark = grassMark(b, parent ? *parent : impactTemplate, "Scorch", size);
  GameObject& volume = b.object("GrassContact", &impactTemplate);
  volume.layer = kLayerTriggers;
  auto& s = volume.addComponent<engine::SphereCollider>();
  s.setRadius(0.3f);
  s.setIsTrigger(true);
  kinematicBody(volume);
  volume.addComponent<Kavrex_ImpactSystem>().impactParticle = &mark;
}

}  // namespace content::gameplay
