#include "kits/SoldierGun.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/RecycledHeap.h"
#include "platform/physics/Physics.h"

namespace engine {

namespace {
float headingOf(Vec3 d) {
  return std::atan2(d.x, d.z) * kRad2Deg;
}
float wrap(float a) {
  return repeatDeg(a + 180.f) - 180.f;
}
// Faster than this between two steps is a jump (a form change, a respawn), not running.
constexpr float kTeleportSpeed = 80;
// Seconds over which the tracked velocity settles.
constexpr float kTrackingLag = 0.15f;
struct GunSlot {
  SoldierGun* gun = nullptr;
  uint32_t generation = 0;
};
std::vector<GunSlot>& gunSlots() {
  static std::vector<GunSlot> slots;
  return slots;
}
std::vector<int>& freeGunSlots() {
  static std::vector<int> free;
  return free;
}
// Every soldier looks at the same target, and it stays put between the looks of one step: a
// point on it is worked out once for all of them while it has not moved.
struct PointOn {
  LooseRef<const Transform> on;
  uint32_t version = 0;
  Vec3 local{}, world{};
};
PointOn g_point;
// Out of line, so the look below stays small enough to sit inside each caller.
[[gnu::noinline]] Vec3 pointOnAfresh(const Transform& t, uint32_t version, Vec3 local) {
  g_point = {&t, version, local, t.transformPoint(local)};
  return g_point.world;
}
[[gnu::always_inline]] inline Vec3 pointOn(const Transform& t, Vec3 local) {
  const uint32_t v = t.worldVersion();
  if (g_point.version == v && g_point.on.get() == &t && sameBits(g_point.local, local))
    return g_point.world;
  return pointOnAfresh(t, v, local);
}
}  // namespace

SoldierGun::~SoldierGun() {
  if (relay_.slot < 0) return;
  GunSlot& s = gunSlots()[relay_.slot];
  s.gun = nullptr;
  ++s.generation;
  freeGunSlots().push_back(relay_.slot);
}

void SoldierGun::takeRelay() {
  if (relay_.slot >= 0) return;
  std::vector<GunSlot>& slots = gunSlots();
  std::vector<int>& free = freeGunSlots();
  if (free.empty()) {
    // Room for a big fight's guns: a wave of spawns past the last peak does not move the table.
    engine::recycled::keepRoom(slots, 64);
    relay_.slot = static_cast<int>(slots.size());
    slots.push_back({});
    engine::recycled::keepRoom(free, slots.capacity());
  } else {
    relay_.slot = free.back();
    free.pop_back();
  }
  slots[relay_.slot].gun = this;
  relay_.generation = slots[relay_.slot].generation;
}

void SoldierGun::relayHit(int slot, uint32_t generation, float damage) {
  const std::vector<GunSlot>& slots = gunSlots();
  if (slot < 0 || slot >= static_cast<int>(slots.size())) return;
  const GunSlot& s = slots[slot];
  if (s.gun && s.generation == generation && s.gun->onTargetHit) s.gun->onTargetHit(damage);
}

void SoldierGun::awake() {
  if (!health) health = gameObject().getComponent<SoldierHealth>();
  takeRelay();
}

Vec3 SoldierGun::eye() const {
  return transform().transformPoint(eyeOffset);
}

Vec3 SoldierGun::aimPoint() const {
  return pointOn(*target, targetOffset);
}

float SoldierGun::cosHalfView() const {
  const float half = viewAngle / 2;
  if (!sameBits(half, cosHalfFor_)) {
    cosHalfFor_ = half;
    cosHalf_ = std::cos(half * kDeg2Rad);
  }
  return cosHalf_;
}

bool SoldierGun::clearLine(Vec3 from, Vec3 to) const {
  Vec3 d = to - from;
  const float dist = d.length();
  if (dist < 1e-4f) return true;
  RaycastHit hit;
  if (!Physics::raycast(from, d / dist, hit, dist + 0.5f, sightMask)) return true;
  // The first thing on the line may be the target, part of it, or the body it rides on (a
  // marker on whichever form the player is in).
  if (const Transform* t = target.get()) {
    for (const Transform* h = hit.transform(); h; h = h->parent())
      if (h == t) return true;
    for (const Transform* a = t->parent(); a; a = a->parent())
      if (a == hit.transform()) return true;
  }
  return hit.distance >= dist;
}

bool SoldierGun::inView(Vec3& from, Vec3& at) const {
  const Transform* t = target.get();
  if (!t || !t->gameObject().activeInHierarchy()) return false;
  from = eye();
  at = pointOn(*t, targetOffset);
  const Vec3 d = at - from;
  const float dist = d.length();
  if (dist > range || dist < 1e-4f) return false;
  const Vec3 flat{d.x, 0, d.z};
  if (flat.sqrLength() <= 1e-8f) return true;
  // Inside the cone by the cosine of the angle off its heading: asked every step by every
  // soldier, so no arc tangents.
  const float half = viewAngle / 2;
  if (!(half >= 0)) return false;
  if (half >= 180) return true;
  const Vec3 facing = transform().forward();
  Vec3 face{facing.x, 0, facing.z};
  if (face.sqrLength() <= 0) face = {0, 0, 1};  // facing straight up or down: heading 0
  const float c = dot(flat, face) / std::sqrt(flat.sqrLength() * face.sqrLength());
  return c >= cosHalfView();
}

bool SoldierGun::seesTarget() const {
  Vec3 from, at;
  return inView(from, at) && clearLine(from, at);
}

bool SoldierGun::seesTargetThisStep() const {
  // The senses and the gun ask in the same step: the second gets the first's answer.
  const long long step = engine().time().fixedStepCount;
  if (answerStep_ == step) return answer_;
  answerStep_ = step;
  answer_ = false;
  Vec3 from, at;
  if (!inView(from, at)) return false;
  // The ray is the dear part: soldiers cast it on different steps, so a squad's rays spread.
  const long long every = std::max(sightSteps, 1);
  if (lineStep_ < 0 || step - lineStep_ >= every ||
      (step != lineStep_ && (step + instanceId()) % every == 0)) {
    lineStep_ = step;
    line_ = clearLine(from, at);
  }
  answer_ = line_;
  return answer_;
}

float SoldierGun::Headings::of(Vec3 line) {
  if (!lineKnown_ || !sameBits(line, line_)) {
    lineKnown_ = true;
    line_ = line;
    lineHeading_ = headingOf(line);
  }
  return lineHeading_;
}

float SoldierGun::Headings::of(Quat rotation) {
  if (!rotationKnown_ || !sameBits(rotation, rotation_)) {
    rotationKnown_ = true;
    rotation_ = rotation;
    rotationHeading_ = rotation.eulerAngles().y;
  }
  return rotationHeading_;
}

float SoldierGun::spreadAt(float distance, float targetSpeed) const {
  const float s = spread + spreadPerMetre * std::max(0.f, distance - steadyRange) +
                  spreadPerSpeed * std::max(0.f, targetSpeed);
  return std::min(s, std::max(spread, maxSpread));
}

float SoldierGun::blend(float dt) {
  // The step is fixed: one exp for the run, not one a step.
  if (!sameBits(dt, blendDt_)) {
    blendDt_ = dt;
    blend_ = 1 - std::exp(-dt / kTrackingLag);
  }
  return blend_;
}

void SoldierGun::trackTarget(float dt) {
  const Transform* t = target.get();
  if (!t || dt <= 0) {
    tracked_ = nullptr;
    targetVelocity_ = {};
    return;
  }
  const Vec3 at = t->position();
  if (t != tracked_) {
    tracked_ = t;
    targetVelocity_ = {};
  } else {
    const Vec3 v = (at - lastTargetAt_) / dt;
    if (v.sqrLength() > kTeleportSpeed * kTeleportSpeed)
      targetVelocity_ = {};
    else
      targetVelocity_ = lerp(targetVelocity_, v, blend(dt));
  }
  lastTargetAt_ = at;
}

void SoldierGun::fixedUpdate() {
  const float dt = engine().time().deltaTime;
  cooldown_ = std::max(0.f, cooldown_ - dt);
  const SoldierHealth* h = health.get();
  const bool dead = h && h->isDead();
  if (!dead) trackTarget(dt);
  if (dead || holdFire) {
    sawTarget_ = false;
    burstShots_ = 0;
    return;
  }
  const bool sees = seesTargetThisStep();
  if (!sees) {
    sawTarget_ = false;
    burstShots_ = 0;
    return;
  }
  if (!sawTarget_) cooldown_ = std::max(cooldown_, firstShotDelay);
  sawTarget_ = true;
  Vec3 d = aimPoint() - transform().position();
  const float want = heading_.of({d.x, 0, d.z});
  const float now = heading_.of(transform().rotation());
  const float off = wrap(want - now);
  const float step = std::clamp(off, -turnSpeed * dt, turnSpeed * dt);
  if (step != 0) transform().setEulerAngles({0, now + step, 0});
  if (std::abs(off - step) > aimTolerance || cooldown_ > 0) return;
  fire();
  if (++burstShots_ >= std::max(1, burstCount)) {
    burstShots_ = 0;
    ++burstsFired;
    cooldown_ = fireInterval;
  } else {
    cooldown_ = burstInterval;
  }
}

void SoldierGun::fire() {
  if (!requestBullet) return;
  GameObject* b = requestBullet();
  if (!b) return;
  SoldierBullet* bullet = b->getComponent<SoldierBullet>();
  if (!bullet) {
    b->setActive(false);
    return;
  }
  const Vec3 from = eye();
  const Vec3 line = aimPoint() - from;
  Vec3 dir = line.normalized();
  const float s = spreadAt(line.length(), targetVelocity_.length());
  Random& rng = engine().random();
  const float yaw = rng.range(-s, s);
  const float pitch = rng.range(-s, s);
  Vec3 right = cross(Vec3::up(), dir);
  if (right.sqrLength() < 1e-8f) right = Vec3::right();
  right = right.normalized();
  const Vec3 up = cross(dir, right);
  dir = (dir + right * std::tan(yaw * kDeg2Rad) + up * std::tan(pitch * kDeg2Rad)).normalized();
  lastShot_ = dir;
  bullet->tag = bulletTag;
  bullet->damage = damage;
  bullet->hitMask = bulletMask;
  takeRelay();
  const int slot = relay_.slot;
  const uint32_t generation = relay_.generation;
  bullet->onHit = [slot, generation](float d) { relayHit(slot, generation, d); };
  bullet->launch(from, dir, bulletSpeed, range * 1.5f);
  if (onFire) onFire(from, dir);
  ++shotsFired;
}

}  // namespace engine
