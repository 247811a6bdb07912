#pragma once
// Moves a form's limbs from how it moves: legs and arms swing with speed and come to rest at
// zero when it stands, arms go forward in the aim pose, legs tuck for a jump and trail in
// flight, a tail sways after the legs and a jaw opens to bite. Inputs are set by whatever
// moves the body, or read each frame from an animator's parameters.
//
// Runs on scaled frame time, so a paused game holds the pose.
#include <array>
#include <string>

#include "content/FormModels.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace engine {
class Animator;
}

namespace content {

class LimbSwing : public engine::Behaviour {
 public:
  enum class Pose { Ground, Jump, Fly };

  // Inputs.
  float speed = 0;  // metres a second over the ground
  Pose pose = Pose::Ground;
  bool aim = false;
  bool bite = false;  // held open while set; snap() opens it once
  // When set, speed, pose and aim come from its parameters instead; an empty name is not read.
  engine::Ref<engine::Animator> source;
  std::string speedParameter = "Speed", jumpParameter = "Jump", fallParameter = "Fall",
              flyParameter = "Fly", aimParameter = "Aim";

  // Limbs; any may be empty.
  engine::Ref<engine::Transform> leftLeg, rightLeg, leftArm, rightArm, jaw;
  std::array<engine::Ref<engine::Transform>, 3> tail;

  // Tuning.
  float fullSpeed = 6;  // m/s where the swing is widest
  float stride = 1.6f;  // metres a full cycle (two steps) covers
  float legSwing = 35;  // degrees each way at full speed
  float armSwing = 30;
  float tailSwing = 14;
  float jawOpen = 38;
  float blendRate = 12;  // how fast poses come and go, per second
  float snapTime = 0.45f;
  // How often the limbs move, by where they are from the main camera: every frame up close,
  // every second frame beyond midDistance, every fourth beyond nearDistance or out of its view.
  // Nobody sees the difference, and a crowd of soldiers costs a fraction.
  float midDistance = 10;
  float nearDistance = 45;
  // Limbs are only for the eye (nothing of the game hangs on them): with this set they hold
  // their pose while no renderer draws the scene, as in a headless run.
  bool onlyWhileDrawn = true;

  void setLimbs(const RobotModel& m);
  void setLimbs(const DinoModel& m);
  // Opens the jaw and closes it again after snapTime.
  void snap() { snapLeft_ = snapTime; }
  // Degrees through the step cycle.
  float phase() const { return phase_; }

  void update() override;

 private:
  [[gnu::noinline]] void moveIfDrawn();
  void move();
  void readSource();
  // Where the source's parameters sit, found again when its controller changes.
  const void* sourceController_ = nullptr;
  size_t sourceParameters_ = 0;
  std::array<int, 5> sourceAt_{};  // speed, jump, fall, fly, aim; -1 when missing
  void turn(int limb, engine::Transform& t, float x, float y = 0, float z = 0);
  int cadence() const;  // frames between moves, from where the camera is
  std::array<engine::Vec3, 8> applied_{};  // the angles last set, by limb
  unsigned appliedMask_ = 0;                // limbs whose angles were ever set
  // What the legs' and arms' angles were last made from (present: which of the four are there).
  struct LimbInputs {
    unsigned present = 0;
    float phase = 0, walk = 0, jump = 0, fly = 0, aim = 0, legSwing = 0, armSwing = 0;
  };
  LimbInputs limbsMade_;
  float pending_ = 0;  // frame time not yet moved (not up close)
  int skipped_ = 0;
  int every_ = 1;  // the cadence found at the last move
  static constexpr int kCadenceFrames = 8;
  int sinceCadence_ = kCadenceFrames;  // frames since the cadence was found
  float phase_ = 0;
  float walk_ = 0, jump_ = 0, fly_ = 0, aim_ = 0, jaw_ = 0;
  float snapLeft_ = 0;
};

}  // namespace content
