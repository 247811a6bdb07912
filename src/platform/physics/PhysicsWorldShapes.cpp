// Collider shapes: Bullet shapes and the query shapes beside them, sized by the lossy scale.
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/Log.h"

namespace engine {

// The tree is built on first use and stored in the mesh data, so later calls on the same data
// return the same one. Missing data or an empty triangle list gives null. The cast is unchecked,
// so the caller must already know that this is a mesh collider.
detail::MeshBvh* PhysicsWorld::Impl::meshOf(const Collider& c) {
  const auto& mc = static_cast<const MeshCollider&>(c);
  if (!mc.data_ || mc.data_->triangles.empty()) return nullptr;
  if (!mc.data_->bvh)
    mc.data_->bvh = std::make_shared<detail::MeshBvh>(mc.data_->vertices, mc.data_->triangles);
  return mc.data_->bvh.get();
}

// Fills the Bullet shape and the query shape from one set of scaled sizes, so simulation and
// queries agree. Box, sphere and capsule ignore the sign of the scale; a mesh keeps it.
void PhysicsWorld::Impl::buildShape(ColliderProxy& p, Vec3 lossy) {
  const Collider& c = *p.collider;
  const Vec3 as = absv(lossy);
  QueryShape& q = p.q;
  p.qRound = pairRound;
  q.type = c.shapeType();
  switch (c.shapeType()) {
    case ColliderShape::Box: {
      const Vec3 size = static_cast<const BoxCollider&>(c).size();
      // A size of (2, 1, 4) at scale (1, -2, 1) gives half extents (1, 1, 2). The floor on the
      // next line keeps a flat or zero-scaled box from losing its volume.
      Vec3 h = scale(size, as) * 0.5f;
      h = {std::max(h.x, kMinDim), std::max(h.y, kMinDim), std::max(h.z, kMinDim)};
      auto* s = p.shape.make<btBoxShape>(bt(h));
      // The margin sits inside a box; keep it smaller than thin boxes.
      const float m = std::min({h.x, h.y, h.z});
      // With a margin of 0.04 and a smallest half extent of 0.05, 0.05 < 0.08 holds and the margin
      // becomes 0.025.
      if (m < 2 * s->getMargin()) s->setMargin(m * 0.5f);
      q.half = h;
      q.bound = h.length();
      break;
    }
    case ColliderShape::Sphere: {
      // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 at (1, 3, 2)
      // becomes 1.5.
      const float r = std::max(
          static_cast<const SphereCollider&>(c).radius() * std::max({as.x, as.y, as.z}), kMinDim);
      p.shape.make<btSphereShape>(r);
      q.radius = r;
      q.bound = r;
      break;
    }
    case ColliderShape::Capsule: {
      const auto& cc = static_cast<const CapsuleCollider&>(c);
      const int axis = cc.direction();
      // The two axes across the capsule are found by wrapping: direction 2 looks at axes 0 and 1.
      const float ra = std::max(comp(as, (axis + 1) % 3), comp(as, (axis + 2) % 3));
      const float r = std::max(cc.radius() * ra, kMinDim);
      // The height runs from tip to tip, while Bullet wants only the straight part. Height 2 with
      // radius 0.5 leaves a half length of 0.5, passed on as 1. A height below the diameter clamps
      // to 0, which is a sphere.
      const float halfLen = std::max(0.f, cc.height() * comp(as, axis) * 0.5f - r);
      if (axis == 0)
        p.shape.make<btCapsuleShapeX>(r, 2 * halfLen);
      else if (axis == 2)
        p.shape.make<btCapsuleShapeZ>(r, 2 * halfLen);
      else
        p.shape.make<btCapsuleShape>(r, 2 * halfLen);
      q.radius = r;
      q.halfLen = halfLen;
      q.axis = axis;
      q.bound = r + halfLen;
      break;
    }
    case ColliderShape::Mesh: {
      detail::MeshBvh* m = meshOf(c);
      // The scale goes into a wrapper around the unscaled tree, so colliders of different scales
      // can share one tree.
      p.shape.make<btScaledBvhTriangleMeshShape>(&m->shape, bt(lossy));
      q.mesh = m;
      q.scale = lossy;
      const btVector3 mn = m->shape.getLocalAabbMin(), mx = m->shape.getLocalAabbMax();
      // Takes the larger distance from the local origin on each axis: a range of -1 to 3 counts as
      // 3.
      const Vec3 far{std::max(std::fabs(mn.x()), std::fabs(mx.x())),
                     std::max(std::fabs(mn.y()), std::fabs(mx.y())),
                     std::max(std::fabs(mn.z()), std::fabs(mx.z()))};
      q.bound = scale(far, as).length();
      break;
    }
  }
  p.scale = lossy;
  btVector3 mn, mx;
  // Measured at the identity, so updateBox only has to add a position while the basis is unturned.
  p.shape.shape->getAabb(btTransform::getIdentity(), mn, mx);
  const btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold,
                        gContactBreakingThreshold);
  p.boxLo = mn - slack;
  p.boxHi = mx + slack;
  // A diagonal of a million units or more, or one that is NaN, fails this test and makes updateBox
  // leave the box to Bullet.
  p.boxSane = (p.boxHi - p.boxLo).length2() < btScalar(1e12);
  // Turned about the vertical only, the box stays within the circle its corners sweep.
  const btScalar rx = std::max(std::fabs(mn.x()), std::fabs(mx.x()));
  const btScalar rz = std::max(std::fabs(mn.z()), std::fabs(mx.z()));
  // For x from -1 to 3 and z from -4 to 2, the reach is 3 and 4, so the radius is 5.
  const btScalar r = std::sqrt(rx * rx + rz * rz);
  p.yawLo = btVector3(-r, mn.y(), -r) - slack;
  p.yawHi = btVector3(r, mx.y(), r) + slack;
}

// Picks the cheapest correct box: the cached one for an unturned basis, the swept one for a turn
// about the vertical, and Bullet's own calculation for other turns.
void PhysicsWorld::Impl::updateBox(ColliderProxy& p, const btTransform& tr, bool turned) {
  btRigidBody& o = *p.object;
  btBroadphaseProxy* h = o.getBroadphaseHandle();
  const bool yawed = turned && yawOnly(tr.getBasis());
  if ((turned && !yawed) || !p.boxSane || !h) {
    world.updateSingleAabb(&o);
  } else {
    const btVector3& at = tr.getOrigin();
    const btVector3 lo = at + (yawed ? p.yawLo : p.boxLo), hi = at + (yawed ? p.yawHi : p.boxHi);
    // While the new box still fits inside the volume read back after the last update, the
    // broadphase is left alone.
    if (p.fatValid && lo.x() >= p.fatLo.x() && lo.y() >= p.fatLo.y() && lo.z() >= p.fatLo.z() &&
        hi.x() <= p.fatHi.x() && hi.y() <= p.fatHi.y() && hi.z() <= p.fatHi.z())
      return;
    broadphase.setAabb(h, lo, hi, &dispatcher);
  }
  // Read back after either kind of update, because the stored volume can be wider than the box
  // asked for.
  p.fatValid = h && MoverBroadphase::isMover(h);
  if (p.fatValid) {
    const btDbvtVolume& v = static_cast<btDbvtProxy*>(h)->leaf->volume;
    p.fatLo = v.Mins();
    p.fatHi = v.Maxs();
  }
}

// On false the outputs hold the bad values and must not be used. The warning is given once per
// proxy, not on each sync.
bool PhysicsWorld::Impl::colliderPose(ColliderProxy& p, Vec3& pos, Quat& rot, Vec3& scl) {
  worldPose(*p.self, centerOf(*p.collider), pos, rot, scl);
  if (pos.isFinite() && finite(rot) && scl.isFinite()) return true;
  if (!p.warned) {
    p.warned = true;
    log::warning("Collider on '" + p.collider->gameObject().name +
                 "' has a non-finite pose; it keeps its last one.");
  }
  return false;
}

// Relies on childLocal being the part's pose relative to the body, as syncCollider computes it.
void PhysicsWorld::Impl::setPartQueryPose(ColliderProxy& p, const btTransform& bodyTr) {
  const btTransform w = bodyTr * p.childLocal;
  setQueryPose(p, vec(w.getOrigin()), quat(w.getRotation()));
}

// Every kind other than Static falls into the kinematic groups.
int PhysicsWorld::Impl::groupOf(const ColliderProxy& p) const {
  if (p.kind == Kind::Static) return p.trigger ? kStaticTrigger : kStaticSolid;
  return p.trigger ? kKinTrigger : kKinSolid;
}

}  // namespace engine
