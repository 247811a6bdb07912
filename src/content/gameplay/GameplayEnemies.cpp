// The chasing enemies and the training dummy.
#include "content/gameplay/GameplayEnemies.h"

#include <algorithm>
#include <string>

#include "content/GameplayLevels.h"
#include "content/gameplay/GameplayBuild.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "world/Demo.h"
#include "world/Trelmo_Enemy.h"
#include "world/Trelmo_EnemyAttack.h"
#include "world/Trelmo_EnemyHealth.h"
#include "world/Trelmo_EnemyMovement.h"
#include "world/Trelmo_HeathBar.h"

namespace content::gameplay {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Vec3;

namespace {

// One row of the tuning table: the level 1 record plus the sizes the builder needs. In every row
// reach is larger than stopAt (1.4 against 1.1 for the dog), so an agent that has halted near its
// target can still have it inside the attack volume. Keep that order when retuning.
struct KindLook {
  const char* name;
  EnemyData base;
  Vec3 bodySize;    // the collider the guns and the contact zone find
  float barHeight;  // where the health bar floats
  float reach;      // radius of the attack volume
  float stopAt;     // how near the agent comes
};

// health, speed, damage, attackTime, Totalweapons, rewardcoins
constexpr KindLook kLooks[kChaserKinds] = {
    {"RobotDog", {40, 5.5f, 6, 0.4f, 1, 1}, {0.7f, 0.8f, 1.4f}, 1.4f, 1.4f, 1.1f},
    {"Brute", {120, 2.4f, 18, 0.9f, 1, 3}, {1.6f, 1.5f, 1.2f}, 2.2f, 1.9f, 1.5f},
    {"GroundDrone", {60, 4.f, 10, 0.6f, 1, 2}, {1.3f, 0.6f, 1.3f}, 1.3f, 1.6f, 1.2f},
};

// The enum value is the row index and its range is not checked here, so the rows of kLooks must
// stay in the order of ChaserKind.
const KindLook& look(ChaserKind k) {
  return kLooks[static_cast<int>(k)];
}

void part(GameObject& g, PrimitiveType p, Color c, Vec3 size, Vec3 at) {
  model(g, p, c, size, at);
}

constexpr Color kEye{1, 0.15f, 0.1f, 1};

// The front is +z: snout and eyes sit at positive z, the tail at negative z. The brute, the drone
// and the dummy's rings face the same way.
void buildDogModel(GameObject& g) {
  constexpr Color kMetal{0.45f, 0.47f, 0.52f, 1}, kDark{0.16f, 0.17f, 0.2f, 1};
  part(g, PrimitiveType::Box, kMetal, {0.5f, 0.35f, 1.1f}, {0, 0.6f, 0});
  part(g, PrimitiveType::Box, kMetal, {0.36f, 0.32f, 0.42f}, {0, 0.82f, 0.68f});
  part(g, PrimitiveType::Box, kDark, {0.22f, 0.14f, 0.3f}, {0, 0.72f, 0.92f});  // snout
  part(g, PrimitiveType::Sphere, kEye, {0.08f, 0.08f, 0.08f}, {-0.1f, 0.9f, 0.9f});
  part(g, PrimitiveType::Sphere, kEye, {0.08f, 0.08f, 0.08f}, {0.1f, 0.9f, 0.9f});
  for (float x : {-0.2f, 0.2f})
    for (float z : {-0.42f, 0.42f})
      part(g, PrimitiveType::Cylinder, kDark, {0.12f, 0.22f, 0.12f}, {x, 0.22f, z});
  part(g, PrimitiveType::Cylinder, kDark, {0.06f, 0.18f, 0.06f}, {0, 0.85f, -0.6f});  // tail
}

// The look and the body box are set separately. The arms stand at x = 0.95 while the box from
// bodySize ends at 0.8, so reshaping parts here does not resize that box.
void buildBruteModel(GameObject& g) {
  constexpr Color kHide{0.5f, 0.22f, 0.16f, 1}, kPlate{0.25f, 0.22f, 0.2f, 1};
  part(g, PrimitiveType::Box, kHide, {1.5f, 1.1f, 1.0f}, {0, 0.95f, 0});
  part(g, PrimitiveType::Box, kPlate, {1.2f, 0.5f, 0.2f}, {0, 1.05f, 0.55f});  // chest plate
  part(g, PrimitiveType::Sphere, kHide, {0.5f, 0.45f, 0.5f}, {0, 1.6f, 0.25f});
  part(g, PrimitiveType::Sphere, kEye, {0.1f, 0.1f, 0.1f}, {-0.12f, 1.66f, 0.48f});
  part(g, PrimitiveType::Sphere, kEye, {0.1f, 0.1f, 0.1f}, {0.12f, 1.66f, 0.48f});
  for (float x : {-0.95f, 0.95f}) {
    part(g, PrimitiveType::Capsule, kHide, {0.35f, 0.4f, 0.35f}, {x, 0.8f, 0.1f});
    part(g, PrimitiveType::Sphere, kPlate, {0.5f, 0.5f, 0.5f}, {x, 0.3f, 0.25f});  // fists
  }
  for (float x : {-0.4f, 0.4f})
    part(g, PrimitiveType::Cylinder, kPlate, {0.4f, 0.2f, 0.4f}, {x, 0.2f, 0});
}

void buildDroneModel(GameObject& g) {
  constexpr Color kShell{0.9f, 0.75f, 0.15f, 1}, kDark{0.12f, 0.12f, 0.14f, 1};
  part(g, PrimitiveType::Cylinder, kShell, {1.2f, 0.12f, 1.2f}, {0, 0.35f, 0});
  part(g, PrimitiveType::Sphere, kDark, {0.6f, 0.45f, 0.6f}, {0, 0.5f, 0});
  part(g, PrimitiveType::Sphere, kEye, {0.2f, 0.2f, 0.2f}, {0, 0.52f, 0.3f});
  for (float x : {-0.55f, 0.55f})
    for (float z : {-0.55f, 0.55f})
      part(g, PrimitiveType::Cylinder, kDark, {0.3f, 0.08f, 0.3f}, {x, 0.12f, z});  // skids
}

// The Attack flag moves the animator between Run and Attack. No transition leads into Death, so
// that state has to be played directly, and since none leads out of it the flag cannot bring a
// dying enemy back to running.
std::shared_ptr<engine::AnimatorController> chaserController() {
  auto c = engine::AnimatorController::create("Chaser");
  c->addBool("Attack");
  c->addState("Run", 0.6f, true);
  c->addState("Attack", 0.5f, true);
  c->addState("Death", 1.f);
  using engine::AnimatorConditionMode;
  c->addTransition("Run", "Attack", {{AnimatorConditionMode::If, "Attack"}});
  c->addTransition("Attack", "Run", {{AnimatorConditionMode::IfNot, "Attack"}});
  c->defaultState = "Run";
  return c;
}

// A bar over the enemy: the fill on the bar's own object, a faint shade drawn over all of it so
// the spent part still shows as a frame.
engine::Image& healthBar(GameObject& enemy, float height) {
  // The bar is a child of the enemy, so its height is measured from the enemy's origin. The shade
  // below is a child of the bar and repeats its 70 by 8 size; change both together or the frame no
  // longer matches the fill.
  GameObject& bar = enemy.engine().createObject("HealthBar", &enemy.transform());
  bar.transform().setLocalPosition({0, height, 0});
  bar.addComponent<Trelmo_HeathBar>();
  auto& fill = bar.addComponent<engine::Image>();
  fill.rect = {0, 0, 70, 8};
  fill.color = {0.95f, 0.2f, 0.15f, 1};
  fill.fillMethod = engine::Image::FillMethod::Horizontal;
  fill.raycastTarget = false;
  // Placed from the camera's view of the stretched reference canvas (its shade follows it).
  fill.anchorX = fill.anchorY = engine::Anchor::Stretch;
  GameObject& shade = enemy.engine().createObject("Shade", &bar.transform());
  auto& s = shade.addComponent<engine::Image>();
  s.rect = {0, 0, 70, 8};
  s.color = {0, 0, 0, 0.3f};
  s.raycastTarget = false;
  s.anchorX = s.anchorY = engine::Anchor::Stretch;
  return fill;
}

// Builds one kind's template and returns it hidden. The box, agent, animator and audio source come
// first because the health and movement components are then given pointers to them. The record is
// shared rather than copied: health holds the same EnemyData as the caller, which is how a later
// retuning reaches it.
GameObject& chaser(SceneBuilder& b, GameObject& parent, ChaserKind kind,
                   std::shared_ptr<EnemyData> data) {
  const KindLook& k = look(kind);
  GameObject& g = b.hidden(k.name, &parent);
  g.tag = kChaserTag;  // for the minimap
  g.layer = kLayerEnemies;
  // The centre lies half the height up, which puts the bottom of the box at the object's origin:
  // the brute's height of 1.5 gives a centre at 0.75.
  box(g, k.bodySize, {0, k.bodySize.y / 2, 0});
  kinematicBody(g);
  switch (kind) {
    case ChaserKind::RobotDog:
      buildDogModel(g);
      break;
    case ChaserKind::Brute:
      buildBruteModel(g);
      break;
    case ChaserKind::GroundDrone:
      buildDroneModel(g);
      break;
  }

  auto& agent = g.addComponent<engine::NavMeshAgent>();
  agent.stoppingDistance = k.stopAt;
  // Half the longer ground side, so the agent's circle covers the length of the body: the dog is
  // 0.7 wide and 1.4 long and gets a radius of 0.7.
  agent.radius = std::max(k.bodySize.x, k.bodySize.z) / 2;
  agent.height = k.bodySize.y;

  auto& anim = g.addComponent<engine::Animator>();
  anim.setController(chaserController());
  auto& audio = g.addComponent<engine::AudioSource>();
  audio.playOnAwake = false;

  auto& health = g.addComponent<Trelmo_EnemyHealth>();
  // The pointer is moved, so data is empty from here on; later code in this function has to reach
  // the record through health.
  health.enemyData = std::move(data);
  health.deathtime = kChaserDeathTime;
  health.anim = &anim;
  health.enemyAudio = &audio;
  health.healthBar = &healthBar(g, k.barHeight);
  GameObject& sparks = effect(b, g, "HitSparks", {1, 0.8f, 0.3f, 1}, 0.3f, 8, 0.15f);
  sparks.transform().setLocalPosition({0, k.bodySize.y * 0.6f, 0});
  health.hitParticles = sparks.getComponent<engine::ParticleSystem>();
  // Shown with the enemy and waiting: the death only plays it.
  GameObject& burst = effect(b, g, "DeathBurst", {0.3f, 0.3f, 0.3f, 1}, 0.8f, 30, 0.4f);
  burst.setActive(true);
  auto* burstPs = burst.getComponent<engine::ParticleSystem>();
  // The burst object is active as soon as the enemy is, so playing on awake would set it off at
  // the spawn.
  burstPs->playOnAwake = false;
  health.deathParticle = burstPs;
  // Relies on box() having run above, since the lookup has to find the body's collider. The field
  // takes a box in spite of its name.
  health.capsuleCollider = g.getComponent<engine::BoxCollider>();

  auto& move = g.addComponent<Trelmo_EnemyMovement>();
  move.enemyHealth = &health;
  move.nav = &agent;
  g.addComponent<Trelmo_Enemy>().me = &g;

  // The attack volume stays out of the aim rays (trigger layer), so shots find the body.
  GameObject& range = b.object("AttackRange", &g, {0, k.bodySize.y / 2, 0});
  range.layer = kLayerTriggers;
  auto& sphere = range.addComponent<engine::SphereCollider>();
  sphere.setRadius(k.reach);
  sphere.setIsTrigger(true);
  auto& attack = range.addComponent<Trelmo_EnemyAttack>();
  attack.enemyHealth = &health;
  attack.EnemyMovement = &move;
  GameObject& flash = effect(b, range, "Strike", {1, 0.4f, 0.1f, 1}, 0.25f, 10, 0.2f);
  flash.setActive(true);
  flash.getComponent<engine::ParticleSystem>()->playOnAwake = false;
  attack.projectile = &flash;
  return g;
}

}  // namespace

// Scales the level 1 record linearly, with n counting the levels above the first. Level 11 gives n
// = 10, so the dog has health 40 * 2.2 = 88, speed 5.5 * 1.5 = 8.25, damage 6 + 20 = 26 and a
// reward of 1 + 5 = 6. Totalweapons keeps its base value, and levels outside 1 to 1000 are
// clamped.
EnemyData chaserData(ChaserKind kind, int level) {
  const EnemyData& base = look(kind).base;
  const float n = static_cast<float>(std::clamp(level, 1, 1000) - 1);
  EnemyData d = base;
  d.health = base.health * (1 + 0.12f * n);
  d.speed = base.speed * (1 + 0.05f * n);
  d.damage = base.damage + 2 * static_cast<int>(n);
  // The factor reaches zero at n = 25 and is negative beyond it, so the floor is what keeps the
  // interval positive. The brute meets it at level 20, where 0.9 * 0.24 = 0.216 becomes 0.25.
  d.attackTime = std::max(0.25f, base.attackTime * (1 - 0.04f * n));
  d.rewardcoins = base.rewardcoins + 0.5f * n;
  return d;
}

// The record stored in out.data is the very one handed to the template, so the caller has to keep
// the returned struct to be able to retune the enemies later.
Chasers chaserTemplates(SceneBuilder& b, GameObject& parent, int level) {
  Chasers out;
  for (int i = 0; i < kChaserKinds; ++i) {
    const auto kind = static_cast<ChaserKind>(i);
    out.data[i] = std::make_shared<EnemyData>(chaserData(kind, level));
    out.templates[i] = &chaser(b, parent, kind, out.data[i]);
  }
  return out;
}

// Writes through the shared pointers instead of replacing them, because the health components hold
// the same records. Each call starts again from the base numbers, so repeating a level or going
// back to a lower one does not pile up. Kinds without a record are skipped.
void rampChasers(const Chasers& chasers, int level) {
  for (int i = 0; i < kChaserKinds; ++i)
    if (chasers.data[i]) *chasers.data[i] = chaserData(static_cast<ChaserKind>(i), level);
}

GameObject& buildDummy(SceneBuilder& b, GameObject& parent, Vec3 position, int health,
                       float deathTime) {
  GameObject& g = b.object("Dummy", &parent, position);
  g.layer = kLayerEnemies;
  box(g, {0.8f, 1.9f, 0.5f}, {0, 0.95f, 0});
  constexpr Color kWood{0.5f, 0.35f, 0.2f, 1}, kStraw{0.85f, 0.75f, 0.4f, 1};
  constexpr Color kRing{0.9f, 0.15f, 0.1f, 1}, kWhite{0.95f, 0.95f, 0.95f, 1};
  part(g, PrimitiveType::Cylinder, kWood, {0.12f, 0.5f, 0.12f}, {0, 0.5f, 0});
  part(g, PrimitiveType::Cylinder, kWood, {0.6f, 0.05f, 0.6f}, {0, 0.05f, 0});
  part(g, PrimitiveType::Capsule, kStraw, {0.6f, 0.45f, 0.4f}, {0, 1.25f, 0});
  part(g, PrimitiveType::Sphere, kStraw, {0.35f, 0.35f, 0.35f}, {0, 1.8f, 0});
  // The three discs get smaller, thicker and a little further forward, so each shows in front of
  // the last. Their z above 0.1 is also how the loop below finds them: another part placed that
  // far forward would be tipped on edge too.
  part(g, PrimitiveType::Cylinder, kRing, {0.4f, 0.02f, 0.4f}, {0, 1.3f, 0.2f});
  part(g, PrimitiveType::Cylinder, kWhite, {0.25f, 0.025f, 0.25f}, {0, 1.3f, 0.21f});
  part(g, PrimitiveType::Cylinder, kRing, {0.1f, 0.03f, 0.1f}, {0, 1.3f, 0.22f});
  // The target rings face forward: the discs stand on edge.
  for (engine::Transform* t : g.transform().children())
    if (t->localPosition().z > 0.1f) t->setLocalEulerAngles({90, 0, 0});

  auto& anim = g.addComponent<engine::Animator>();
  auto c = engine::AnimatorController::create("Dummy");
  c->addTrigger("hit");
  c->addBool("die");
  c->addState("Stand", 1, true);
  c->addState("Hit", 0.3f);
  c->addState("Fallen", 1, true);
  using engine::AnimatorConditionMode;
  // Both standing and being hit can lead to Fallen, and nothing leads out of it, so a fallen dummy
  // stays down whatever hit does afterwards.
  c->addTransition("Stand", "Fallen", {{AnimatorConditionMode::If, "die"}});
  c->addTransition("Hit", "Fallen", {{AnimatorConditionMode::If, "die"}});
  c->addTransition("Stand", "Hit", {{AnimatorConditionMode::If, "hit"}});
  c->addTransition("Hit", "Stand");
  c->defaultState = "Stand";
  anim.setController(c);

  auto& d = g.addComponent<Demo>();
  d.health = health;
  d.deathTime = deathTime;
  d.anim = &anim;
  d.effect = &effect(b, g, "DummyBurst", {0.9f, 0.8f, 0.4f, 1}, 1.f, 40, 0.3f);
  d.effect->transform().setLocalPosition({0, 1.2f, 0});
  return g;
}

}  // namespace content::gameplay
