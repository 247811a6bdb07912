#pragma once
// Skid marks behind a vehicle's slipping wheels: flat strips laid on the ground from segment to
// segment while a wheel slides, drawn in the vehicle's skid-mark colour and width, darker the
// harder it slides. The strips come from a fixed ring made when the component starts, so laying
// marks allocates nothing; once the ring is full the oldest strip is moved to the newest place.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class GameObject;
class MeshRenderer;

class VehicleSkidMarks : public Behaviour {
 public:
  int capacity = 96;            // strips in the ring; read when it starts
  float minSegment = 0.4f;      // metres between strip ends
  float slipThreshold = 0.15f;  // intensity below which no mark is laid

  void start() override;
  void fixedUpdate() override;
  void onDestroy() override;

  int laid() const { return laid_; }  // strips laid so far, ever
  int visibleCount() const;
  // Strip i of the ring (for tests and debugging); empty until made.
  GameObject* strip(int i) const;

 private:
  Ref<GameObject> root_;
  struct Trail {
    bool on = false;
    Vec3 last{};
  };
  std::vector<Ref<GameObject>> strips_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Trail> trails_;
  int next_ = 0;
  int laid_ = 0;
};

}  // namespace engine
