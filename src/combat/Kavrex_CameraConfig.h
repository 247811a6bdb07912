#pragma once
// A development aid on the view: while its drawing is switched on (by `toggleKey`), it sweeps a
// sphere of `detectRadius` along the object's right axis and draws the sweep, red up to what it
// hits or green to `maxsphereDis`, with a wire of the sphere where it stops. No effect on play.
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Mesh;
class MeshRenderer;
class Transform;
}  // namespace engine

class Kavrex_CameraConfig : public engine::Behaviour {
 public:
  float Lookvertical = 0, Lookhorizontal = 0, rotationy = 0, lookXLimit = 0, range = 0;
  float detectRadius = 0, maxsphereDis = 0;
  bool look = false;
  engine::Ref<engine::GameObject> currentTarget, currentGun;
  engine::Ref<engine::Transform> aimpos;

  int toggleKey = -1;  // -1: none
  bool drawAids = false;

  Kavrex_CameraConfig() = default;
  Kavrex_CameraConfig(const Kavrex_CameraConfig& o);

  void update() override;
  void lateUpdate() override;
  void onDestroy() override;

  // This frame's sweep: whether it hit, and how far it went.
  bool sweep(float& distance) const;
  const engine::Mesh* aidMesh() const { return mesh_.get(); }

 private:
  void show(bool on);
  std::shared_ptr<engine::Mesh> mesh_;
  engine::Ref<engine::GameObject> aid_;
  std::vector<engine::Vec3> verts_;
  std::vector<int> tris_;
};
