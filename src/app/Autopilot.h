#pragma once
// Plays a level like a person would, through the input layer and on-screen buttons only: it
// presses the objective panel's OK, turns the current form's aim toward the nearest live target
// in range, holds that form's fire key, and stops on the complete or fail panel (or presses Next
// there when told to go on). Its choices depend only on the scene, so a seeded run repeats.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Collider;
class HitBox;
class Engine;
class GameObject;
class Transform;
}  // namespace engine

namespace app {

class Autopilot {
 public:
  explicit Autopilot(bool pressNext) : pressNext_(pressNext) {}

  // Called between frames. Returns false once it has stopped for good.
  bool step(engine::Engine& e);
  const std::string& outcome() const { return outcome_; }

 private:
  bool pressFirstButton(engine::GameObject& panel, const char* preferredName);
  void aimAndFire(engine::Engine& e);
  void releaseFire(engine::Engine& e);

  void scanTargets(engine::Engine& e);

  bool pressNext_;
  // What can be shot, looked for twice a second as a person glancing around would.
  struct Target {
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::Collider> collider;  // when it has one: shootable while it is on
    engine::Ref<engine::HitBox> hitBox;      // a soldier's: shootable while he lives
    engine::Vec3 localCenter;                // where to aim, in the object's space
  };
  std::vector<Target> targets_;
  long long nextScanFrame_ = 0;
  std::string outcome_;
  int heldKey_ = -1;
  long long waitUntilFrame_ = 0;
};

}  // namespace app
