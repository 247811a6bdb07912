#pragma once
// A horizontal view cone: every 0.2 s the targets it can see go into `visibleTargets`, and after
// every frame's updates a flat fan mesh is rebuilt that shows what it sees, cut where obstacles
// block the view, with the cut edges refined by bisection. The fan's point, vertex and index lists
// are kept between frames, so rebuilding it allocates nothing once warm.
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/RecycledHeap.h"
#include "platform/physics/RaycastHit.h"

namespace engine {
class Collider;
class Mesh;
class MeshFilter;
class Transform;
}  // namespace engine

class Kavrex_FieldOfView : public engine::Behaviour {
 public:
  struct ViewCastInfo {
    bool hit = false;
    engine::Vec3 point{};
    float dst = 0;
    float angle = 0;
    ViewCastInfo() = default;
    ViewCastInfo(bool _hit, engine::Vec3 _point, float _dst, float _angle)
        : hit(_hit), point(_point), dst(_dst), angle(_angle) {}
  };
  struct EdgeInfo {
    engine::Vec3 pointA{};
    engine::Vec3 pointB{};
    EdgeInfo() = default;
    EdgeInfo(engine::Vec3 _pointA, engine::Vec3 _pointB) : pointA(_pointA), pointB(_pointB) {}
  };

  static constexpr float kSearchDelay = 0.2f;

  float viewRadius = 0;
  float viewAngle = 0;
  float time = 0, speed = 0;  // unused
  engine::LayerMask targetMask = 0;
  engine::LayerMask obstacleMask = 0;
  engine::recycled::Vector<engine::Ref<engine::Transform>> visibleTargets;
  float meshResolution = 0;
  int edgeResolveIterations = 0;
  float edgeDstThreshold = 0;
  bool detect = true;  // unused
  engine::Ref<engine::MeshFilter> viewMeshFilter;
  std::shared_ptr<engine::Mesh> viewMesh;
  // The fan is only for the eye: with this set it is not rebuilt while no renderer draws the
  // scene (a headless run), where its rays would cost the most and show nothing. The targets
  // are looked for all the same.
  bool onlyWhileDrawn = false;

  Kavrex_FieldOfView() = default;
  // A copy makes its own mesh when it starts.
  Kavrex_FieldOfView(const Kavrex_FieldOfView& o);

  void start() override;
  void lateUpdate() override;
  bool callMethod(std::string_view name) override;

  engine::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;
  ViewCastInfo ViewCast(float globalAngle) const;
  EdgeInfo FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) const;
  void FindVisibleTargets();
  void DrawFieldOfView();
  engine::Co FindTargetsWithDelay(float delay);

  // Rays in the last fan (refinement rays not counted), and world points it was made from.
  int lastRayCount() const { return lastRays_; }
  const std::vector<engine::Vec3>& viewPoints() const { return viewPoints_; }

 private:
  bool forTheEyeUnseen() const;  // onlyWhileDrawn, and nothing draws the scene
  static constexpr int kUnseenFrames = 7;
  int unseenFrames_ = 0;  // frames left before the fan asks again whether it is drawn
  std::vector<engine::Vec3> viewPoints_;
  std::vector<engine::Vec3> vertices_;
  std::vector<int> triangles_;
  int lastRays_ = 0;
  bool refused_ = false;  // the step count was refused and said so
};
