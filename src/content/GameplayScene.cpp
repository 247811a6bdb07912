// The "Gameplay" scene: the player rig with its four forms, the city block with buildings and
// traffic, ten levels with their soldiers, the effects, the sound manager and the user interface.
#include "content/GameplayScene.h"

#include <string>

#include "combat/Kavrex_Projectile.h"
#include "content/GameplayLevels.h"
#include "content/ObjectivePreview.h"
#include "content/RobotLook.h"
#include "content/SceneBuilder.h"
#include "content/Sounds.h"
#include "content/TimedCutscene.h"
#include "content/TutorialStandIn.h"
#include "gameplay/Kavrex_lLevelManager.h"
#include "gameplay/Pellam_PowerUp_Locking_System.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "gameplay/Toolkit_SoundManager.h"
#include "kits/HitBox.h"
#include "kits/SoldierHealth.h"
#include "kits/WaypointMover.h"
#include "platform/audio/AudioSource.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/LookPad.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/TouchHoldButton.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressStore.h"
#include "progress/Progression.h"
#include "world/Kavrex_BuldingConfig.h"
#include "world/Kavrex_CarTrigger.h"
#include "world/Kavrex_Detection.h"
#include "world/Kavrex_TrafficConfig.h"
#include "world/SoldierDeathHandler.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Ref;
using engine::Vec3;

constexpr Color kTextDim{0.8f, 0.85f, 0.95f, 1};

engine::BoxCollider& box(GameObject& g, Vec3 size, Vec3 center = {}) {
  auto& c = g.addComponent<engine::BoxCollider>();
  c.setSize(size);
  c.setCenter(center);
  return c;
}

// What the player sees of an object: a primitive shape on a child, so it can be sized and
// placed apart from the object's own pose and colliders.
engine::MeshRenderer& model(GameObject& g, engine::PrimitiveType shape, Color color, Vec3 size,
                            Vec3 center = {}) {
  GameObject& m = g.engine().createObject("Model", &g.transform());
  m.transform().setLocalPosition(center);
  m.transform().setLocalScale(size);
  return m.addComponent<engine::MeshRenderer>(shape, color);
}

engine::Rigidbody& kinematicBody(GameObject& g) {
  auto& rb = g.addComponent<engine::Rigidbody>();
  rb.setIsKinematic(true);
  rb.setUseGravity(false);
  return rb;
}

GameObject& effect(SceneBuilder& b, GameObject& parent, const std::string& name, Color color,
                   float duration, int burst, float size = 1) {
  GameObject& g = b.hidden(name, &parent);
  auto& ps = g.addComponent<engine::ParticleSystem>();
  ps.duration = duration;
  ps.loop = false;
  ps.burstCount = burst;
  ps.rateOverTime = 0;
  ps.startLifetime = duration;
  ps.startColor = color;
  ps.startSize = size;
  ps.startSpeed = size * 3;
  return g;
}

// A soldier: health and death handling on the root, a hit box on the body.
GameObject& soldierTemplate(SceneBuilder& b, GameObject& parent) {
  GameObject& s = b.hidden("Soldier", &parent);
  auto& health = s.addComponent<engine::SoldierHealth>();
  health.maxHealth = kSoldierHealth;
  s.addComponent<SoldierDeathHandler>().health = &health;
  GameObject& body = b.object("Body", &s, {0, 0.9f, 0});
  body.tag = engine::HitBox::kTag;
  body.layer = kLayerEnemies;
  box(body, {0.6f, 1.8f, 0.4f});
  body.addComponent<engine::HitBox>().health = &health;
  using engine::PrimitiveType;
  model(body, PrimitiveType::Capsule, {0.25f, 0.35f, 0.2f, 1}, {0.55f, 0.8f, 0.4f});
  model(body, PrimitiveType::Sphere, {0.85f, 0.7f, 0.55f, 1}, {0.35f, 0.35f, 0.35f}, {0, 1.05f, 0});
  return s;
}

struct Ui {
  Ref<GameObject> canvas, hud, playerControls, carControls, dinoControls, objective, pause,
      complete, fail, loading, adWait, coinAnimation;
  Ref<engine::Text> score, kills, level, objectiveText, completeCoins, loadingText;
  Ref<engine::Image> loadingBar;
  std::vector<Ref<engine::Image>> locks;
};

Ui buildUi(SceneBuilder& b, Toolkit_GameplayManager& gm, Kavrex_GameManger& player) {
  Ui ui;
  Ref<Toolkit_GameplayManager> manager(gm);
  Ref<Kavrex_GameManger> pc(player);
  auto call = [manager](void (Toolkit_GameplayManager::*fn)()) {
    return [manager, fn] {
      if (manager) (manager.get()->*fn)();
    };
  };

  GameObject& canvas = b.object("Canvas");
  ui.canvas = &canvas;

  GameObject& hud = b.object("GamePlayBtnPanel", &canvas);
  hud.setActive(false);
  ui.hud = &hud;
  b.image("ScoreBack", hud, {20, 16, 250, 56}, {0, 0, 0, 0.45f});
  ui.score = &b.text("Score", hud, {20, 16, 250, 56}, "0/0", 34);
  b.image("KillBack", hud, {290, 16, 170, 56}, {0, 0, 0, 0.45f});
  ui.kills = &b.text("KillCounter", hud, {290, 16, 170, 56}, "0/0", 30, kTextDim);
  ui.level = &b.text("LevelNumber", hud, {1040, 80, 220, 40}, "1", 28, kTextDim);
  b.button("Pause", hud, {1180, 16, 84, 56}, "II", call(&Toolkit_GameplayManager::Pause));

  GameObject& pcCtl = b.object("PlayerControls", &canvas);
  ui.playerControls = &pcCtl;
  GameObject& lookObj = b.object("LookPad", &pcCtl);
  lookObj.addComponent<engine::Image>().rect = {420, 160, 860, 560};
  lookObj.getComponent<engine::Image>()->color = {1, 1, 1, 0.02f};
  auto& look = lookObj.addComponent<engine::LookPad>();
  // Finger moves on the look pad count into "TOUCH" for the tutorial.
  look.onFingerMove.addListener([](engine::Vec2) { progression::countLookPadTouch(ProgressStore::current()); });
  GameObject& fire = b.object("Fire", &pcCtl);
  b.image("Icon", fire, {1090, 500, 160, 160}, {0.85f, 0.2f, 0.15f, 0.9f});
  b.text("Label", fire, {1090, 500, 160, 160}, "FIRE", 30);
  auto& fireHold = fire.addComponent<engine::TouchHoldButton>();
  fireHold.keyCode = Kavrex_GameManger::kFootFireKey;

  GameObject& carCtl = b.object("CarControls", &canvas);
  carCtl.setActive(false);
  ui.carControls = &carCtl;
  GameObject& vfire = b.object("VehicleFire", &carCtl);
  b.image("Icon", vfire, {1090, 500, 160, 160}, {0.9f, 0.5f, 0.1f, 0.9f});
  b.text("Label", vfire, {1090, 500, 160, 160}, "GUNS", 30);
  auto& vp = vfire.addComponent<engine::PointerHandler>();
  vp.onPointerDown.addListener([pc](const engine::PointerEvent&) {
    if (pc) pc->CArShoot(true);
  });
  vp.onPointerUp.addListener([pc](const engine::PointerEvent&) {
    if (pc) pc->CArShoot(false);
  });

  GameObject& dinoCtl = b.object("DinoControls", &canvas);
  dinoCtl.setActive(false);
  ui.dinoControls = &dinoCtl;

  GameObject& powerUps = b.object("PowerUps", &canvas);
  for (int i = 0; i < 3; ++i) {
    float x = 20 + i * 90.f;
    b.image("PowerUp" + std::to_string(i), powerUps, {x, 620, 80, 80}, {0.3f, 0.7f, 0.4f, 1});
    auto& lock = b.image("Lock" + std::to_string(i), powerUps, {x, 620, 80, 80}, {0, 0, 0, 0.7f});
    lock.fillMethod = engine::Image::FillMethod::Radial360;
    ui.locks.push_back(&lock);
  }

  GameObject& objective = b.panel("ObjectivePanel", canvas, {290, 150, 700, 420});
  objective.setActive(false);
  objective.addComponent<ObjectivePreview>();
  ui.objective = &objective;
  b.text("Title", objective, {290, 175, 700, 60}, "OBJECTIVE", 44);
  ui.objectiveText = &b.text("Objective", objective, {330, 260, 620, 140}, "", 30, kTextDim);
  b.button("OK", objective, {540, 460, 200, 70}, "OK", call(&Toolkit_GameplayManager::ObjectiveOkBtn));

  GameObject& pause = b.panel("PausePanel", canvas, {0, 0, 1280, 720}, {0, 0, 0, 0.7f});
  pause.setActive(false);
  ui.pause = &pause;
  b.text("Title", pause, {390, 120, 500, 70}, "PAUSED", 52);
  b.button("Resume", pause, {490, 230, 300, 70}, "Resume", call(&Toolkit_GameplayManager::Resume));
  b.button("Restart", pause, {490, 320, 300, 70}, "Restart", call(&Toolkit_GameplayManager::Restart));
  b.button("Home", pause, {490, 410, 300, 70}, "Home", call(&Toolkit_GameplayManager::Home));
  b.text("Keys", pause, {240, 520, 800, 120},
         "A fire   V vehicle guns   mouse or arrow keys aim   F11 full screen", 22,
         kTextDim);

  GameObject& complete = b.panel("CompletePanel", canvas, {290, 120, 700, 480});
  complete.setActive(false);
  ui.complete = &complete;
  b.text("Title", complete, {290, 150, 700, 70}, "LEVEL COMPLETE", 48);
  ui.completeCoins = &b.text("Coins", complete, {290, 250, 700, 70}, "0", 44, {1, 0.85f, 0.2f, 1});
  b.button("Next", complete, {540, 360, 200, 70}, "Next", call(&Toolkit_GameplayManager::Next));
  b.button("Restart", complete, {380, 460, 200, 70}, "Restart", call(&Toolkit_GameplayManager::Restart));
  b.button("Home", complete, {700, 460, 200, 70}, "Home", call(&Toolkit_GameplayManager::Home));

  GameObject& fail = b.panel("FailPanel", canvas, {290, 150, 700, 420});
  fail.setActive(false);
  ui.fail = &fail;
  b.text("Title", fail, {290, 180, 700, 70}, "LEVEL FAILED", 48);
  b.button("Retry", fail, {380, 400, 200, 70}, "Retry", call(&Toolkit_GameplayManager::retry));
  b.button("Home", fail, {700, 400, 200, 70}, "Home", call(&Toolkit_GameplayManager::Home));

  GameObject& loading = b.panel("LoadingPanel", canvas, {0, 0, 1280, 720}, {0.02f, 0.03f, 0.06f, 1});
  loading.setActive(false);
  ui.loading = &loading;
  b.image("BarBack", loading, {340, 420, 600, 30}, {0.2f, 0.2f, 0.25f, 1});
  auto& bar = b.image("Bar", loading, {340, 420, 600, 30}, {0.2f, 0.6f, 1, 1});
  bar.fillMethod = engine::Image::FillMethod::Horizontal;
  bar.setFillAmount(0);
  ui.loadingBar = &bar;
  ui.loadingText = &b.text("LoadingText", loading, {340, 350, 600, 60}, "0%", 36);

  GameObject& adWait = b.panel("AdWaitPanel", canvas, {440, 300, 400, 120});
  adWait.setActive(false);
  ui.adWait = &adWait;
  b.text("Text", adWait, {440, 300, 400, 120}, "Loading ad...", 30);

  GameObject& coin = b.object("CoinAnimation", &canvas);
  coin.setActive(false);
  b.image("Coin", coin, {220, 22, 44, 44}, {1, 0.8f, 0.1f, 1});
  ui.coinAnimation = &coin;
  return ui;
}

void buildCity(SceneBuilder& b, GameObject& environment, Ref<GameObject>& buildingsRoot) {
  GameObject& city = b.object("City", &environment);
  buildingsRoot = &city;
  GameObject& ground = b.object("Ground", &city, {0, -0.5f, 0});
  ground.tag = "Grass";
  box(ground, {240, 1, 240});
  model(ground, engine::PrimitiveType::Box, {0.32f, 0.36f, 0.3f, 1}, {240, 1, 240});
  for (float x : {-32.f, 32.f})  // roads
    model(ground, engine::PrimitiveType::Box, {0.18f, 0.18f, 0.2f, 1}, {6, 1.02f, 240}, {x * 0.69f, 0, 0});
  // A ring of blocks around the square the levels play in.
  int n = 0;
  for (int gx = -3; gx <= 3; ++gx) {
    for (int gz = -3; gz <= 3; ++gz) {
      if (std::abs(gx) < 2 && std::abs(gz) < 2) continue;  // the open square
      if ((gx + gz) % 2 != 0) continue;
      float height = 8 + static_cast<float>((gx * 7 + gz * 13 + 40) % 5) * 4;
      GameObject& bld = b.object("Building" + std::to_string(++n), &city,
                                 {gx * 16.f, 0, gz * 16.f});
      box(bld, {9, height, 9}, {0, height / 2, 0});
      float shade = 0.45f + 0.08f * static_cast<float>((n * 5) % 4);
      bld.addComponent<Kavrex_BuldingConfig>().meshRenderer =
          &model(bld, engine::PrimitiveType::Box, {shade, shade * 0.92f, shade * 0.85f, 1},
                 {9, height, 9}, {0, height / 2, 0});
    }
  }
}

void buildTraffic(SceneBuilder& b, GameObject& environment) {
  GameObject& traffic = b.object("Traffic", &environment);
  // Two loops around the square, driving opposite ways.
  const std::vector<Vec3> loops[2] = {
      {{-22, 0, -22}, {22, 0, -22}, {22, 0, 22}, {-22, 0, 22}},
      {{-40, 0, 40}, {40, 0, 40}, {40, 0, -40}, {-40, 0, -40}},
  };
  for (int i = 0; i < 4; ++i) {
    const auto& path = loops[i % 2];
    Vec3 start = path[(i / 2) * 2];
    GameObject& car = b.object("Car" + std::to_string(i + 1), &traffic, start);
    car.tag = "Traffic";
    box(car, {2, 1.6f, 4.2f}, {0, 0.8f, 0});
    static constexpr Color kPaint[] = {{0.8f, 0.15f, 0.1f, 1}, {0.1f, 0.35f, 0.8f, 1},
                                       {0.9f, 0.75f, 0.1f, 1}, {0.9f, 0.9f, 0.9f, 1}};
    model(car, engine::PrimitiveType::Box, kPaint[i], {2, 1, 4.2f}, {0, 0.6f, 0});
    model(car, engine::PrimitiveType::Box, {0.2f, 0.25f, 0.3f, 1}, {1.8f, 0.7f, 2.2f}, {0, 1.4f, -0.2f});
    kinematicBody(car);
    car.addComponent<Kavrex_TrafficConfig>();
    auto& mover = car.addComponent<engine::WaypointMover>();
    mover.points = path;
    mover.speed = 6;
    mover.targetIndex = ((i / 2) * 2 + 1) % static_cast<int>(path.size());
    GameObject& trig = b.object("Trigger", &car, {0, 0.8f, 3.5f});
    trig.layer = kLayerTriggers;
    box(trig, {2.2f, 1.6f, 3}).setIsTrigger(true);
    trig.addComponent<Kavrex_CarTrigger>();
  }
}

// The robot and its forms. Returns the rig root that is placed at the level's start pose.
GameObject& buildPlayer(SceneBuilder& b, Kavrex_GameManger& p) {
  GameObject& rig = b.object("PlayerRig");
  rig.setActive(false);  // shown by levelStart
  p.playerComponent.parent = &rig;

  GameObject& robot = b.object("Robot", &rig);
  robot.tag = "Player";
  robot.layer = kLayerPlayer;
  auto& capsule = robot.addComponent<engine::CapsuleCollider>();
  capsule.setCenter({0, 1, 0});
  kinematicBody(robot);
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
  auto& look = robot.addComponent<RobotLook>();
  look.body = &robot.transform();
  look.aim = &rayPos.transform();
  auto& pw = p.weaponEssentials.PlayerWeaponEssentials;
  pw.range = kRobotRange;
  pw.machineGunDamage = kMachineGunDamage;
  pw.machineGunForce = kMachineGunForce;
  for (int i = 0; i < 2; ++i)
    pw.spawnPosition.push_back(&b.object("Muzzle" + std::to_string(i), &robot,
                                         {i ? 0.45f : -0.45f, 1.3f, 0.6f})
                                    .transform());
  GameObject& cam = b.object("PlayerCamera", &robot, {0, 3, -6}, {12, 0, 0});
  cam.tag = "MainCamera";
  cam.addComponent<engine::Camera>();
  p.playerComponent.playerCamera = &cam;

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

void buildEffects(SceneBuilder& b, Kavrex_GameManger& p) {
  auto& ge = p.gameEssentials;
  GameObject& bullets = b.object("Bullets");
  ge.Bullets = &bullets;
  GameObject& container = b.object("ParticleContainer");
  ge.ParticleContainer = &container;
  GameObject& templates = b.object("EffectTemplates");

  GameObject& trail = effect(b, templates, "ShotTrail", {1, 0.9f, 0.4f, 1}, 0.6f, 4, 0.15f);
  GameObject& impact = effect(b, templates, "ShotImpact", {1, 0.6f, 0.2f, 1}, 0.3f, 8, 0.4f);
  GameObject& muzzle = effect(b, templates, "MuzzleFlash", {1, 1, 0.6f, 1}, 0.1f, 3, 0.3f);
  GameObject& shot = b.hidden("Shot", &templates);
  model(shot, engine::PrimitiveType::Sphere, {1, 0.95f, 0.5f, 1}, {0.25f, 0.25f, 0.25f});
  auto& proj = shot.addComponent<Kavrex_Projectile>();
  proj.projectileParticle = &trail;
  proj.impactParticle = &impact;
  proj.muzzleParticle = &muzzle;
  p.weaponEssentials.PlayerWeaponEssentials.projectiles.push_back(&shot);
  p.weaponEssentials.carWeaponEssentials.projectiles.push_back(&shot);
  p.weaponEssentials.bikeWeaponEssentials.projectiles.push_back(&shot);

  for (int i = 0; i < 2; ++i)
    ge.blastParticle.push_back(
        &effect(b, templates, "Blast" + std::to_string(i), {1, 0.45f + 0.2f * i, 0.1f, 1}, 3, 60));
  ge.carblastParticle = &effect(b, container, "CarBlast", {1, 0.5f, 0.1f, 1}, 3, 40);
  ge.soulblastParticle = &effect(b, container, "SoulBlast", {0.5f, 0.7f, 1, 1}, 1.5f, 30);
  ge.EnemyblastParticle = &effect(b, container, "EnemyBlast", {1, 0.3f, 0.2f, 1}, 1.5f, 30);
  ge.coinPart = &effect(b, templates, "CoinEffect", {1, 0.85f, 0.1f, 1}, 1.5f, 12, 0.3f);

  GameObject& marker = b.object("AimMarker");
  p.weaponEssentials.debugTransform = &marker.transform();
}

void buildSound(SceneBuilder& b) {
  GameObject& root = b.object("SoundManager");
  auto& sm = root.addComponent<Toolkit_SoundManager>();
  auto source = [&](const char* name, bool loop) {
    auto& s = b.object(name, &root).addComponent<engine::AudioSource>();
    s.loop = loop;
    s.playOnAwake = false;
    return Ref<engine::AudioSource>(s);
  };
  sm.SoundManager_BgSoundeSource = source("Music", true);
  sm.SoundManager_BtnClickSource = source("ButtonClick", false);
  sm.SoundManager_xfxSource = source("Effects", false);
  sm.enmeyDeath = source("EnemyDeath", false);
  // Pause and the end panels mute the listener just before their click or jingle; interface
  // sounds are heard anyway, while the music and the world stay muted.
  for (auto* ui : {sm.SoundManager_BtnClickSource.get(), sm.SoundManager_xfxSource.get()})
    ui->ignoreListenerVolume = true;
  sm.SoundManager_MainMenuClip = sounds::menuMusic();
  sm.SoundManager_GameplayClip = sounds::gameplayMusic();
  sm.SoundManager_BtnSoundClip = sounds::buttonClick();
  sm.SoundManager_LevelCompleteClip = sounds::levelComplete();
  sm.SoundManager_LevelFailClip = sounds::levelFail();
  sm.SoundManager_EnemyDeathClips = {sounds::deathCry(0), sounds::deathCry(1), sounds::deathCry(2)};
  if (auto* click = sm.SoundManager_BtnClickSource.get()) click->clip = sm.SoundManager_BtnSoundClip;
}

void buildLevels(SceneBuilder& b, Toolkit_GameplayManager& gm, GameObject& soldier) {
  GameObject& levels = b.object("Levels");
  GameObject& starts = b.object("PlayerSpawnPoints");
  GameObject& intros = b.object("LevelCutscenes");
  Ref<Toolkit_GameplayManager> manager(gm);
  for (size_t i = 0; i < kGameplayLevels.size(); ++i) {
    const LevelTuning& t = kGameplayLevels[i];
    std::string n = std::to_string(i + 1);
    GameObject& level = b.hidden("Level" + n, &levels);
    auto& lm = level.addComponent<Kavrex_lLevelManager>();
    lm.Objective = t.objective;
    lm.StartingEnemies = t.startingEnemies;
    lm.maxEnemies = t.maxEnemies;
    lm.totalScore = t.totalScore;
    lm.enemyPrefab.push_back(&soldier);
    // Spawn points on a half ring in front of the start pose.
    for (int s = 0; s < 6; ++s) {
      float a = (t.playerHeading - 60 + s * 24.f) * engine::kDeg2Rad;
      Vec3 at = t.playerStart + Vec3{std::sin(a), 0, std::cos(a)} * (14.f + (s % 3) * 4.f);
      GameObject& sp = b.object("Spawn" + std::to_string(s), &level, at, {0, t.playerHeading + 180, 0});
      lm.Spawnpoints.push_back(&sp.transform());
    }
    gm.gameplayManager_Levels.push_back(&level);
    GameObject& start = b.object("Start" + n, &starts, t.playerStart, {0, t.playerHeading, 0});
    gm.gameplayManager_PlayerSpawnPoints.push_back(&start.transform());

    GameObject& intro = b.hidden("Cutscene" + n, &intros);
    auto& cut = intro.addComponent<TimedCutscene>();
    cut.duration = 1.5f;
    cut.onFinished.addListener([manager] {
      if (manager) manager->levelStart();
    });
    gm.gameplayManager_LevelsCutscene.push_back(&intro);
  }
}

}  // namespace

void buildGameplay(engine::Engine& e) {
  SceneBuilder b(e);
  GameObject& managerObj = b.object("GameplayManager");
  auto& gm = managerObj.addComponent<Toolkit_GameplayManager>();
  GameObject& playerObj = b.object("Player");
  auto& player = playerObj.addComponent<Kavrex_GameManger>();
  Ref<Toolkit_GameplayManager> manager(gm);

  buildSound(b);
  Ui ui = buildUi(b, gm, player);
  gm.gameplayManager_PausePanel = ui.pause;
  gm.gameplayManager_CompletePanel = ui.complete;
  gm.gameplayManager_FailPanel = ui.fail;
  gm.gameplayManager_LoadingPanel = ui.loading;
  gm.gameplayManager_ObjectivePanel = ui.objective;
  gm.gameplayManager_GamePlayBtnPanel = ui.hud;
  gm.gameplayManager_GameCompleteCoinText = ui.completeCoins;
  gm.mainMenuManager_Loadingimage = ui.loadingBar;
  gm.mainMenuManager_LoadingText = ui.loadingText;
  gm.objectiveText = ui.objectiveText;
  gm.levlNUM = ui.level;
  player.playerComponent.playerControls = ui.playerControls;
  player.carComponent.carControls = ui.carControls;
  player.dinoComponent.dinoControls = ui.dinoControls;
  player.AdWAitPanel = ui.adWait;
  player.gameEssentials.ScoreTxt = ui.score;
  player.gameEssentials.KillCounter = ui.kills;
  player.gameEssentials.CoinAnimation = ui.coinAnimation;
  auto& locks = ui.canvas->transform().find("PowerUps")->gameObject().addComponent<Pellam_PowerUp_Locking_System>();
  locks.PowerBtnsLockImage = ui.locks;
  player.pellam_PowerUp_Locking_System = &locks;

  b.object("Sun", nullptr, {}, {50, -30, 0}).addComponent<engine::Light>();
  GameObject& environment = b.object("Environment");
  gm.gameplayManager_Environment = &environment;
  GameObject& envPlay = b.object("EnvironmentGamePlay", &environment);
  gm.EnvironmentGamePlay = &envPlay;
  gm.EnvironmentCutScne = &b.hidden("EnvironmentCutScne", &environment);
  buildCity(b, envPlay, player.gameEssentials.enviorment);
  buildTraffic(b, envPlay);

  GameObject& rig = buildPlayer(b, player);
  gm.gameplayManager_Player = &rig;
  player.weaponEssentials.aimColliderLayerMask =
      engine::Physics::layerBit(0) | engine::Physics::layerBit(kLayerEnemies);
  player.gameEssentials.scoreData = {kScoreEnemy, kScoreBuilding, kScoreTraffic};
  buildEffects(b, player);

  GameObject& templates = b.object("EnemyTemplates");
  GameObject& soldier = soldierTemplate(b, templates);
  buildLevels(b, gm, soldier);
  gm.level = &b.object("LevelRoot");

  GameObject& win = b.hidden("LevelWinCutscene");
  auto& winCut = win.addComponent<TimedCutscene>();
  winCut.duration = 2;
  winCut.onFinished.addListener([manager] {
    if (manager) manager->LevelComp_Fail(true);
  });
  player.gameEssentials.LevelWinCutscene = &win;

  GameObject& intro = b.hidden("Cutscene");
  auto& introCut = intro.addComponent<TimedCutscene>();
  introCut.duration = 3;
  introCut.onFinished.addListener([manager] {
    if (manager) manager->OnStart();
  });
  gm.Cutscene = &intro;
  GameObject& tutorial = b.hidden("Tutorial");
  tutorial.addComponent<TutorialStandIn>();
  gm.Tutorial = &tutorial;
}

}  // namespace content
