// The player rig: the robot and its car, bike and dinosaur forms.
#include "content/gameplay/GameplayBuild.h"

#include <string>

#include "content/GameplayLevels.h"
#include "content/FootControls.h"
#include "content/RobotView.h"
#include "content/SceneBuilder.h"
#include "kits/OrbitCamera.h"
#include "kits/ThirdPersonController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "player/Kavrex_GameManger.h"
#include "world/Kavrex_Detection.h"

namespace content::gameplay {

using engine::GameObject;

namespace {
constexpr engine::LayerMask kSolidLayers = ~engine::LayerMask{0} & ~engine::Physics::layerBit(kLayerTriggers);
}  // namespace

GameObject& buildPlayer(SceneBuilder& b, Kavrex_GameManger& p) {
  GameObject& rig = b.object("PlayerRig");
  rig.setActive(false);  // shown by levelStart
  p.playerComponent.parent = &rig;

  GameObject& robot = b.object("Robot", &rig);
  robot.tag = "Player";
  robot.layer = kLayerPlayer;
  auto& walker = robot.addComponent<engine::ThirdPersonController>();
  // The robot's position is its feet: the capsule stands on them.
  auto& capsule = robot.addComponent<engine::CapsuleCollider>();
  capsule.setRadius(walker.radius);
  capsule.setHeight(walker.height);
  capsule.setCenter({0, walker.height / 2, 0});
  kinematicBody(robot);
  // It stands on and walks into everything solid, trigger volumes aside. Layer 2 included:
  // the level start puts the whole city there for a moment, out of the ray casts, and the
  // robot must not fall through the ground meanwhile.
  walker.collisionMask = kSolidLayers;
  auto& pw = p.weaponEssentials.PlayerWeaponEssentials;
  walker.flags = {&p, &p.aim, &p.fly, &p.dino, &pw.aim, &pw.isShoot};
  walker.jumpLandEffect = &effect(b, rig, "JumpLand", {0.8f, 0.8f, 0.75f, 1}, 0.6f, 24, 0.5f);
  robot.addComponent<FootControls>().controller = &walker;
  p.playerComponent.player = &robot.transform();
  using engine::PrimitiveType;
  model(robot, PrimitiveType::Box, {0.75f, 0.78f, 0.85f, 1}, {0.9f, 1.1f, 0.55f}, {0, 1.15f, 0});
  model(robot, PrimitiveType::Box, {0.2f, 0.5f, 0.95f, 1}, {0.5f, 0.4f, 0.45f}, {0, 1.95f, 0});
  model(robot, PrimitiveType::Capsule, {0.35f, 0.38f, 0.45f, 1}, {0.3f, 0.3f, 0.3f}, {-0.25f, 0.35f, 0});
  model(robot, PrimitiveType::Capsule, {0.35f, 0.38f, 0.45f, 1}, {0.3f, 0.3f, 0.3f}, {0.25f, 0.35f, 0});
  GameObject& contact = b.object("Contact", &robot, {0, 1, 0});
  contact.layer = kLayerTriggers;
  auto& reach = contact.addComponent<engine::SphereCollider>();
  reach.setRadius(1.6f);
  reach.setIsTrigger(true);
  contact.addComponent<Kavrex_Detection>();

  GameObject& rayPos = b.object("RayPos", &robot, {0, 1.6f, 0.3f});
  p.PlayerRayPos = &rayPos;
  pw.range = kRobotRange;
  pw.machineGunDamage = kMachineGunDamage;
  pw.machineGunForce = kMachineGunForce;
  for (int i = 0; i < 2; ++i)
    pw.spawnPosition.push_back(&b.object("Muzzle" + std::to_string(i), &robot,
                                         {i ? 0.45f : -0.45f, 1.3f, 0.6f})
                                    .transform());
  // The camera orbits the robot from beside the rig, not from the robot, which it turns.
  GameObject& cam = b.object("PlayerCamera", &rig, {0, 3, -6});
  cam.tag = "MainCamera";
  cam.addComponent<engine::Camera>();
  auto& orbit = cam.addComponent<engine::OrbitCamera>();
  orbit.target = &robot.transform();
  // Over the right shoulder, so the robot does not stand in the middle of the view.
  orbit.pivotOffset = {0, 2, 0};
  orbit.cameraOffset = {kCameraShoulder, 0.3f, kCameraDepthOnFoot};
  orbit.pitch = 8;
  orbit.collisionMask = kSolidLayers & ~engine::Physics::layerBit(kLayerEnemies);
  auto& view = cam.addComponent<RobotView>();
  view.orbit = &orbit;
  view.body = &robot.transform();
  view.aim = &rayPos.transform();
  view.aimMask = p.weaponEssentials.aimColliderLayerMask;
  view.aimRange = kRobotRange;
  walker.cameraTransform = &cam.transform();
  p.playerComponent.playerCamera = &cam;
  p.camera = &cam;

  // The robot's own car and bike and the dinosaur wait hidden until their forms come.
  GameObject& car = b.hidden("PlayerCar", &rig);
  model(car, PrimitiveType::Box, {0.15f, 0.15f, 0.2f, 1}, {2, 0.9f, 4.4f}, {0, 0.7f, 0});
  model(car, PrimitiveType::Box, {0.2f, 0.5f, 0.95f, 1}, {1.8f, 0.6f, 2}, {0, 1.4f, -0.3f});
  p.carComponent.playerCar = &car.transform();
  auto& cw = p.weaponEssentials.carWeaponEssentials;
  cw.range = kVehicleRange;
  for (int i = 0; i < 2; ++i) {
    // The car's ray runs backwards along its muzzle, so the muzzles face the rear.
    GameObject& m = b.object("Muzzle" + std::to_string(i), &car, {i ? 0.6f : -0.6f, 1.2f, 1.8f},
                             {0, 180, 0});
    cw.spawnPosition.push_back(&m.transform());
  }
  p.carComponent.carCamera = &b.hidden("CarCamera", &car, {0, 3.5f, -9});

  GameObject& bike = b.hidden("PlayerBike", &rig);
  model(bike, PrimitiveType::Box, {0.15f, 0.15f, 0.2f, 1}, {0.5f, 0.8f, 2.2f}, {0, 0.8f, 0});
  model(bike, PrimitiveType::Cylinder, {0.1f, 0.1f, 0.1f, 1}, {0.7f, 0.1f, 0.7f}, {0, 0.35f, 0.8f});
  model(bike, PrimitiveType::Cylinder, {0.1f, 0.1f, 0.1f, 1}, {0.7f, 0.1f, 0.7f}, {0, 0.35f, -0.8f});
  p.bikeComponent.bike = &bike.transform();
  auto& bw = p.weaponEssentials.bikeWeaponEssentials;
  bw.rayTransform = &b.object("RayPos", &bike, {0, 1.2f, 0.8f}).transform();
  for (int i = 0; i < 2; ++i)
    bw.spawnPosition.push_back(
        &b.object("Muzzle" + std::to_string(i), &bike, {i ? 0.4f : -0.4f, 1, 0.9f}).transform());
  p.bikeComponent.bikeCamera = &b.hidden("BikeCamera", &bike, {0, 3, -7});

  GameObject& dino = b.hidden("Dino", &rig);
  model(dino, PrimitiveType::Capsule, {0.3f, 0.55f, 0.25f, 1}, {1.6f, 1.4f, 1.6f}, {0, 2, 0});
  model(dino, PrimitiveType::Box, {0.3f, 0.55f, 0.25f, 1}, {0.9f, 0.8f, 1.6f}, {0, 3, 1.5f});
  model(dino, PrimitiveType::Capsule, {0.28f, 0.5f, 0.22f, 1}, {0.4f, 1.2f, 0.4f}, {0, 1.6f, -2.2f});
  p.dinoComponent.Dino = &dino.transform();
  p.raytransform = &b.object("RayPos", &dino, {0, 2.5f, 1.5f}).transform();
  DinoWeaponEssentials dw;
  for (int i = 0; i < 2; ++i)
    dw.spawnPosition.push_back(
        &b.object("Muzzle" + std::to_string(i), &dino, {i ? 0.5f : -0.5f, 2.2f, 1.8f}).transform());
  p.weaponEssentials.dinoWeaponEssentials.push_back(dw);
  p.dinoComponent.dinoCamera = &b.hidden("DinoCamera", &dino, {0, 5, -12.63f});
  return rig;
}

}  // namespace content::gameplay
