#include "kits/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "kits/VehicleInputs.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastVehicle.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {
float finiteOr0(float x) {
  return std::isfinite(x) ? x : 0.f;
}
}  // namespace

void VehicleController::setInputs(Component& owner, VehicleInputs& inputs) {
  inputsOwner_ = &owner;
  inputs_ = &inputs;
}

const VehicleInputs* VehicleController::inputs() const {
  return inputsOwner_ ? inputs_ : nullptr;
}

void VehicleController::showOnlyCamera(int index) {
  for (int i = 0; i < static_cast<int>(cameras.size()); ++i)
    if (GameObject* cam = cameras[i].camera.get()) cam->setActive(i == index);
}

void VehicleController::Enter() {
  playerInside = true;
  engineOn = true;
  setEnabled(true);
  showOnlyCamera(currentCamera);
}

void VehicleController::ExitThePlayerVehicle() {
  playerInside = false;
  showOnlyCamera(-1);
  handBrake = true;
  applyControls(0);
}

void VehicleController::Exit() {
  ExitThePlayerVehicle();
  gameObject().setActive(false);
  setEnabled(false);
  onExited.invoke(*this);
}

void VehicleController::MobileCameraSwitch() {
  const VehicleInputs* in = inputs();
  if (!playerInside || (in && !in->vehicleKeys().switchingCamerasOn) || cameras.empty()) return;
  currentCamera = (currentCamera + 1) % static_cast<int>(cameras.size());
  showOnlyCamera(currentCamera);
}

bool VehicleController::driving() const {
  return playerInside && !disabled && isActiveAndEnabled() && inputs();
}

void VehicleController::update() {
  const VehicleInputs* in = inputs();
  if (!driving()) {
    handBrakeHeld_ = false;
    return;
  }
  const VehicleInputs::Keys keys = in->vehicleKeys();
  const Input& input = engine().input();
  if (keys.startTheVehicleOn && input.getKeyDown(keys.startTheVehicle)) engineOn = !engineOn;
  if (keys.switchingCamerasOn && input.getKeyDown(keys.switchingCameras)) MobileCameraSwitch();
  handBrakeHeld_ = keys.handBrakeOn && input.getKey(keys.handBrake);
}

void VehicleController::fixedUpdate() {
  applyControls(Time::kFixedDeltaTime);
}

void VehicleController::applyControls(float dt) {
  auto* v = gameObject().getComponent<RaycastVehicle>();
  if (!v) return;
  const float kmh = v->speedKmh();
  float engineForce = 0, brake = 0, steerTarget = 0;
  if (driving()) {
    const VehicleInputs* in = inputs();
    const float throttle = std::clamp(finiteOr0(in->vertical()), -1.f, 1.f);
    const float turn = std::clamp(finiteOr0(in->horizontal()), -1.f, 1.f);
    handBrake = handBrakeHeld_;
    // Held back while rolling forward brakes; only near standstill does it reverse (and the
    // other way round for throttle while rolling back).
    if (throttle > 0) {
      if (kmh < -2)
        brake = throttle * brakeForce;
      else if (engineOn && kmh < maxSpeedKmh)
        engineForce = throttle * maxEngineForce;
    } else if (throttle < 0) {
      if (kmh > 2)
        brake = -throttle * brakeForce;
      else if (engineOn && kmh > -maxReverseKmh)
        engineForce = throttle * reverseForce;
    } else {
      brake = idleBrakeForce;
    }
    const float t = clamp01(std::fabs(kmh) / std::max(1.f, maxSpeedKmh));
    steerTarget = turn * (maxSteerDegrees + (highSpeedSteerDegrees - maxSteerDegrees) * t);
  } else {
    handBrake = true;
    brake = idleBrakeForce;
  }
  if (dt > 0) {
    const float stepMax = steerSpeed * dt;
    steer_ += std::clamp(steerTarget - steer_, -stepMax, stepMax);
  } else {
    steer_ = steerTarget;
  }
  v->setEngineForce(engineForce);
  v->setBrake(brake);
  v->setHandBrake(handBrake ? handBrakeForce : 0.f);
  v->setSteering(steer_);
  if (dt > 0)
    if (auto* rb = gameObject().getComponent<Rigidbody>(); rb && !rb->isKinematic()) {
      helperForces(*v, *rb, dt);
      rightIfOverturned(*v, *rb, dt);
      catchIfFallen(*v, *rb);
    }
}

void VehicleController::catchIfFallen(RaycastVehicle& v, Rigidbody& rb) {
  Transform& t = transform();
  const Vec3 at = t.position();
  // All wheels down for a while; the wheels' reading is from the last step, so a vehicle that
  // was just put somewhere else starts counting again.
  const bool jumped = distance(at, lastAt_) > 2;
  lastAt_ = at;
  clearSteps_ =
      !jumped && v.groundedWheels() == v.wheelCount() && t.up().y > 0.8f ? clearSteps_ + 1 : 0;
  if (clearSteps_ >= 10) {
    haveClear_ = true;
    clearPosition_ = at;
  }
  if (v.groundedWheels() > 0 && at.y > fallLimit * 0.1f && t.up().y > 0.5f) {
    haveSafe_ = true;
    safePosition_ = at;
    const Vec3 f = t.forward();
    safeYaw_ = std::atan2(f.x, f.z) * 180.f / 3.14159265f;
    return;
  }
  if (at.y >= fallLimit || !haveSafe_) return;
  t.setPosition(safePosition_ + Vec3{0, 1.5f, 0});
  t.setRotation(Quat::euler(0, safeYaw_, 0));
  rb.setVelocity({});
  rb.setAngularVelocity({});
}

void VehicleController::rightIfOverturned(RaycastVehicle& v, Rigidbody& rb, float dt) {
  constexpr float kTippedUp = 0.35f;  // the roof's up below this: on its side or roof
  constexpr float kStill = 1.5f;      // metres a second: it is not rolling on its own any more
  Transform& t = transform();
  // Hung up with a wheel in the air (on a kerb's edge, a ramp's lip) while the driver tries to
  // go: as stranded as on its roof.
  const VehicleInputs* in = driving() ? inputs() : nullptr;
  const bool trying = in && std::fabs(finiteOr0(in->vertical())) > 0.1f;
  // Or held fast with every wheel down (wedged on something low, a wheel sunk into a body) while
  // its engine runs and the driver presses on.
  const bool stalled = trying && std::fabs(v.speed()) < 0.3f;
  const bool hungUp = stalled && (v.groundedWheels() < v.wheelCount() || engineOn);
  if (rightAfterSeconds < 0 || (t.up().y > kTippedUp && !hungUp) ||
      rb.velocity().length() > kStill) {
    overturned_ = 0;
    return;
  }
  overturned_ += dt;
  if (overturned_ < rightAfterSeconds) return;
  overturned_ = 0;
  Vec3 fwd = t.forward();
  // Hung up, it goes back to where it last had all its wheels down, if that is near; else a
  // length ahead: dropped where it was, it would sit on whatever holds it up again.
  Vec3 to = t.position();
  if (hungUp && t.up().y > kTippedUp) {
    Vec3 ahead{fwd.x, 0, fwd.z};
    if (haveClear_ && distance(clearPosition_, to) < 30)
      to = clearPosition_;
    else if (ahead.sqrLength() > 1e-6f)
      to += ahead.normalized() * 3.5f;
  }
  fwd.y = 0;
  if (fwd.sqrLength() < 1e-6f) fwd = t.up().y < 0 ? -t.up() : t.up();  // nose straight down/up
  fwd.y = 0;
  const float yaw = fwd.sqrLength() > 1e-6f ? std::atan2(fwd.x, fwd.z) * 180.f / 3.14159265f : 0.f;
  t.setPosition(to + Vec3{0, 1.2f, 0});
  t.setRotation(Quat::euler(0, yaw, 0));
  rb.setVelocity({});
  rb.setAngularVelocity({});
}

void VehicleController::helperForces(RaycastVehicle& v, Rigidbody& rb, float dt) {
  const Transform& t = transform();
  const Vec3 up = t.up(), fwd = t.forward();
  const float speed = std::fabs(v.speed());
  const int wheelsDown = v.groundedWheels();
  if (wheelsDown == 0) {
    // Airborne: fall a little faster than a stone, so jumps off ramps do not float.
    if (aerodynamics.extraGravity)
      rb.addForce(Physics::gravity() * (rb.mass() * aerodynamics.heaviness));
    return;
  }
  // Pressed onto the road harder the faster it goes, most when it sits flat.
  const float flat = clamp01(up.y);
  const float downAccel =
      turnStabilisation.downForce +
      aerodynamics.verticalDownForce *
          std::max(static_cast<float>(aerodynamics.minDownForceValue), speed) *
          (aerodynamics.downForceAngleFactor + (1 - aerodynamics.downForceAngleFactor) * flat) *
          0.25f;
  rb.addForce(up * (-downAccel * rb.mass()));
  // Turning help and straightening: nudge the yaw rate towards what the steering asks, and damp
  // the roll the tyres' side grip puts in.
  Vec3 w = rb.angularVelocity();
  const float yaw = dot(w, up);
  const float wantYaw = v.speed() * std::tan(steer_ * 3.14159265f / 180.f) / 2.6f;
  float newYaw = yaw;
  if (std::fabs(steer_) > 0.5f)
    newYaw += (wantYaw - yaw) * clamp01(turnStabilisation.helpToTurn * dt * 5);
  else
    newYaw -= yaw * clamp01(turnStabilisation.helpToStraightenOut * dt * 25);
  w += up * (newYaw - yaw);
  if (!v.upright) {
    const float roll = dot(w, fwd);
    w -= fwd * (roll * clamp01((1 - turnStabilisation.tyreSlipFactor) * dt * 25));
  }
  if (!(w == rb.angularVelocity())) rb.setAngularVelocity(w);
}

void VehicleController::lateUpdate() {
  auto* v = gameObject().getComponent<RaycastVehicle>();
  if (!v) return;
  const int n = std::min(v->wheelCount(), static_cast<int>(wheelVisuals.size()));
  for (int i = 0; i < n; ++i) {
    Transform* w = wheelVisuals[i].get();
    if (!w || !v->wheel(i).position.isFinite()) continue;
    w->setPosition(v->wheel(i).position);
    w->setRotation(v->wheel(i).rotation);
  }
  updateSounds(*v);
}

void VehicleController::updateSounds(const RaycastVehicle& v) {
  enginePitch_ = std::min(3.f, 0.8f + sounds.engineSoundSpeed * std::fabs(v.speed()) / 50.f);
  if (AudioSource* s = engineSound.get()) {
    s->pitch = enginePitch_;
    const bool run = engineOn && playerInside && !disabled;
    if (run && !s->isPlaying()) {
      s->loop = true;
      s->play();
    } else if (!run && s->isPlaying()) {
      s->stop();
    }
  }
  if (AudioSource* s = skidSound.get()) {
    float slip = 0;
    for (int i = 0; i < v.wheelCount(); ++i)
      slip = std::max({slip, v.wheel(i).slip, clamp01((std::fabs(v.wheel(i).sideSpeed) - 2) / 8)});
    s->volume = clamp01(slip * skiddingSound.volume);
    if (slip > 0.1f && !s->isPlaying()) {
      s->loop = true;
      s->play();
    } else if (slip <= 0.1f && s->isPlaying()) {
      s->stop();
    }
  }
}

void VehicleController::onCollisionEnter(Collision& c) {
  AudioSource* s = collisionSound.get();
  const float hit = c.relativeVelocity.length();
  if (!s || !collisionClip || !(hit > 1.5f)) return;
  s->playOneShot(collisionClip, sounds.collisionSoundVolume * clamp01(hit / 10));
}

}  // namespace engine
