/*
 * Turns stick input into capsule motion in two beats that meet in rt_. Each frame, update() makes
 * a camera-relative move from the axes and shows the animator the last step's results. Each fixed
 * step, fixedUpdate() finds the ground afresh if needed, advances the aim pose, then flies, walks
 * or falls through CharacterMotor and stores position, facing and motion. jump() only leaves a
 * request for the next fixed step, while setFlying() acts at once.
 */
#include "kits/ThirdPersonController.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"

namespace engine {

namespace {
// The first step after a start, a teleport out of flight or an enable looks this far down for
// ground to stand on without calling it a landing.
constexpr float kSettleReach = 0.1f;
constexpr float kMinMove = 0.05f;  // stick travel below this is no move

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}
}  // namespace

CharacterMotor& ThirdPersonController::motor() {
  CharacterMotor& m = rt_.motor;
  m.radius = radius;
  m.height = height;
  m.stepHeight = stepHeight;
  m.skin = skinWidth;
  m.minGroundNormalY = minGroundNormalY;
  m.layerMask = collisionMask;
  m.self = &transform();
  return m;
}

bool& ThirdPersonController::aimRef() {
  return flags.owner && flags.aim ? *flags.aim : rt_.ownAim;
}
bool& ThirdPersonController::flyRef() {
  return flags.owner && flags.fly ? *flags.fly : rt_.ownFly;
}
bool ThirdPersonController::dinoFlag() const {
  return flags.owner && flags.dino && *flags.dino;
}
bool ThirdPersonController::weaponAimFlag() const {
  return flags.owner && flags.weaponAim && *flags.weaponAim;
}
bool ThirdPersonController::isFlying() const {
  return flags.owner && flags.fly ? *flags.fly : rt_.ownFly;
}

// Leaves two marks: jumpRequested for a jump from the ground, dropped by the next fixed step, and
// jumpFrame for lift in flight.
void ThirdPersonController::jump() {
  rt_.jumpRequested = true;
  rt_.jumpFrame = engine().time().frameCount;
}

void ThirdPersonController::toggleFly() {
  setFlying(!isFlying());
}

void ThirdPersonController::setFlying(bool on) {
  if (on == isFlying() || (on && !canFly)) return;
  bool& aim = aimRef();
  if (on) {
    // Must come before the save below: the jump has set aim to false, and saving that would lose
    // the stance. Aiming, jumping, then flying thus gives true back when flight ends.
    if (rt_.jumping) {  // the jump is over; give back the stance it took
      rt_.jumping = false;
      aim = rt_.aimBeforeJump;
    }
    rt_.aimBeforeFly = aim;
    aim = false;
    flyRef() = true;
    rt_.grounded = false;
  } else {
    flyRef() = false;
    aim = rt_.aimBeforeFly;
    rt_.settled = false;  // switched off standing on ground: no landing to report
  }
  rt_.velocity.y = 0;
  onFlyChanged.invoke(on);
}

void ThirdPersonController::onEnable() {
  rt_.velocity = {};
  rt_.grounded = false;
  rt_.jumping = false;
  rt_.settled = false;
  rt_.jumpRequested = false;
}

bool ThirdPersonController::callMethod(std::string_view name) {
  return dispatch(
      this, name,
      {{"jump", &ThirdPersonController::jump}, {"toggleFly", &ThirdPersonController::toggleFly}});
}

void ThirdPersonController::update() {
  const Input& in = engine().input();
  Vec3 forward{0, 0, 1};
  if (cameraTransform) {
    Vec3 f = flat(cameraTransform->forward());
    // Looking straight down, the camera's up is where it faces.
    if (f.sqrLength() < 1e-6f) f = flat(cameraTransform->up());
    if (f.sqrLength() > 1e-6f) forward = f.normalized();
  }
  const Vec3 right{forward.z, 0, -forward.x};
  rt_.cameraForward = forward;
  const float h = horizontalAxis.empty() ? 0.f : in.getAxis(horizontalAxis);
  const float v = verticalAxis.empty() ? 0.f : in.getAxis(verticalAxis);
  Vec3 move = forward * v + right * h;
  if (!move.isFinite()) move = {};
  // Only shortens: both axes at 1 would make 1.41, while half a tilt must stay half to walk
  // slowly.
  if (move.sqrLength() > 1) move = move.normalized();
  rt_.moveInput = move;
  setAnimator();
}

// In flight the weapon's flag decides, as setFlying() has cleared the aim stance. With 0.25 s and
// a 0.02 s step the weight gains 0.08 a step, so from 0 the pose is full on the 13th; isShoot is
// then set every step, and nothing here clears it.
void ThirdPersonController::updateAim(float dt) {
  const bool want = isFlying() ? weaponAimFlag() : aimRef();
  rt_.aimPose = want;
  const float target = want ? 1.f : 0.f;
  if (aimTransitionTime <= 0)
    rt_.aimWeight = target;
  else
    rt_.aimWeight = std::clamp(
        rt_.aimWeight + std::copysign(dt / aimTransitionTime, target - rt_.aimWeight), 0.f, 1.f);
  if (std::fabs(rt_.aimWeight - target) < 1e-4f) rt_.aimWeight = target;
  if (want && rt_.aimWeight >= 1) {
    if (flags.owner && flags.isShoot)
      *flags.isShoot = true;
    else
      rt_.ownIsShoot = true;
  }
}

// onLanded goes first, and a listener that starts flight there clears `jumping`, so the jump's own
// part is then skipped.
void ThirdPersonController::land(float impactSpeed) {
  onLanded.invoke(impactSpeed);
  if (!rt_.jumping) return;
  rt_.jumping = false;
  // On foot the robot comes down in its aim stance; the dinosaur gets back what it had.
  aimRef() = dinoFlag() ? rt_.aimBeforeJump : true;
  if (GameObject* fx = jumpLandEffect.get()) {
    fx->transform().setPosition(transform().position());
    fx->setActive(false);
    fx->setActive(true);
  }
  onJumpLanded.invoke();
}

// Without a direction it keeps its heading. At 720 degrees a second and 0.02 s steps it turns up
// to 14.4 degrees a step; a turnSpeed of 0 or less snaps.
void ThirdPersonController::face(float dt) {
  Vec3 want;
  if (rt_.aimPose && !dinoFlag())
    want = rt_.cameraForward;
  else if (rt_.moveInput.length() > kMinMove)
    want = rt_.moveInput.normalized();
  if (want.sqrLength() < 1e-6f) return;
  Transform& t = transform();
  const Quat target = Quat::lookRotation(want);
  t.setRotation(turnSpeed > 0 ? Quat::rotateTowards(t.rotation(), target, turnSpeed * dt) : target);
}

void ThirdPersonController::fixedUpdate() {
  const float dt = time::fixedDeltaTime();
  const CharacterMotor& m = motor();
  Transform& t = transform();
  Vec3 feet = t.position();
  if (!feet.isFinite()) return;
  const Vec3 up = Vec3::up();
  const float g = std::fabs(Physics::gravity().y) * gravityScale;
  const bool flying = isFlying();

  // Moved by someone else (a transformation puts the body where the vehicle stood): find the
  // ground afresh.
  if (feet != rt_.lastFeet) rt_.settled = false;
  if (!rt_.settled) {
    rt_.settled = true;
    float d;
    Vec3 n;
    // From a step up: placed exactly on (or a little into) the floor, a cast from the feet
    // would start touching it and miss it.
    const Vec3 from = feet + up * stepHeight;
    // With the defaults the cast covers 0.35 + 0.1 = 0.45 m. A hit at d = 0.4 is floor 0.05 below
    // the feet, and the body is set down on it without land(), so no event fires.
    if (!flying && m.probeGround(from, stepHeight + kSettleReach, d, n) &&
        n.y >= minGroundNormalY) {
      feet = from - up * d;
      rt_.grounded = true;
      rt_.jumping = false;
      rt_.velocity.y = 0;
    }
  }

  updateAim(dt);

  // The speed wanted from the stick.
  const float tilt = std::min(rt_.moveInput.length(), 1.f);
  float speed;
  if (flying) {
    speed = flySpeed * tilt;
  } else {
    // Below the threshold speed grows in proportion: tilt 0.3 of 0.75 gives 2.5 * 0.4 = 1 m/s. At
    // the threshold it goes from walkSpeed straight to runSpeed.
    speed = tilt >= runThreshold ? runSpeed : walkSpeed * tilt / std::max(runThreshold, 1e-3f);
    if (rt_.aimPose) speed = std::min(speed, aimSpeed);
  }
  const Vec3 wish = tilt > kMinMove ? rt_.moveInput.normalized() * speed : Vec3{};
  const bool onGround = rt_.grounded && !flying;
  const float accel = (onGround || flying) ? acceleration : airAcceleration;
  Vec3 horizontal = moveTowards(flat(rt_.velocity), wish, accel * dt);

  if (flying) {
    const Input& in = engine().input();
    float lift = flyAxis.empty() ? 0.f : in.getAxis(flyAxis);
    if (in.getKey(ascendKey)) lift += 1;
    if (in.getKey(descendKey)) lift -= 1;
    if (rt_.jumpFrame >= engine().time().frameCount - 1) lift += 1;
    if (!std::isfinite(lift)) lift = 0;
    lift = std::clamp(lift, -1.f, 1.f);
    const Vec3 want = horizontal + up * (lift * flyVerticalSpeed);
    const CharacterMotor::MoveResult r = m.fly(feet, want * dt);
    // Taken from the distance really covered, so speed lost against a wall is gone in the next
    // step too.
    rt_.velocity = (r.feet - feet) / dt;
    feet = r.feet;
    rt_.grounded = false;
  } else {
    if (rt_.grounded && rt_.jumpRequested && jumpHeight > 0) {
      // The launch speed whose fixed steps peak at jumpHeight.
      rt_.velocity.y = g * dt / 2 + std::sqrt(g * g * dt * dt / 4 + 2 * g * jumpHeight);
      rt_.jumping = true;
      // Sends this same step into the airborne branch, which takes g * dt off before moving; the
      // launch speed allows for that. With g 19.62, a 0.02 s step and 1.6 m it is about 8.12 m/s,
      // and 7.73 on the first move.
      rt_.grounded = false;
      bool& aim = aimRef();
      rt_.aimBeforeJump = aim;
      aim = false;
    }
    if (rt_.grounded) {
      const CharacterMotor::MoveResult r = m.walk(feet, horizontal * dt);
      rt_.velocity = flat(r.feet - feet) / dt;
      feet = r.feet;
      if (!r.grounded) rt_.grounded = false;  // walked off an edge: fall from rest
    } else {
      float vy = std::max(rt_.velocity.y - g * dt, -maxFallSpeed);
      const CharacterMotor::MoveResult r = m.fly(feet, (horizontal + up * vy) * dt);
      const Vec3 moved = r.feet - feet;
      feet = r.feet;
      if (r.hitCeiling && vy > 0) vy = 0;
      // Touching ground while still rising is no landing, or a jump could end on its first steps.
      bool landed = r.hitGround && vy <= 0;
      if (!landed && vy <= 0) {
        float d;
        Vec3 n;
        if (m.probeGround(feet, skinWidth, d, n) && n.y >= minGroundNormalY) {
          feet -= up * d;
          landed = true;
        }
      }
      rt_.velocity = flat(moved) / dt + up * vy;
      if (landed) {
        rt_.grounded = true;
        rt_.velocity.y = 0;
        // land() calls listeners and places the effect at the transform, so the body must already
        // stand at its new spot.
        t.setPosition(feet);
        land(-vy);
      }
    }
  }
  // Dropped even when unused: a press in mid-air does not wait for the landing.
  rt_.jumpRequested = false;
  t.setPosition(feet);
  rt_.lastFeet = feet;
  face(dt);

  // Motion follows the speed achieved, not the stick: with the defaults Run starts above 4.25 m/s.
  // Flight is asked again, as a landing listener may have switched it.
  const float hs = flat(rt_.velocity).length();
  if (isFlying())
    rt_.motion = Motion::Fly;
  else if (!rt_.grounded)
    rt_.motion = rt_.jumping && rt_.velocity.y > 0 ? Motion::Jump : Motion::Fall;
  else if (hs > (walkSpeed + runSpeed) * 0.5f)
    rt_.motion = Motion::Run;
  else if (hs > 0.1f)
    rt_.motion = Motion::Walk;
  else
    rt_.motion = Motion::Idle;
}

void ThirdPersonController::setAnimator() {
  // Every frame: swapping the controller (robot to dinosaur) resets the parameters.
  Animator* a = animator.get();
  if (!a) return;
  auto slot = [&](int i, const std::string& name) -> Animator::ParamRef& {
    Runtime::ParamSlot& s = rt_.params[i];
    // The reference views s.name, so the name must be stored before it is made.
    if (s.name != name) {
      s.name = name;
      s.ref = Animator::ParamRef(
          s.name, i == 0 ? AnimatorParameterType::Float : AnimatorParameterType::Bool);
    }
    return s.ref;
  };
  if (!speedParameter.empty()) a->setFloat(slot(0, speedParameter), flat(rt_.velocity).length());
  // Must stand in the order of Motion: the index is compared with its value, and slot 0 is taken
  // by the speed.
  const std::string* names[] = {&idleParameter, &walkParameter, &runParameter,
                                &jumpParameter, &fallParameter, &flyParameter};
  for (int i = 0; i < 6; ++i)
    if (!names[i]->empty()) a->setBool(slot(i + 1, *names[i]), static_cast<int>(rt_.motion) == i);
  if (!aimParameter.empty()) a->setBool(slot(7, aimParameter), rt_.aimPose);
}

}  // namespace engine
