#include "kits/WaypointMover.h"

#include "platform/core/Engine.h"

namespace engine {

void WaypointMover::update() {
  const int n = static_cast<int>(points.size());
  if (paused_ || n == 0 || speed <= 0) return;
  if (targetIndex < 0 || targetIndex >= n) targetIndex = 0;
  Transform& t = transform();
  // Read before the move: moving leaves the turn as it was but would have it worked out anew.
  const Quat was = t.rotation();
  Vec3 pos = t.position();
  float step = speed * time::deltaTime();
  // Carry what is left of the step past a corner, so the speed holds round the bends. The
  // bound keeps a path whose points all coincide from spinning here.
  for (int i = 0; i <= n && step > 0; ++i) {
    Vec3 to = points[targetIndex] - pos;
    float d = to.length();
    if (d > step) {
      pos += to / d * step;
      break;
    }
    pos = points[targetIndex];
    step -= d;
    targetIndex = (targetIndex + 1) % n;
  }
  t.setPosition(pos);

  Vec3 ahead = points[targetIndex] - pos;
  if (ahead.sqrLength() < 1e-10f) return;
  const Vec3 direction = ahead.normalized();
  if (!face_.known || !sameBits(direction, face_.direction)) {
    face_ = {true, direction, Quat::lookRotation(direction)};
  }
  const Quat face = face_.turn;
  turn_.set(t, turnSpeed <= 0 ? face : Quat::rotateTowards(was, face, turnSpeed * time::deltaTime()));
}

}  // namespace engine
