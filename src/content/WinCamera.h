#pragma once
// Sits on a cutscene or a panel and shows its camera while that is shown: the camera swings round
// a subject, from `fromDegrees` to `toDegrees` about its heading, looking at it, and then holds
// where it is. The win uses it to keep the world drawn under the complete panel (round the form
// the player is in); a level's intro and the objective panel use it to show the place before the
// player's rig is up. The subject is the first of `subjects` that is active when it is shown;
// with none, the camera holds the view the player had.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace content {

class WinCamera : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> camera;
  std::vector<engine::Ref<engine::Transform>> subjects;
  float seconds = 2;
  float distance = 6;
  float height = 1.8f;
  float fromDegrees = 160, toDegrees = 60;  // round from the subject's back to its side
  // A level's intro hands over to the player's camera when it ends; the win holds its view.
  bool hideWhenDone = false;

  // The camera's place at `elapsed` round a subject at `at` heading `heading` degrees.
  engine::Vec3 placeAt(engine::Vec3 at, float heading, float elapsed) const;

  void onEnable() override;
  void onDisable() override;
  void lateUpdate() override;

 private:
  engine::Ref<engine::Transform> subject_;
  float heading_ = 0, elapsed_ = 0;
};

}  // namespace content
