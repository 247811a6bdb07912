/*
 * Two paths run side by side after start. A coroutine refills visibleTargets at a fixed delay from
 * an overlap sphere, an angle test and an obstacle ray; lateUpdate casts a fan of rays against
 * obstacles only, lets FindEdge refine the places where neighbouring rays disagree, and turns the
 * points into triangles around this object. Neither path reads the other's results, so skipping
 * the fan leaves the search untouched.
 */
#include "combat/Kavrex_FieldOfView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DrawRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

using engine::Vec3;

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 1.f / kRadToDeg;

// Degrees between two vectors, or 0 if either has practically no length. The clamp matters because
// rounding can push the cosine just past 1, where acos gives NaN.
float angleBetween(Vec3 a, Vec3 b) {
  const float denom = std::sqrt(a.sqrLength() * b.sqrLength());
  if (denom < 1e-15f) return 0;
  return std::acos(std::clamp(dot(a, b) / denom, -1.f, 1.f)) * kRadToDeg;
}
}  // namespace

// Search results, mesh and working lists are left out, so a copy begins with no targets and no
// frames to wait.
Kavrex_FieldOfView::Kavrex_FieldOfView(const Kavrex_FieldOfView& o)
    : Behaviour(o),
      viewRadius(o.viewRadius),
      viewAngle(o.viewAngle),
      time(o.time),
      speed(o.speed),
      targetMask(o.targetMask),
      obstacleMask(o.obstacleMask),
      meshResolution(o.meshResolution),
      edgeResolveIterations(o.edgeResolveIterations),
      edgeDstThreshold(o.edgeDstThreshold),
      detect(o.detect),
      viewMeshFilter(o.viewMeshFilter),
      onlyWhileDrawn(o.onlyWhileDrawn) {}

void Kavrex_FieldOfView::start() {
  // On the pool: every soldier spawned in a fight makes one.
  viewMesh = std::allocate_shared<engine::Mesh>(
      std::pmr::polymorphic_allocator<engine::Mesh>(engine::recycled::containers()));
  viewMesh->name = "View Mesh";
  if (engine::MeshFilter* f = viewMeshFilter.get()) f->setMesh(viewMesh);
  callMethod("FindTargetsWithDelay");
}

bool Kavrex_FieldOfView::callMethod(std::string_view name) {
  // Each call with this name starts a further endless loop beside any already running.
  if (name == "FindTargetsWithDelay") {
    startCoroutine(FindTargetsWithDelay(kSearchDelay));
    return true;
  }
  return dispatch(this, name,
                  {{"FindVisibleTargets", &Kavrex_FieldOfView::FindVisibleTargets},
                   {"DrawFieldOfView", &Kavrex_FieldOfView::DrawFieldOfView}});
}

// Out of line: in line, its registers were saved and restored on every late update, where most
// only count a frame down.
[[gnu::noinline]] bool Kavrex_FieldOfView::forTheEyeUnseen() const {
  return onlyWhileDrawn && !engine::DrawRegistry::drawnIn(engine());
}

void Kavrex_FieldOfView::lateUpdate() {
  // Unseen, it asks again only every few frames: a fan a renderer starts drawing comes a
  // moment later.
  if (unseenFrames_ > 0) {
    // With kUnseenFrames at 7, an unseen fan asks once in eight late updates.
    --unseenFrames_;
    return;
  }
  if (forTheEyeUnseen()) {
    unseenFrames_ = kUnseenFrames;
    return;
  }
  DrawFieldOfView();
}

engine::Co Kavrex_FieldOfView::FindTargetsWithDelay(float delay) {
  while (true) {
    // The wait comes first, so the list stays empty until one delay after the start.
    co_await engine::WaitSeconds{delay};
    FindVisibleTargets();
  }
}

// Angles run from +z towards +x: 0 gives (0, 0, 1) and 90 gives (1, 0, 0). A local angle has this
// object's heading added first.
Vec3 Kavrex_FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
  if (!angleIsGlobal) angleInDegrees += transform().eulerAngles().y;
  const float a = angleInDegrees * kDegToRad;
  return {std::sin(a), 0, std::cos(a)};
}

void Kavrex_FieldOfView::FindVisibleTargets() {
  visibleTargets.clear();
  const engine::Transform& self = transform();
  const Vec3 origin = self.position();
  const Vec3 forward = self.forward();
  // One list for every cone: a new soldier's first search takes nothing from the heap.
  thread_local std::vector<engine::Collider*> overlaps;
  engine::Physics::overlapSphere(origin, viewRadius, overlaps, targetMask);
  for (engine::Collider* c : overlaps) {
    engine::Transform& t = c->transform();
    const Vec3 to = t.position() - origin;
    const float dstToTarget = to.length();
    // A target right at the eye gets a zero direction instead of a division by zero, and
    // angleBetween then counts it as straight ahead.
    const Vec3 dir = dstToTarget <= 1e-5f ? Vec3::zero() : to / dstToTarget;
    // viewAngle is the full width: 90 accepts less than 45 degrees to either side. The ray stops
    // at the target's distance, so an obstacle behind it does not hide it. Entries are made per
    // collider, with no check for duplicates.
    if (angleBetween(forward, dir) < viewAngle / 2 &&
        !engine::Physics::raycast(origin, dir, dstToTarget, obstacleMask))
      visibleTargets.emplace_back(&t);
  }
}

Kavrex_FieldOfView::ViewCastInfo Kavrex_FieldOfView::ViewCast(float globalAngle) const {
  const Vec3 dir = DirFromAngle(globalAngle, true);
  const Vec3 origin = transform().position();
  engine::RaycastHit hit;
  if (engine::Physics::raycast(origin, dir, hit, viewRadius, obstacleMask))
    return {true, hit.point, hit.distance, globalAngle};
  // A miss still yields a point, on the rim at viewRadius, so the fan treats hits and misses
  // alike.
  return {false, origin + dir * viewRadius, viewRadius, globalAngle};
}

// Bisects between two rays that disagree, keeping one bound on each side of the edge. Five rounds
// narrow a step of 2 degrees to 2 / 32 = 0.0625. A bound that never moved leaves its point at
// zero, which the caller takes as no point.
Kavrex_FieldOfView::EdgeInfo Kavrex_FieldOfView::FindEdge(ViewCastInfo minViewCast,
                                                          ViewCastInfo maxViewCast) const {
  float minAngle = minViewCast.angle;
  float maxAngle = maxViewCast.angle;
  Vec3 minPoint = Vec3::zero(), maxPoint = Vec3::zero();
  for (int i = 0; i < edgeResolveIterations; ++i) {
    const float angle = (minAngle + maxAngle) / 2;
    const ViewCastInfo c = ViewCast(angle);
    const bool dstExceeded = std::fabs(minViewCast.dst - c.dst) > edgeDstThreshold;
    if (c.hit == minViewCast.hit && !dstExceeded) {
      minAngle = angle;
      minPoint = c.point;
    } else {
      maxAngle = angle;
      maxPoint = c.point;
    }
  }
  return {minPoint, maxPoint};
}

void Kavrex_FieldOfView::DrawFieldOfView() {
  // Whole steps only; the rounding of a half goes to the even neighbour.
  const float steps = std::nearbyint(viewAngle * meshResolution);
  // Written as a negation so that NaN is refused too. The error is logged once and again only
  // after a usable setting has reset refused_.
  if (!(steps >= 1) || !std::isfinite(viewAngle)) {
    if (!refused_) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "': viewAngle %g x meshResolution %g gives no whole ray step; the view fan "
                    "is not drawn.",
                    static_cast<double>(viewAngle), static_cast<double>(meshResolution));
      engine::log::error("Kavrex_FieldOfView on '" + gameObject().name + text);
      refused_ = true;
    }
    lastRays_ = 0;
    if (viewMesh) viewMesh->clear();
    return;
  }
  refused_ = false;
  // The cap is applied while still a float, so the conversion to int cannot overflow.
  const int stepCount = static_cast<int>(std::min(steps, 100000.f));
  // Dividing by the whole step count puts the last ray exactly on the cone's edge: 5 degrees at
  // resolution 0.5 rounds 2.5 to 2 steps of 2.5 degrees, cast as 3 rays.
  const float stepAngleSize = viewAngle / static_cast<float>(stepCount);
  const float heading = transform().eulerAngles().y;
  viewPoints_.clear();
  ViewCastInfo old;
  for (int i = 0; i <= stepCount; ++i) {
    const float angle = heading - viewAngle / 2 + stepAngleSize * static_cast<float>(i);
    const ViewCastInfo cast = ViewCast(angle);
    if (i > 0) {
      const bool dstExceeded = std::fabs(old.dst - cast.dst) > edgeDstThreshold;
      // Equal hits can still hide an edge: a jump in distance means one obstacle ends in front of
      // another.
      if (old.hit != cast.hit || (old.hit && cast.hit && dstExceeded)) {
        const EdgeInfo edge = FindEdge(old, cast);
        if ((edge.pointA - Vec3::zero()).sqrLength() >= 9.9999994e-11f)
          viewPoints_.push_back(edge.pointA);
        if ((edge.pointB - Vec3::zero()).sqrLength() >= 9.9999994e-11f)
          viewPoints_.push_back(edge.pointB);
      }
    }
    viewPoints_.push_back(cast.point);
    old = cast;
  }
  lastRays_ = stepCount + 1;

  const engine::Transform& self = transform();
  const size_t vertexCount = viewPoints_.size() + 1;
  vertices_.resize(vertexCount);
  // At least two rays were cast, so vertexCount is 3 or more and the subtraction cannot wrap. Four
  // points give 5 vertices and 3 triangles, all sharing vertex 0 at the eye.
  triangles_.resize((vertexCount - 2) * 3);
  vertices_[0] = Vec3::zero();
  for (size_t k = 0; k + 1 < vertexCount; ++k) {
    vertices_[k + 1] = self.inverseTransformPoint(viewPoints_[k]);
    if (k + 2 < vertexCount) {
      triangles_[k * 3] = 0;
      triangles_[k * 3 + 1] = static_cast<int>(k + 1);
      triangles_[k * 3 + 2] = static_cast<int>(k + 2);
    }
  }
  // Before start there is no mesh, but the ray count and points are already up to date.
  if (!viewMesh) return;
  viewMesh->clear();
  viewMesh->setVertices(vertices_);
  viewMesh->setTriangles(triangles_);
  viewMesh->recalculateNormals();
}
