// The player rig: the robot, and its car, bike and dinosaur forms beside it.
#include "content/gameplay/GameplayBuild.h"

#include <string>

#include "combat/Kavrex_Attacks.h"
#include "content/FollowPose.h"
#include "content/FootControls.h"
#include "content/FormLook.h"
#include "content/FormModels.h"
#include "content/GameplayLevels.h"
#include "content/LimbSwing.h"
#include "content/RobotView.h"
#include "content/SceneBuilder.h"
#include "content/gameplay/GameplayCombatExtras.h"
#include "kits/OrbitCamera.h"
#include "kits/ThirdPersonController.h"
#include "platform/anim/Animator.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "player/Kavrex_GameManger.h"
#include "world/Kavrex_Detection.h"
#include "world/Kavrex_Enabler.h"
#include "world/Kavrex_ObjectDisabler.h"

namespace content::gameplay {

using engine::GameObject;
using engine::Ref;

namespace {
constexpr engine::LayerMask kSolidLayers = ~engine::LayerMask{0} &
                                           ~engine::Physics::layerBit(kLayerTriggers) &
                                           ~engine::Physics::layerBit(kLayerPlayerHull);
}  // namespace

namespace {

// The robot's and the dinosaur's animator: the movement states the movement kit sets, and the
// two attacks, whose key frames call the attack hooks on the body.
std::shared_ptr<engine::AnimatorController> footController(const std::string& name) {
  auto c = engine::AnimatorController::create(name);
  c->addFloat("Speed");
  for (const char* n :
       {"Idle", "Walk", "Run", "Jump", "Fall", "Fly", "Aim", "BodyAttack", "Spiral"})
    c->addBool(n);
  c->addState("Move", 1, true);
  c->addState("BodyAttack", 0.9f);
  c->addEvent("BodyAttack", 0.2f, "BodyAttackCharge");
  c->addEvent("BodyAttack", 0.7f, "BodyAttackConfig");
  c->addTransition("BodyAttack", "Move");
  c->addState("Spiral", 0.5f);
  c->addEvent("Spiral", 0.25f, "Spiral");
  c->addTransition("Spiral", "Move");
  using engine::AnimatorConditionMode;
  c->addAnyStateTransition("BodyAttack", {{AnimatorConditionMode::If, "BodyAttack"}});
  c->addAnyStateTransition("Spiral", {{AnimatorConditionMode::If, "Spiral"}});
  c->defaultState = "Move";
  return c;
}

// A hit volume the attacks open for a moment: what it touches in reach takes the contact
// detector's damage.
GameObject& hitVolume(SceneBuilder& b, GameObject& parent, const char* name, float radius) {
  GameObject& g = b.hidden(name, &parent, {0, 1, 0});
  g.layer = kLayerTriggers;
  auto& s = g.addComponent<engine::SphereCollider>();
  s.setRadius(radius);
  s.setIsTrigger(true);
  g.addComponent<Kavrex_Detection>();
  return g;
}

}  // namespace

GameObject& buildPlayer(SceneBuilder& b, Kavrex_GameManger& p) {
  GameObject& rig = b.object("PlayerRig");
  rig.setActive(false);  // shown by levelStart
  p.playerComponent.parent = &rig;

  GameObject& robot = b.object("Robot", &rig);
  robot.tag = "Player";
  robot.layer = kLayerPlayer;
  // Child 0 is the robot's own look, which the way back from the dinosaur shows again: one
  // model a robot of the shop, the chosen one shown.
  GameObject& looks = b.object("Looks", &robot);
  auto& enabler = looks.addComponent<Kavrex_Enabler>();
  static constexpr engine::Color kPaints[kRobotCount][2] = {
      {{0.75f, 0.78f, 0.85f, 1}, {0.2f, 0.5f, 0.95f, 1}},
      {{0.85f, 0.3f, 0.2f, 1}, {0.95f, 0.8f, 0.2f, 1}},
      {{0.25f, 0.55f, 0.3f, 1}, {0.9f, 0.9f, 0.85f, 1}},
      {{0.2f, 0.2f, 0.25f, 1}, {0.9f, 0.3f, 0.9f, 1}}};
  for (const auto& paint : kPaints) {
    RobotModel look = buildRobotModel(looks, paint[0], paint[1]);
    auto& swing = look.root->addComponent<LimbSwing>();
    swing.setLimbs(look);
    enabler.objects.push_back(look.root);
  }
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
  robot.addComponent<FootControls>();
  p.playerComponent.player = &robot.transform();

  auto& anim = robot.addComponent<engine::Animator>();
  p.playerComponent.aimControler = footController("Robot");
  addWeaponStates(*p.playerComponent.aimControler);
  p.playerComponent.PlayerAvatar = engine::Avatar::create("Robot");
  anim.setController(p.playerComponent.aimControler);
  anim.setAvatar(p.playerComponent.PlayerAvatar);
  p.Robo = &anim;
  walker.animator = &anim;
  auto& formLook = robot.addComponent<FormLook>();
  formLook.animator = &anim;
  formLook.ownAvatar = p.playerComponent.PlayerAvatar;
  formLook.model = &looks;
  for (auto& model : enabler.objects)
    if (model) model->getComponent<LimbSwing>()->source = &anim;

  auto& attacks = robot.addComponent<Kavrex_Attacks>();
  attacks.fly = &walker;
  attacks.moveBehaviour = &walker;
  Ref<Kavrex_Attacks> attackRef(attacks);
  walker.onJumpLanded.addListener([attackRef] {
    if (attackRef) attackRef->Jump();
  });
  attacks.charge = &effect(b, robot, "Charge", {0.5f, 0.8f, 1, 1}, 0.6f, 30, 0.4f);
  attacks.explosion = &effect(b, robot, "Burst", {1, 0.7f, 0.3f, 1}, 0.6f, 50, 0.8f);
  attacks.spiral = &effect(b, robot, "SpiralEffect", {0.6f, 0.9f, 1, 1}, 1.5f, 60, 0.5f);
  attacks.BodyAttackColider = &hitVolume(b, robot, "BodyAttackVolume", 3);
  attacks.BodyAttackColider2 = &hitVolume(b, robot, "SpiralVolume", 4.5f);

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
    pw.spawnPosition.push_back(
        &b.object("Muzzle" + std::to_string(i), &robot, {i ? 0.45f : -0.45f, 1.3f, 0.6f})
             .transform());
  // What the camera follows; the form changes move it onto the body of the form.
  GameObject& target = b.object("CameraTarget", &robot);
  p.target = &target;
  // The camera orbits the robot from beside the rig, not from the robot, which it turns.
  GameObject& cam = b.object("PlayerCamera", &rig, {0, 3, -6});
  cam.tag = "MainCamera";
  cam.addComponent<engine::Camera>();
  auto& orbit = cam.addComponent<engine::OrbitCamera>();
  orbit.target = &target.transform();
  // Over the right shoulder, so the robot does not stand in the middle of the view.
  orbit.pivotOffset = {0, 2, 0};
  orbit.cameraOffset = {kCameraShoulder, 0.3f, kCameraDepthOnFoot};
  orbit.pitch = 8;
  orbit.collisionMask = kSolidLayers & ~engine::Physics::layerBit(kLayerEnemies) &
                        ~engine::Physics::layerBit(kLayerBounds);
  auto& view = cam.addComponent<RobotView>();
  view.orbit = &orbit;
  view.body = &robot.transform();
  view.aim = &rayPos.transform();
  view.aimMask = p.weaponEssentials.aimColliderLayerMask;
  view.aimRange = kRobotRange;
  walker.cameraTransform = &cam.transform();
  p.playerComponent.playerCamera = &cam;
  p.camera = &cam;
  buildRobotWeapons(b, p, robot, anim, cam);

  // The form changes: the shells that stand round a body while it changes, and the flash that
  // stays on the robot after the dinosaur and bike changes.
  GameObject& forms = b.object("FormChanges");
  p.playerComponent.tranformationObj = &buildTransformShell(forms);
  p.playerComponent.DinotranformationObj =
      &buildTransformShell(forms, 4.5f, {0.3f, 0.55f, 0.25f, 1});
  p.carComponent.tranformationObj = &buildTransformShell(forms, 2.2f, {0.8f, 0.2f, 0.15f, 1});
  p.dinoComponent.tranformationObj = &buildTransformShell(forms, 4.5f, {0.3f, 0.55f, 0.25f, 1});
  p.bikeComponent.tranformationObj = &buildTransformShell(forms, 2, {0.1f, 0.3f, 0.85f, 1});
  p.bikeComponent.transformPArticle = buildTransformBurst(forms).object;
  p.TransformParticle = buildTransformFlash(forms).object;
  p.BLASTCAR = buildVehicleBlast(forms).object;
  // The flash and the blast put themselves away once played, so the next one plays afresh.
  p.TransformParticle->addComponent<Kavrex_ObjectDisabler>().timer = 2.5f;
  p.BLASTCAR->addComponent<Kavrex_ObjectDisabler>().timer = 3;

  buildDino(b, p, anim);
  buildPlayerVehicles(b, p);
  return rig;
}

void buildDino(SceneBuilder& b, Kavrex_GameManger& p, engine::Animator& robo) {
  // The dinosaur walks with the robot's capsule: its body stands where the robot's does.
  GameObject& dino = b.hidden("Dino");
  dino.addComponent<FollowPose>().source = p.playerComponent.player;
  // Its bulk, for the soldiers' eyes and bullets.
  dino.tag = "Player";
  dino.layer = kLayerPlayerHull;
  box(dino, {2, 4, 5.5f}, {0, 2, 0.3f});
  kinematicBody(dino);
  b.object("Rest", &dino);                          // child 0, put away as the dinosaur comes
  GameObject& shown = b.hidden("DinoBody", &dino);  // child 1, the dinosaur itself
  DinoModel look = buildDinoModel(shown);
  auto& swing = shown.addComponent<LimbSwing>();
  swing.setLimbs(look);
  swing.source = &robo;
  p.dinoComponent.Dino = &dino.transform();
  DinoController dc{footController("Dino"), engine::Avatar::create("Dino")};
  // One record a robot, so every robot bought in the shop turns into a dinosaur.
  for (int i = 0; i < kRobotCount; ++i) p.dinoComponent.dinoControllers.push_back(dc);
  // Low enough that the dinosaur's line of fire meets soldiers, not the air over their heads.
  p.raytransform = &b.object("RayPos", &dino, {0, 1.3f, 1.5f}).transform();
  DinoWeaponEssentials dw;
  for (int i = 0; i < 2; ++i)
    dw.spawnPosition.push_back(
        &b.object("Muzzle" + std::to_string(i), &dino, {i ? 0.5f : -0.5f, 2.2f, 1.8f}).transform());
  for (int i = 0; i < kRobotCount; ++i) p.weaponEssentials.dinoWeaponEssentials.push_back(dw);
  p.dinoComponent.dinoCamera = p.playerComponent.playerCamera;
  // The dinosaur fires at what is under the crosshair too.
  if (auto* view = p.playerComponent.playerCamera->getComponent<RobotView>()) view->otherAim = p.raytransform;
}

}  // namespace content::gameplay
