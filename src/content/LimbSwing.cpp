#include "content/LimbSwing.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

namespace content {
namespace {

// Eases `v` toward `target`; lands on it once close, so a limb at rest is exactly at rest.
void approach(float& v, float target, float k) {
  v += (target - v) * k;
  if (std::fabs(target - v) < 1e-3f) v = target;
}

void turn(const engine::Ref<engine::Transform>& t, float x, float y = 0, float z = 0) {
  if (engine::Transform* limb = t.get()) limb->setLocalEulerAngles({x, y, z});
}

}  // namespace

void LimbSwing::setLimbs(const RobotModel& m) {
  leftLeg = m.leftLeg;
  rightLeg = m.rightLeg;
  leftArm = m.leftArm;
  rightArm = m.rightArm;
}

void LimbSwing::setLimbs(const DinoModel& m) {
  leftLeg = m.leftLeg;
  rightLeg = m.rightLeg;
  leftArm = m.leftArm;
  rightArm = m.rightArm;
  jaw = m.jaw;
  tail = m.tail;
  armSwing = 12;  // the small arms barely move
  legSwing = 28;
  stride = 3.2f;
}

void LimbSwing::readSource() {
  engine::Animator* a = source.get();
  if (!a) return;
  speed = a->getFloat(speedParameter);
  aim = a->getBool(aimParameter);
  if (a->getBool(flyParameter))
    pose = Pose::Fly;
  else if (a->getBool(jumpParameter) || a->getBool(fallParameter))
    pose = Pose::Jump;
  else
    pose = Pose::Ground;
}

void LimbSwing::update() {
  readSource();
  const float dt = engine().time().deltaTime;
  if (dt <= 0) return;
  const float v = std::isfinite(speed) ? std::max(speed, 0.f) : 0.f;
  const float k = std::min(1.f, blendRate * dt);
  const bool grounded = pose == Pose::Ground;
  approach(walk_, grounded && fullSpeed > 0 ? std::min(v / fullSpeed, 1.f) : 0.f, k);
  approach(jump_, pose == Pose::Jump ? 1.f : 0.f, k);
  approach(fly_, pose == Pose::Fly ? 1.f : 0.f, k);
  approach(aim_, aim ? 1.f : 0.f, k);
  snapLeft_ = std::max(0.f, snapLeft_ - dt);
  approach(jaw_, bite || snapLeft_ > 0 ? 1.f : 0.f, std::min(1.f, 2 * blendRate * dt));
  if (stride > 0) phase_ = std::fmod(phase_ + dt * v / stride * 360.f, 360.f);

  const float s = std::sin(phase_ * engine::kDeg2Rad);
  const float legs = legSwing * walk_ * s;
  // Jump: the leading leg tucks up, the other trails; flight: both trail, toes down.
  turn(leftLeg, legs - 35 * jump_ + 18 * fly_);
  turn(rightLeg, -legs - 10 * jump_ + 24 * fly_);
  // Arms swing against the legs, lift for a jump, spread in flight, and the aim pose brings
  // both forward whatever else they were doing.
  const float free = 1 - aim_;
  const float arms = armSwing * walk_ * s;
  turn(leftArm, free * (-arms - 40 * jump_) - 90 * aim_, 0, free * -70 * fly_);
  turn(rightArm, free * (arms - 40 * jump_) - 90 * aim_, 0, free * 70 * fly_);
  for (size_t i = 0; i < tail.size(); ++i) {
    const float lag = std::sin((phase_ - 50.f * static_cast<float>(i + 1)) * engine::kDeg2Rad);
    turn(tail[i], 4 * jump_, tailSwing * walk_ * lag);
  }
  turn(jaw, jawOpen * jaw_);
}

}  // namespace content
