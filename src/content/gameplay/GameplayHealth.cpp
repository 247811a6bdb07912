// The player's health on the HUD and in the world, and the soldiers' guns that lower it.
#include "content/gameplay/GameplayBuild.h"

#include <algorithm>
#include <string>
#include <vector>

#include "combat/Kavrex_PoolManager.h"
#include "content/GameplayLevels.h"
#include "content/SceneBuilder.h"
#include "content/TimedCutscene.h"
#include "kits/CombatFeedback.h"
#include "kits/SoldierBullet.h"
#include "kits/SoldierGun.h"
#include "kits/TacticalSoldier.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Icon.h"
#include "player/Kavrex_GameManger.h"
#include "world/Health.h"

namespace content::gameplay {

using engine::GameObject;
using engine::Ref;

namespace {

// A red wash over the view that fades by hiding itself after a moment.
GameObject& damageWash(SceneBuilder& b, GameObject& parent, const char* name, engine::Color c) {
  GameObject& g = b.hidden(name, &parent);
  b.image("Wash", g, {0, 0, 1280, 720}, c).raycastTarget = false;
  auto& cut = g.addComponent<TimedCutscene>();
  cut.duration = kDamageEffectSeconds;
  return g;
}

}  // namespace

void buildHealth(SceneBuilder& b, Kavrex_GameManger& p, const Ui& ui, GameObject& rig) {
  GameObject& obj = b.object("PlayerHealth");
  auto& h = obj.addComponent<Health>();
  h.startingHealth = kPlayerHealth;
  h.maxHealth = kPlayerHealth;
  h.canDie = true;
  h.isPlayer = true;
  h.replaceWhenDead = true;
  h.makeExplosion = true;

  GameObject& bar = b.object("HealthBar", ui.hud.get());
  auto& heart = bar.addComponent<engine::Icon>();
  heart.rect = {20, 80, 34, 34};
  heart.shape = engine::Icon::Shape::Heart;
  heart.color = {1, 0.3f, 0.35f, 1};
  b.image("Back", bar, {58, 84, 212, 26}, {0, 0, 0, 0.5f});
  auto& fill = b.image("Fill", bar, {61, 87, 206, 20}, {0.2f, 0.85f, 0.3f, 1});
  fill.fillMethod = engine::Image::FillMethod::Horizontal;
  h.healthImage = &fill;
  h.healthtext = &b.text("HealthText", *ui.hud, {280, 78, 120, 38}, "100%", 28);

  GameObject& washes = b.object("DamageEffects", ui.canvas.get());
  h.damageEffect = &damageWash(b, washes, "DamageEffect", {0.9f, 0.05f, 0.05f, 0.25f});
  h.damageEffect2 = &damageWash(b, washes, "DamageEffectVehicle", {0.9f, 0.3f, 0.05f, 0.25f});

  using engine::PrimitiveType;
  // The robot fallen, and the burnt-out car; both lie at ground level once dropped into place.
  GameObject& body = b.hidden("RobotWreck");
  model(body, PrimitiveType::Box, {0.3f, 0.32f, 0.36f, 1}, {0.9f, 0.55f, 2.2f}, {0, 1.5f, 0});
  h.deadreplacement1 = &body;
  GameObject& wreck = b.hidden("CarWreck");
  model(wreck, PrimitiveType::Box, {0.08f, 0.07f, 0.07f, 1}, {2, 0.8f, 4.4f}, {0, 1.6f, 0});
  h.deadreplacement1car = &wreck;

  GameObject& templates = b.object("HealthTemplates");
  GameObject& boom = effect(b, templates, "PlayerExplosion", {1, 0.5f, 0.1f, 1}, 2, 80, 1.2f);
  boom.addComponent<TimedCutscene>().duration = 2;
  h.explosion = &boom;

  // Death cameras take over from the form's own camera: they start where it stands, and the
  // hidden form camera leaves them the main camera.
  for (bool car : {false, true}) {
    GameObject& cam = b.hidden(car ? "DeathCameraCar" : "DeathCamera");
    cam.tag = "MainCamera";
    cam.addComponent<engine::Camera>();
    GameObject* formCamera =
        car ? p.carComponent.carCamera.get() : p.playerComponent.playerCamera.get();
    if (!formCamera) formCamera = &b.object("DeathCamPoint", &rig, {0, 7, -9}, {35, 0, 0});
    (car ? h.deathCamcar : h.deathCam) = &cam;
    (car ? h.deathcamtransformcar : h.deathcamtransform) = &formCamera->transform();
  }
}

void buildSoldierGun(SceneBuilder& b, Kavrex_GameManger& p, GameObject& soldier) {
  GameObject& templates = b.object("EnemyBulletTemplates");
  GameObject& bullet = b.hidden("EnemyBullet", &templates);
  model(bullet, engine::PrimitiveType::Sphere, {1, 0.3f, 0.2f, 1}, {0.15f, 0.15f, 0.15f});
  bullet.addComponent<engine::SoldierBullet>();
  auto& pool = b.object("EnemyBulletPool").addComponent<Kavrex_PoolManager>();
  pool._bulletPrefab = &bullet;
  pool._bullet = kEnemyBullets;
  Ref<Kavrex_PoolManager> poolRef(pool);

  auto& gun = soldier.addComponent<engine::SoldierGun>();
  // The marker on whichever body the player is in, so soldiers fire at the car, the bike or the
  // dinosaur as they do at the robot.
  gun.target = &p.target->transform();
  gun.range = kSoldierRange;
  gun.viewAngle = kSoldierViewAngle;
  gun.fireInterval = kSoldierFireInterval;
  gun.firstShotDelay = kSoldierFirstShotDelay;
  gun.spread = kSoldierSpread;
  gun.damage = kSoldierDamage;
  gun.bulletSpeed = kSoldierBulletSpeed;
  gun.bulletTag = "Player";
  // Short bursts, less sure at range and at a target on the move.
  gun.burstCount = kSoldierBurst;
  gun.burstInterval = 0.12f;
  gun.spreadPerMetre = 0.1f;
  gun.spreadPerSpeed = 0.4f;
  // Buildings, the ground and traffic block the view and stop bullets; soldiers and trigger
  // volumes do not.
  const engine::LayerMask solid = engine::Physics::layerBit(0) |
                                  engine::Physics::layerBit(kLayerPlayer) |
                                  engine::Physics::layerBit(kLayerPlayerHull);
  gun.sightMask = solid;
  gun.bulletMask = solid;
  // Plain references keep the callbacks' captures inside them: every soldier spawned copies them.
  gun.requestBullet = [poolRef = engine::LooseRef<Kavrex_PoolManager>(poolRef.get())]() -> GameObject* {
    return poolRef ? poolRef->RequestBullet() : nullptr;
  };
  // A level already won takes no more hits: its win flow must not turn into a fail.
  gun.onTargetHit = [player = engine::LooseRef<Kavrex_GameManger>(&p)](float damage) {
    if (player && player->gameEssentials.gameWin) return;
    if (Health* h = Health::instance.get()) h->ChangeHealth(-damage);
    engine::reportCombat([&](auto& f) { f.playerHit(engine::kUnknownShotOrigin, damage); });
  };
  gun.onFire = [](engine::Vec3 from, engine::Vec3 dir) {
    engine::reportCombat([&](auto& f) {
      f.shotFired({engine::Weapon::SoldierRifle, from, from + dir * kSoldierRange,
                   engine::AimTarget::Nothing, false});
    });
  };
}

std::vector<GameObject*> levelSoldiers(SceneBuilder& b, GameObject& soldier, size_t levelCount) {
  std::vector<GameObject*> out;
  for (size_t i = 0; i < levelCount; ++i) {
    GameObject& s = b.engine().instantiate(soldier, soldier.transform().parent());
    s.name = "Soldier" + std::to_string(i + 1);
    auto* gun = s.getComponent<engine::SoldierGun>();
    const float n = static_cast<float>(i);
    gun->fireInterval = kSoldierFireInterval + kSoldierFireIntervalStep * n;
    gun->spread = kSoldierSpread + kSoldierSpreadStep * n;
    gun->damage = kSoldierDamage + kSoldierDamageStep * n;
    if (auto* mind = s.getComponent<engine::TacticalSoldier>()) {
      // Later levels' soldiers take their positions sooner and fire from further out.
      mind->alertSeconds = std::max(0.3f, mind->alertSeconds - 0.05f * n);
      mind->firingRange = std::min(kSoldierRange - 2, mind->firingRange + 0.8f * n);
    }
    out.push_back(&s);
  }
  return out;
}

}  // namespace content::gameplay
