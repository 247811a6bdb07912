#pragma once
// A development aid on the view: while its drawing is switched on (by `toggleKey`), it sweeps a
// sphere of `detectRadius` along the object's right axis and draws the sweep, red up to what it
// hits or green to `maxsphereDis`, with a wire of the sphere where it stops. No effect on play.
//
// The sweep lies in the view's own eye plane, where the view cannot see it, so while it is drawn
// a small inset view in a corner of the screen looks at it from above and behind.
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/render/Camera.h"

namespace engine {
class GameObject;
class Mesh;
class MeshRenderer;
class Transform;
}  // namespace engine

class Kavrex_CameraConfig : public engine::Behaviour {
 public:
  static constexpr engine::Color kHitColor{1, 0.15f, 0.1f, 0.8f};
  static constexpr engine::Color kMissColor{0.2f, 1, 0.3f, 0.8f};
  static constexpr float kRayWidth = 0.25f;  // each side of the ray's line; under the near plane
  static constexpr float kWireWidth = 0.08f;  // each side of the sphere's rings

  float Lookvertical = 0, Lookhorizontal = 0, rotationy = 0, lookXLimit = 0, range = 0;
  float detectRadius = 0, maxsphereDis = 0;
  bool look = false;
  engine::Ref<engine::GameObject> currentTarget, currentGun;
  engine::Ref<engine::Transform> aimpos;

  int toggleKey = -1;  // -1: none
  bool drawAids = false;
  // Where the inset view sits, in fractions of the screen from its top left.
  engine::Rect insetRect{0.52f, 0.015f, 0.29f, 0.29f};

  Kavrex_CameraConfig() = default;
  Kavrex_CameraConfig(const Kavrex_CameraConfig& o);

  void update() override;
  void lateUpdate() override;
  void onDisable() override;
  void onDestroy() override;

  // This frame's sweep: whether it hit, and how far it went.
  bool sweep(float& distance) const;
  const engine::Mesh* aidMesh() const { return mesh_.get(); }
  // The drawing and the inset view that shows it; null until first drawn.
  engine::GameObject* aidObject() const { return aid_.get(); }
  engine::Camera* insetCamera() const { return inset_.get(); }

 private:
  void show(bool on);
  void placeInset(engine::Vec3 origin, engine::Vec3 right, engine::Vec3 forward, float distance);
  std::shared_ptr<engine::Mesh> mesh_;
  engine::Ref<engine::GameObject> aid_;
  engine::Ref<engine::Camera> inset_;
  std::vector<engine::Vec3> verts_;
  std::vector<int> tris_;
};
