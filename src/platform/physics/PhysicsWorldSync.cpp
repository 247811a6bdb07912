// Transforms to the simulation before a step, dynamic bodies back to their transforms after.
#include "platform/physics/PhysicsWorldImpl.h"

namespace engine {

void PhysicsWorld::Impl::syncCollider(int id, bool inStep) {
  ColliderProxy& p = *colliders[id];
  Vec3 pos, s;
  Quat rot;
  remember(p);
  if (!colliderPose(p, pos, rot, s)) return;
  const bool rescaled = !(s == p.scale);
  if (rescaled) buildShape(p, s);
  // An own object that only slid keeps the basis its turn gave it last time (its query pose
  // holds that turn), instead of working it out of the quaternion again.
  const btTransform tr = p.kind != Kind::Part && p.q.valid && sameBits(rot, p.q.rot)
                             ? btTransform(p.object->getWorldTransform().getBasis(), bt(pos))
                             : btTransform(bt(rot), bt(pos));
  switch (p.kind) {
    case Kind::Static: {
      btRigidBody& o = *p.object;
      o.setWorldTransform(tr);
      o.setInterpolationWorldTransform(tr);
      updateBox(p, tr, !axisAligned(rot));
      // Awake for one step so that sleeping bodies it moved onto are tested against it.
      if (inStep && o.getActivationState() == ISLAND_SLEEPING) {
        o.forceActivationState(ACTIVE_TAG);
        movedStatics.push_back(id);
      }
      break;
    }
    case Kind::Kinematic: {
      btRigidBody& o = *p.object;
      if (inStep)
        dropVelocity(p);
      else
        payVelocity(p);  // this step's velocity may still be read
      o.setWorldTransform(tr);
      updateBox(p, tr, !axisAligned(rot));
      wakeKinematic(id);
      if (inStep) {
        p.velocityOwed = true;
        p.settled = stepNo;
      }
      break;
    }
    case Kind::Part: {
      BodyProxy& b = *bodies[p.body];
      if (rescaled || b.direct) {
        markDirty(p.body);
        break;
      }
      p.childLocal = b.body->getWorldTransform().inverse() * tr;
      b.compound.updateChildTransform(p.childIndex, p.childLocal, true);
      b.body->activate(true);
      world.updateSingleAabb(b.body.get());
      break;
    }
    case Kind::None:
      return;
  }
  setQueryPose(p, pos, rot);
}

void PhysicsWorld::Impl::syncBody(int bid, bool inStep) {
  BodyProxy& b = *bodies[bid];
  if (!b.inWorld) return;
  if (b.self->worldVersion() != b.seen) {
    Vec3 pos, s;
    Quat rot;
    worldPose(*b.self, {}, pos, rot, s);
    b.seen = b.self->worldVersion();
    if (!(s == b.lossy)) {
      // Every part changes size with the body.
      for (int m : b.members) markPending(m);
      markDirty(bid);
      return;
    }
    if (pos.isFinite() && finite(rot)) {
      const btTransform tr(bt(rot), bt(pos));
      b.body->setCenterOfMassTransform(tr);
      b.body->activate(true);
      world.updateSingleAabb(b.body.get());
      b.written = tr;
      for (int m : b.parts) setPartQueryPose(*colliders[m], tr);
    }
  }
  if (inStep) {
    Rigidbody& rb = *b.rb;
    if (!(rb.pendingForce_ == Vec3{})) {
      btVector3 v = b.body->getLinearVelocity() + bt(rb.pendingForce_ * (stepDt / rb.mass()));
      b.body->setLinearVelocity(v);
      b.body->activate(true);
      rb.pendingForce_ = {};
    }
    b.preVelocity = b.body->getLinearVelocity();
  }
}

void PhysicsWorld::Impl::syncAll(bool inStep, PhysicsWorld* self) {
  flush(self);
  for (int bid : liveBodies)
    if (bodies[bid]->inWorld) syncBody(bid, inStep);  // kinematic bodies move by their colliders
  flush(self);
  for (int id : liveColliders) {
    ColliderProxy& p = *colliders[id];
    if (p.kind == Kind::None || unmoved(p)) continue;
    syncCollider(id, inStep);
  }
  flush(self);
}

void PhysicsWorld::Impl::kinematicVelocity(btRigidBody& o, const btTransform& now) {
  const btTransform& was = o.getInterpolationWorldTransform();
  btVector3 lin(0, 0, 0), ang(0, 0, 0);
  const btMatrix3x3& bn = now.getBasis();
  const btMatrix3x3& bw = was.getBasis();
  if (bn == bw) {
    lin = (now.getOrigin() - was.getOrigin()) / stepDt;  // the common case, without the turn
  } else if (yawOnly(bn) && yawOnly(bw)) {
    // A walker turning on the spot or as it goes: the turn is one angle about the vertical.
    const btScalar c = bn[0][0] * bw[0][0] + bn[0][2] * bw[0][2];
    const btScalar s = bn[0][2] * bw[0][0] - bn[0][0] * bw[0][2];
    lin = (now.getOrigin() - was.getOrigin()) / stepDt;
    ang = btVector3(0, std::atan2(s, c) / stepDt, 0);
  } else {
    btTransformUtil::calculateVelocity(was, now, stepDt, lin, ang);
  }
  o.setLinearVelocity(lin);
  o.setAngularVelocity(ang);
  o.setInterpolationLinearVelocity(lin);
  o.setInterpolationAngularVelocity(ang);
  o.setInterpolationWorldTransform(now);
}

void PhysicsWorld::Impl::settleKinematics() {
  size_t keep = 0;
  for (size_t i = 0; i < awakeKinematics.size(); ++i) {
    const int id = awakeKinematics[i];
    ColliderProxy& p = *colliders[id];
    if (!p.collider || p.kind != Kind::Kinematic || !p.inWorld) {
      p.awake = false;
      continue;
    }
    if (p.settled != stepNo) {
      // Not moved by this step's sync; maybe since the last step (riding a dynamic body).
      btRigidBody& o = *p.object;
      dropVelocity(p);
      const bool moved = !(o.getWorldTransform() == o.getInterpolationWorldTransform());
      p.velocityOwed = true;
      if (moved) {
        p.idle = 0;
      } else if ((p.idle += stepDt) > gDeactivationTime) {
        o.setActivationState(ISLAND_SLEEPING);
        p.awake = false;
        continue;
      }
    }
    awakeKinematics[keep++] = id;
  }
  awakeKinematics.resize(keep);
}

void PhysicsWorld::Impl::writeBack() {
  for (int bid : liveBodies) {
    BodyProxy& b = *bodies[bid];
    if (!b.inWorld) continue;
    btRigidBody& body = *b.body;
    Rigidbody& rb = *b.rb;
    rb.velocity_ = vec(body.getLinearVelocity());
    rb.angularVelocity_ = vec(body.getAngularVelocity());
    const btTransform& tr = body.getWorldTransform();
    if (tr == b.written) continue;
    b.written = tr;
    Transform& t = rb.transform();
    t.setPosition(vec(tr.getOrigin()));
    t.setRotation(quat(tr.getRotation()));
    b.seen = b.self->worldVersion();
    world.updateSingleAabb(&body);
    for (int m : b.parts) setPartQueryPose(*colliders[m], tr);
    // Triggers riding on the body follow it now, so queries see them where it is.
    for (int m : b.members) {
      ColliderProxy& p = *colliders[m];
      if (p.kind == Kind::Kinematic && !unmoved(p))
        syncCollider(m, false);
    }
  }
}

}  // namespace engine
