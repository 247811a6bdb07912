// The player component's aim-and-fire loop: every physics step it casts its form's aim ray and,
// on the cadence, damages what it hit and sends pooled shots there.
#include "player/Kavrex_GameManger.h"

#include <string>

#include "combat/Kavrex_SimplePool.h"
#include "kits/CombatFeedback.h"
#include "kits/Damageable.h"
#include "kits/FootGunTarget.h"
#include "kits/HitBox.h"
#include "kits/SoldierSenses.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/physics/Physics.h"
#include "player/PlayerRefs.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

using engine::GameObject;
using engine::Quat;
using engine::RaycastHit;
using engine::Ref;
using engine::Vec3;
using player_refs::entry;
using player_refs::show;

namespace {

// A shot fires on every step whose incremented counter is a non-zero multiple of the cadence.
bool onCadence(int count, int cadence) {
  return count != 0 && count % cadence == 0;
}

constexpr std::string_view kMainCameraTag = "MainCamera";

// A walk from the roots down would meet an object when it and each object above it are active
// and not on their way out (the top one is then a root: every object without a parent is).
bool reachable(const GameObject& g) {
  for (const engine::Transform* t = &g.transform(); t; t = t->parent()) {
    const GameObject& o = t->gameObject();
    if (!o.activeInHierarchy() || o.destroyPending()) return false;
  }
  return true;
}

// Whether a comes before b in the walk from the roots down, children in order.
bool walkedBefore(const engine::Engine& eng, const GameObject& a, const GameObject& b) {
  constexpr int kDeepest = 64;
  const engine::Transform* ca[kDeepest];
  const engine::Transform* cb[kDeepest];
  int na = 0, nb = 0;
  for (const engine::Transform* t = &a.transform(); t && na < kDeepest; t = t->parent()) ca[na++] = t;
  for (const engine::Transform* t = &b.transform(); t && nb < kDeepest; t = t->parent()) cb[nb++] = t;
  int i = na - 1, j = nb - 1;
  if (ca[i] != cb[j]) return eng.rootIndex(ca[i]->gameObject()) < eng.rootIndex(cb[j]->gameObject());
  while (i > 0 && j > 0 && ca[i - 1] == cb[j - 1]) {
    --i;
    --j;
  }
  if (i == 0 || j == 0) return i == 0 && j > 0;
  return ca[i - 1]->siblingIndex() < cb[j - 1]->siblingIndex();
}

// Every object of the engine tagged "MainCamera", active or not, kept until a tag changes to or
// from it (a new object is untagged until it takes a tag): the walk from the roots for the
// first active one reads most of the scene on every hit on a soldier.
struct TaggedCameras {
  const engine::Engine* engine = nullptr;
  uint64_t changes = 0;
  std::vector<engine::LooseRef<GameObject>> objects;
};

// The first active object tagged "MainCamera" in scene order.
const GameObject* findMainCamera(const engine::Engine& eng) {
  static TaggedCameras kept;
  const uint64_t changes = engine::TagField::changes(kMainCameraTag);
  if (kept.engine != &eng || kept.changes != changes) {
    kept.engine = &eng;
    kept.changes = changes;
    kept.objects.clear();
    // Objects on their way out are left out: they never come back.
    eng.forEachObjectInRange(0, eng.objectCount(), [&](GameObject& g) {
      if (g.compareTag(kMainCameraTag)) kept.objects.emplace_back(&g);
    }, true);
  }
  const GameObject* first = nullptr;
  for (const auto& ref : kept.objects) {
    const GameObject* g = ref.get();
    if (!g || &g->engine() != &eng || !reachable(*g)) continue;
    if (!first || walkedBefore(eng, *g, *first)) first = g;
  }
  return first;
}

// Rotation of the first active object tagged "MainCamera"; none counts as no rotation.
Quat mainCameraRotation(engine::Engine& eng) {
  if (const GameObject* cam = findMainCamera(eng)) return cam->transform().rotation();
  return Quat{};
}

// The HUD and the sound of the fight hear of the aim every step, hit or not.
void reportAim(Vec3 origin, Vec3 dir, float range, bool hit, const RaycastHit& h) {
  engine::reportCombat([&](engine::CombatFeedback& f) {
    engine::AimReport r;
    r.origin = origin;
    r.point = hit ? h.point : origin + dir * range;
    r.object = hit ? h.gameObject() : nullptr;
    r.target = engine::classifyAimTarget(r.object);
    f.aimed(r);
  });
}

void reportShot(engine::Weapon weapon, const engine::Transform* muzzle, const RaycastHit& h) {
  engine::reportCombat([&](engine::CombatFeedback& f) {
    const Vec3 from = muzzle ? muzzle->position() : h.point;
    f.shotFired({weapon, from, h.point, engine::classifyAimTarget(h.gameObject()), true});
  });
}

void moveTo(const Ref<GameObject>& obj, Vec3 position) {
  if (GameObject* g = obj.get()) g->transform().setPosition(position);
}

// Buildings and traffic take the gun damage; false when the object is neither.
bool damageDestructible(GameObject& obj) {
  auto* target = obj.getComponent<engine::Damageable>();
  if (target) target->takeDamage(Kavrex_GameManger::kGunDamage);
  return target != nullptr;
}

// A soldier's hit box passes the gun's damage to its soldier's health, when it has one.
void damageHitBox(GameObject& obj, engine::HitBox& box, const PlayerWeaponEssentials& pw) {
  if (!box.health) return;
  const Vec3 direction = mainCameraRotation(obj.engine()) * obj.transform().forward();
  box.damage(pw.machineGunDamage, pw.machineGunForce, direction);
}

}  // namespace

void Kavrex_GameManger::fixedUpdate() {
  if (ProgressStore::current().getInt(progresskeys::kFirstTime) == 0) return;
  if (!playerComponent.player || gameEssentials.gameWin) return;

  const engine::Input& in = engine().input();
  PlayerWeaponEssentials& pw = weaponEssentials.PlayerWeaponEssentials;
  CarWeaponEssentials& cw = weaponEssentials.carWeaponEssentials;
  const engine::LayerMask mask = weaponEssentials.aimColliderLayerMask;

  // The robot and the dinosaur share one counter, the car and the bike another; neither is ever
  // reset, so a new burst picks up the cadence where the last one stopped.
  auto footStep = [&](const RaycastHit& h) {
    if (in.getKey(kFootFireKey)) {
      ++pw.count;
      if (onCadence(pw.count, kFootCadence)) Shoot(h);
      pw.aim = true;
    } else {
      pw.aim = false;
    }
  };
  auto vehicleStep = [&](const RaycastHit& h) {
    if (!in.getKey(kVehicleFireKey) && !cw.shoot) return;
    ++cw.count;
    if (onCadence(cw.count, kVehicleCadence)) CarGunShoot(h);
  };

  // Casts the aim ray, tells the HUD, and says so when the trigger is pulled on nothing.
  auto cast = [&](Vec3 from, Vec3 dir, RaycastHit& h, float range, bool firing) {
    const bool got = engine::Physics::raycast(from, dir, h, range, mask);
    reportAim(from, dir, range, got, h);
    if (!got && firing)
      engine::reportCombat([&](engine::CombatFeedback& f) { f.firedAtNothing(from); });
    return got;
  };
  const bool footFiring = in.getKey(kFootFireKey);
  const bool vehicleFiring = in.getKey(kVehicleFireKey) || cw.shoot;

  switch (Controler) {
    case ::Controler::player: {
      GameObject* origin = PlayerRayPos.get();
      if (!origin) return;
      const engine::Transform& t = origin->transform();
      if (cast(t.position(), t.forward().normalized(), hit, pw.range, footFiring)) footStep(hit);
      break;
    }
    case ::Controler::car: {
      engine::Transform* muzzle = entry(cw.spawnPosition, cw.index);
      if (!muzzle) return;
      RaycastHit h;
      if (cast(muzzle->position(), (-muzzle->forward()).normalized(), h, cw.range, vehicleFiring))
        vehicleStep(h);
      break;
    }
    case ::Controler::dino: {
      engine::Transform* origin = raytransform.get();
      if (!origin) return;
      RaycastHit h;
      // The dinosaur aims as far as the car does.
      if (cast(origin->position(), origin->forward().normalized(), h, cw.range, footFiring))
        footStep(h);
      break;
    }
    case ::Controler::bike: {
      engine::Transform* origin = weaponEssentials.bikeWeaponEssentials.rayTransform.get();
      if (!origin) return;
      RaycastHit h;
      if (cast(origin->position(), origin->forward().normalized(), h, cw.range, vehicleFiring))
        vehicleStep(h);
      break;
    }
    default:
      break;
  }
}

void Kavrex_GameManger::moveMarker(Vec3 position) {
  if (engine::Transform* t = weaponEssentials.debugTransform.get()) t->setPosition(position);
}

void Kavrex_GameManger::sendShot(GameObject* tmpl, const engine::Transform* muzzle,
                                 const Vec3* lookAt) {
  if (!tmpl || !muzzle) return;
  GameObject* shot = Kavrex_SimplePool::Spawn(tmpl, muzzle->position(), Quat{});
  if (!shot) return;
  if (lookAt) shot->transform().lookAt(*lookAt);
  if (GameObject* bullets = gameEssentials.Bullets.get())
    shot->transform().setParent(&bullets->transform());
}

// Gunfire is heard: soldiers within earshot turn to it.
void Kavrex_GameManger::reportGunfire() const {
  if (const GameObject* t = target.get())
    engine::SoldierSenses::reportNoise(t->transform().position(), kGunfireHeard);
}

void Kavrex_GameManger::Shoot(const RaycastHit& h) {
  reportGunfire();
  PlayerWeaponEssentials& pw = weaponEssentials.PlayerWeaponEssentials;
  GameObject* obj = h.gameObject();
  engine::HitBox* box = obj ? obj->getComponent<engine::HitBox>() : nullptr;
  const bool hasHitBox = box != nullptr;
  if (!pw.enemy) {
    moveMarker(h.point);
    // Against a soldier the first shot only arms the next one.
    if (obj && !damageDestructible(*obj)) {
      if (hasHitBox)
        pw.enemy = true;
      else if (auto* target = obj->getComponent<engine::FootGunTarget>())
        target->takeFootShot(kGunDamage);
    }
  } else if (hasHitBox) {
    const Vec3 at = obj->transform().position();
    moveMarker(at);
    moveTo(gameEssentials.EnemyblastParticle, at);
    moveTo(gameEssentials.soulblastParticle, at);
    damageHitBox(*obj, *box, pw);
  }
  if (!hasHitBox) pw.enemy = false;

  const std::vector<Ref<engine::Transform>>* muzzles = nullptr;
  if (Controler == ::Controler::dino) {
    const auto& dinos = weaponEssentials.dinoWeaponEssentials;
    if (RoboId >= 0 && RoboId < static_cast<int>(dinos.size()))
      muzzles = &dinos[static_cast<size_t>(RoboId)].spawnPosition;
  } else if (Controler == ::Controler::player) {
    muzzles = &pw.spawnPosition;
  }
  if (!muzzles) return;
  reportShot(Controler == ::Controler::dino ? engine::Weapon::DinoGun : engine::Weapon::RobotGun,
             entry(*muzzles, 0), h);
  GameObject* tmpl = entry(pw.projectiles, pw.currentProjectile);
  for (int i = 0; i < 2; ++i) sendShot(tmpl, entry(*muzzles, i), &h.point);
}

void Kavrex_GameManger::CarGunShoot(const RaycastHit& h) {
  reportGunfire();
  PlayerWeaponEssentials& pw = weaponEssentials.PlayerWeaponEssentials;
  pw.Rocket = false;
  moveMarker(h.point);
  GameObject* obj = h.gameObject();
  engine::HitBox* box = obj ? obj->getComponent<engine::HitBox>() : nullptr;
  const bool hasHitBox = box != nullptr;
  if (!pw.enemy) {
    // Vehicle guns hurt buildings, traffic and soldiers only.
    if (obj && !damageDestructible(*obj) && hasHitBox) pw.enemy = true;
  } else if (hasHitBox) {
    moveTo(gameEssentials.EnemyblastParticle, obj->transform().position());
    damageHitBox(*obj, *box, pw);
  }
  if (!hasHitBox) pw.enemy = false;

  if (Controler == ::Controler::bike) {
    BikeWeaponEssentials& bw = weaponEssentials.bikeWeaponEssentials;
    reportShot(engine::Weapon::BikeGuns, entry(bw.spawnPosition, 0), h);
    GameObject* tmpl = entry(bw.projectiles, bw.currentProjectile);
    for (int i = 0; i < 2; ++i) sendShot(tmpl, entry(bw.spawnPosition, i), &h.point);
  } else if (Controler == ::Controler::car) {
    CarWeaponEssentials& cw = weaponEssentials.carWeaponEssentials;
    reportShot(engine::Weapon::CarGuns, entry(cw.spawnPosition, cw.index), h);
    sendShot(entry(cw.projectiles, cw.currentProjectile), entry(cw.spawnPosition, cw.index),
             nullptr);
  }
}

void Kavrex_GameManger::Shoot(int Index) {
  weaponEssentials.carWeaponEssentials.index = Index;
}

void Kavrex_GameManger::CArShoot(bool shooting) {
  weaponEssentials.carWeaponEssentials.shoot = shooting;
}
