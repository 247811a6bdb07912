#pragma once
// Drives its object round a closed path of points at a steady speed, turning to face where it
// goes. Traffic uses it; a vehicle stops for whatever is in front with pause() and drives on
// with resume().
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace engine {

class WaypointMover : public Behaviour {
 public:
  // World positions, visited in order; after the last comes the first again.
  std::vector<Vec3> points;
  float speed = 8;        // units per second
  float turnSpeed = 180;  // degrees per second; 0 or less faces the next point at once
  int targetIndex = 0;    // the point it is driving to

  // Until resume(); no time limit.
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }

  void update() override;

 private:
  bool paused_ = false;
  // A car on a straight stretch faces the same way frame after frame: the way it faces is
  // worked out again only for a new direction, and set again only when something changed it.
  struct Face {
    bool known = false;
    Vec3 direction{};
    Quat turn{};
  };
  Face face_;
  KeptTurn turn_;
};

}  // namespace engine
