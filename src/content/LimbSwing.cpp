#include "content/LimbSwing.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/DrawRegistry.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

namespace content {
namespace {

// Eases `v` toward `target`; lands on it once close, so a limb at rest is exactly at rest.
void approach(float& v, float target, float k) {
  v += (target - v) * k;
  if (std::fabs(target - v) < 1e-3f) v = target;
}

struct CameraSpot {
  const engine::Engine* engine = nullptr;
  long long frame = -1;
  bool found = false;
  engine::Vec3 position, forward;
};

// Wider than any view the game sets up (sideways, on a wide window), so nothing seen is left out.
constexpr float kViewCos = 0.2588f;  // cos 75°
constexpr float kAlwaysNear = 5;     // metres: this near counts as seen, whichever way it is

}  // namespace

// A limb already at its angles is left alone: setting them again costs the rotation's sines
// and dirties the limb's children.
void LimbSwing::turn(int limb, engine::Transform& t, float x, float y, float z) {
  const unsigned bit = 1u << limb;
  if ((appliedMask_ & bit) && applied_[limb].x == x && applied_[limb].y == y && applied_[limb].z == z)
    return;
  appliedMask_ |= bit;
  applied_[limb] = {x, y, z};
  t.setLocalEulerAngles(applied_[limb]);
}

// The main camera is looked up once a frame for all the swingers.
int LimbSwing::cadence() const {
  static CameraSpot spot;
  const engine::Engine& e = engine();
  if (spot.engine != &e || spot.frame != e.time().frameCount) {
    spot.engine = &e;
    spot.frame = e.time().frameCount;
    const engine::Camera* cam = engine::Camera::main(e);
    spot.found = cam != nullptr;
    if (cam) {
      spot.position = cam->transform().position();
      spot.forward = cam->transform().forward();
    }
  }
  if (!spot.found) return 1;
  const engine::Vec3 to = transform().position() - spot.position;
  const float away = to.length();
  if (away > nearDistance) return 4;
  if (away > kAlwaysNear && engine::dot(to, spot.forward) < kViewCos * away) return 4;
  return away > midDistance ? 2 : 1;
}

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
  using Type = engine::AnimatorParameterType;
  const auto& ps = a->parameters();
  if (a->controller().get() != sourceController_ || ps.size() != sourceParameters_) {
    sourceController_ = a->controller().get();
    sourceParameters_ = ps.size();
    const std::string* names[5] = {&speedParameter, &jumpParameter, &fallParameter, &flyParameter,
                                   &aimParameter};
    for (int k = 0; k < 5; ++k) {
      const Type want = k == 0 ? Type::Float : Type::Bool;
      sourceAt_[k] = -1;
      if (names[k]->empty()) continue;  // not read from this animator
      for (size_t i = 0; i < ps.size(); ++i)
        if (ps[i].type == want && ps[i].name == *names[k]) {
          sourceAt_[k] = static_cast<int>(i);
          break;
        }
      // A missing one is told once, by the animator itself.
      if (sourceAt_[k] >= 0) continue;
      if (k == 0)
        a->getFloat(*names[k]);
      else
        a->getBool(*names[k]);
    }
  }
  auto on = [&](int k) { return sourceAt_[k] >= 0 && ps[sourceAt_[k]].boolValue; };
  speed = sourceAt_[0] >= 0 ? ps[sourceAt_[0]].floatValue : 0.f;
  aim = on(4);
  if (on(3))
    pose = Pose::Fly;
  else if (on(1) || on(2))
    pose = Pose::Jump;
  else
    pose = Pose::Ground;
}

// Most calls only count the frame: the look for a renderer and the move are out of line, so
// they do not pay for their frame setup.
void LimbSwing::update() {
  const float frameDt = engine().time().deltaTime;
  if (frameDt <= 0) return;
  pending_ += frameDt;
  if (++skipped_ < every_) return;
  skipped_ = 0;
  moveIfDrawn();
}

void LimbSwing::moveIfDrawn() {
  if (onlyWhileDrawn && !engine::DrawRegistry::drawnIn(engine())) {
    pending_ = 0;  // back in view, it blends on from the pose it held
    skipped_ = 1 - kCadenceFrames;  // and asks again some frames on
    return;
  }
  move();
}

void LimbSwing::move() {
  // Where the camera is changes the cadence slowly: asked again every eighth frame or so.
  if ((sinceCadence_ += every_) >= kCadenceFrames) {
    sinceCadence_ = 0;
    every_ = cadence();
  }
  const float dt = pending_;
  pending_ = 0;
  readSource();
  const float v = std::isfinite(speed) ? std::max(speed, 0.f) : 0.f;
  const float k = std::min(1.f, blendRate * dt);
  const bool grounded = pose == Pose::Ground;
  approach(walk_, grounded && fullSpeed > 0 ? std::min(v / fullSpeed, 1.f) : 0.f, k);
  approach(jump_, pose == Pose::Jump ? 1.f : 0.f, k);
  approach(fly_, pose == Pose::Fly ? 1.f : 0.f, k);
  approach(aim_, aim ? 1.f : 0.f, k);
  snapLeft_ = std::max(0.f, snapLeft_ - dt);
  approach(jaw_, bite || snapLeft_ > 0 ? 1.f : 0.f, std::min(1.f, 2 * blendRate * dt));
  if (stride > 0) {
    // Short of a whole cycle the remainder is the sum itself: the call is left out.
    const float p = phase_ + dt * v / stride * 360.f;
    phase_ = std::fabs(p) < 360.f ? p : std::fmod(p, 360.f);
  }

  // Most swingers have no tail or jaw, and a limb that is not there costs nothing: not even
  // the sine of its sway.
  engine::Transform* const lLeg = leftLeg.get();
  engine::Transform* const rLeg = rightLeg.get();
  engine::Transform* const lArm = leftArm.get();
  engine::Transform* const rArm = rightArm.get();
  // Standing still, or with the same pose as at the last move, the legs and arms would get the
  // angles they have: what the angles are made of is compared instead of working them out.
  const unsigned present = (lLeg ? 1u : 0u) | (rLeg ? 2u : 0u) | (lArm ? 4u : 0u) | (rArm ? 8u : 0u);
  const bool sameLimbs = present == limbsMade_.present && phase_ == limbsMade_.phase &&
                         walk_ == limbsMade_.walk && jump_ == limbsMade_.jump &&
                         fly_ == limbsMade_.fly && aim_ == limbsMade_.aim &&
                         legSwing == limbsMade_.legSwing && armSwing == limbsMade_.armSwing;
  if (present && !sameLimbs) {
    limbsMade_ = {present, phase_, walk_, jump_, fly_, aim_, legSwing, armSwing};
    const float s = std::sin(phase_ * engine::kDeg2Rad);
    const float legs = legSwing * walk_ * s;
    // Jump: the leading leg tucks up, the other trails; flight: both trail, toes down.
    if (lLeg) turn(0, *lLeg, legs - 35 * jump_ + 18 * fly_);
    if (rLeg) turn(1, *rLeg, -legs - 10 * jump_ + 24 * fly_);
    // Arms swing against the legs, lift for a jump, spread in flight, and the aim pose brings
    // both forward whatever else they were doing.
    const float free = 1 - aim_;
    const float arms = armSwing * walk_ * s;
    if (lArm) turn(2, *lArm, free * (-arms - 40 * jump_) - 90 * aim_, 0, free * -70 * fly_);
    if (rArm) turn(3, *rArm, free * (arms - 40 * jump_) - 90 * aim_, 0, free * 70 * fly_);
  }
  for (size_t i = 0; i < tail.size(); ++i) {
    engine::Transform* const t = tail[i].get();
    if (!t) continue;
    const float lag = std::sin((phase_ - 50.f * static_cast<float>(i + 1)) * engine::kDeg2Rad);
    turn(4 + static_cast<int>(i), *t, 4 * jump_, tailSwing * walk_ * lag);
  }
  if (engine::Transform* const j = jaw.get()) turn(7, *j, jawOpen * jaw_);
}

}  // namespace content
