// Putting colliders and bodies into the Bullet world and taking them out.
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/Log.h"

namespace engine {

// Turns queued changes to colliders and bodies into Bullet objects. flush drains three queues in
// order: bodies, then colliders, then bodies whose parts changed. buildCollider first undoes the
// collider's old place with detach, then gives it an object of its own or makes it a part of its
// dynamic body, whose shape rebuildBody puts together once the parts are known. Leaving physics
// only parks an object, by zeroing its filter and dropping its pairs, and unpark reverses that;
// releaseParked takes ownerless ones out of the broadphase and the world.
void PhysicsWorld::Impl::park(btRigidBody& o) {
  btBroadphaseProxy* h = o.getBroadphaseHandle();
  h->m_collisionFilterGroup = 0;
  h->m_collisionFilterMask = 0;
  broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(h, &dispatcher);
  // Bullet's plain setActivationState cannot leave this state, so whoever unparks the object must
  // use forceActivationState too.
  o.forceActivationState(DISABLE_SIMULATION);
  o.setLinearVelocity(btVector3(0, 0, 0));
  o.setAngularVelocity(btVector3(0, 0, 0));
}

// The filter is set before the box update because the broadphase picks the proxy's tree by its
// group, and group 0 would leave it where it is.
void PhysicsWorld::Impl::unpark(btRigidBody& o, int group, int mask) {
  btBroadphaseProxy* h = o.getBroadphaseHandle();
  h->m_collisionFilterGroup = group;
  h->m_collisionFilterMask = mask;
  // rebuildBody also comes here with a body that was never parked, whose pairs were made under its
  // old mask and shape.
  broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(h, &dispatcher);
  world.updateSingleAabb(&o);
  broadphase.findMoverPairs(h);
}

// Gives the object a proxy without adding it to the world's object list, so it leaves through
// removeProxy and not through removeRigidBody.
void PhysicsWorld::Impl::addProxy(btCollisionObject& o, int group, int mask) {
  btVector3 mn, mx;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
  o.setBroadphaseHandle(broadphase.createProxy(mn, mx, o.getCollisionShape()->getShapeType(), &o,
                                               group, mask, &dispatcher));
  // Movers get the box the world's own update would give them in the next step; statics keep
  // their tight one (an update would stretch the leaf ahead as if it moved, slowing queries).
  if (!o.isStaticObject()) world.updateSingleAabb(&o);
}

void PhysicsWorld::Impl::removeProxy(btCollisionObject& o) {
  btBroadphaseProxy* h = o.getBroadphaseHandle();
  if (!h) return;
  // Frees the contact data held by the pairs while the proxy is still valid.
  broadphase.getOverlappingPairCache()->cleanProxyFromPairs(h, &dispatcher);
  broadphase.destroyProxy(h, &dispatcher);
  o.setBroadphaseHandle(nullptr);
}

// Only slots with no owner are touched. The slots and their Bullet objects stay, so ids remain
// valid and a later build just adds the object again.
void PhysicsWorld::Impl::releaseParked() {
  for (auto& p : colliders) {
    if (p->collider || !p->added) continue;
    removeProxy(*p->object);
    p->added = false;
  }
  for (auto& b : bodies) {
    if (b->rb || !b->added) continue;
    world.removeRigidBody(b->body.get());
    b->added = false;
  }
}

// Needs the kind, layer and proxy still in place: detach calls it before it resets them,
// addOwnObject once the proxy has its box.
void PhysicsWorld::Impl::noteStatic(const ColliderProxy& p) {
  if (!watchStatics || p.kind != Kind::Static || p.trigger || !p.object) return;
  const btBroadphaseProxy* h = p.object->getBroadphaseHandle();
  if (!h) return;
  staticChanges.push_back({vec(h->m_aabbMin), vec(h->m_aabbMax), p.layer});
}

// Can be called on a collider that was never built, since each step checks for something to undo.
// Afterwards the collider has no kind, body or valid query pose.
void PhysicsWorld::Impl::detach(int id) {
  ColliderProxy& p = *colliders[id];
  if (p.inWorld) {
    noteStatic(p);
    park(*p.object);
    p.inWorld = false;
  }
  if (p.body >= 0) {
    BodyProxy& b = *bodies[p.body];
    if (p.kind == Kind::Part) {
      // Out of the compound now: the shape's storage may be reused before the rebuild, which
      // renumbers the children (nothing reads child indices before it).
      if (b.direct) {
        // A direct body uses the part's shape itself, so it is switched to the empty shape before
        // that storage can be rewritten.
        b.body->setCollisionShape(&b.empty);
        b.direct = false;
      }
      b.compound.removeChildShape(p.shape.shape);
      std::erase(b.parts, id);
      markDirty(p.body);
    }
    // The callback keeps every memberPos equal to its collider's index in the list when the
    // removal shifts another entry.
    listRemove(b.members, p.memberPos, [&](int m, int pos) { colliders[m]->memberPos = pos; });
  }
  p.kind = Kind::None;
  p.velocityOwed = false;  // parked with no velocity
  p.body = -1;
  p.childIndex = -1;
  p.memberPos = -1;
  p.q.valid = false;
  p.qRound = pairRound;
}

void PhysicsWorld::Impl::addOwnObject(int id, const btTransform& tr) {
  ColliderProxy& p = *colliders[id];
  if (!p.object) {
    // Mass 0 and no motion state: Bullet never moves this object by itself.
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, p.shape.shape);
    ci.m_friction = 0.6f;
    p.object = std::make_unique<btRigidBody>(ci);
  } else {
    p.object->setCollisionShape(p.shape.shape);
  }
  btRigidBody& o = *p.object;
  // A reused object still has the flags of its last role, such as a trigger that is now solid, so
  // all three are cleared before the new ones are set.
  int flags = o.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= p.kind == Kind::Static ? btCollisionObject::CF_STATIC_OBJECT
                                  : btCollisionObject::CF_KINEMATIC_OBJECT;
  if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  o.setWorldTransform(tr);
  // The interpolated pose and velocities are reset as well, so that being placed does not look
  // like motion from wherever the object was last used.
  o.setInterpolationWorldTransform(tr);
  o.setLinearVelocity(btVector3(0, 0, 0));
  o.setAngularVelocity(btVector3(0, 0, 0));
  o.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  o.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  p.velocityOwed = false;
  o.setUserIndex(kTagCollider);
  o.setUserIndex2(id);
  // The body's id, or -1 for a static collider.
  o.setUserIndex3(p.body);
  const int group = groupOf(p);
  p.fatValid = false;
  if (!p.added) {
    addProxy(o, group, maskFor(group));
    p.added = true;
  } else {
    unpark(o, group, maskFor(group));
  }
  p.inWorld = true;
  if (p.kind == Kind::Static) {
    o.forceActivationState(ISLAND_SLEEPING);
    // Follows the proxy's creation or update, because the recorded box is read from it.
    noteStatic(p);
  } else {
    o.forceActivationState(ACTIVE_TAG);
    wakeKinematic(id);
  }
}

// Needs a live collider, which flush checks. The detach comes first because it relies on the old
// kind and body, both overwritten below.
void PhysicsWorld::Impl::buildCollider(int id, PhysicsWorld* self) {
  ColliderProxy& p = *colliders[id];
  Collider& c = *p.collider;
  detach(id);
  p.self = &c.transform();
  if (c.shapeType() == ColliderShape::Mesh && !meshOf(c)) return;  // empty: takes no part
  const int bid = findBody(c, self);
  p.trigger = c.isTrigger();
  p.layer = c.gameObject().layer;
  p.body = bid;
  Vec3 pos{}, lossy{1, 1, 1};
  Quat rot{};
  const bool ok = colliderPose(p, pos, rot, lossy);
  // Without a usable pose the shape is built at unit scale, and the query pose stays invalid as
  // detach left it.
  buildShape(p, ok ? lossy : Vec3{1, 1, 1});
  if (bid < 0) {
    p.kind = Kind::Static;
  } else {
    BodyProxy& b = *bodies[bid];
    // Only a solid, non-mesh collider on a dynamic body becomes a part. A trigger or mesh on that
    // same body gets its own kinematic object, as does any collider on a kinematic body. With no
    // body, even a trigger is static.
    p.kind = b.kinematic || p.trigger || c.shapeType() == ColliderShape::Mesh ? Kind::Kinematic
                                                                              : Kind::Part;
    p.memberPos = static_cast<int>(b.members.size());
    b.members.push_back(id);
    if (p.kind == Kind::Part) {
      b.parts.push_back(id);
      p.childIndex = -1;  // placed in the compound by the rebuild
      markDirty(bid);
    }
  }
  p.stop = p.kind == Kind::Part ? bodies[bid]->self : nullptr;
  remember(p);
  if (p.kind != Kind::Part) {
    addOwnObject(id, btTransform(bt(rot), bt(pos)));
    if (ok) setQueryPose(p, pos, rot);
  }
}

void PhysicsWorld::Impl::buildBody(int bid) {
  BodyProxy& b = *bodies[bid];
  const bool kin = b.rb->isKinematic();
  // Switching between kinematic and dynamic changes which kind the members need, so all are queued
  // and rebuilt later in the same flush. Other changes, such as mass, only mark the body dirty.
  if (!b.built || kin != b.kinematic) {
    b.built = true;
    b.kinematic = kin;
    for (int m : b.members) markPending(m);
  }
  if (kin) {
    // A kinematic body is represented by its colliders' own objects, so its Bullet body sits out.
    if (b.inWorld) {
      park(*b.body);
      b.inWorld = false;
    }
  } else {
    markDirty(bid);
  }
}

void PhysicsWorld::Impl::rebuildBody(int bid) {
  BodyProxy& b = *bodies[bid];
  Rigidbody& rb = *b.rb;
  if (b.kinematic) {
    if (b.inWorld) park(*b.body);
    b.inWorld = false;
    return;
  }
  Vec3 pos, s;
  Quat rot;
  worldPose(*b.self, {}, pos, rot, s);
  if (!pos.isFinite() || !finite(rot)) {
    if (!b.warned) {
      b.warned = true;
      log::warning("Rigidbody on '" + rb.gameObject().name +
                   "' has a non-finite pose; it is placed at the origin.");
    }
    pos = {};
    rot = {};
  }
  b.lossy = s;
  const btTransform bodyTr(bt(rot), bt(pos));
  const btTransform inv = bodyTr.inverse();
  // Taking children from the end means none has to be moved into a gap.
  while (b.compound.getNumChildShapes() > 0)
    b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
  for (size_t i = 0; i < b.parts.size(); ++i) {
    ColliderProxy& p = *colliders[b.parts[i]];
    Vec3 ppos, pscl;
    Quat prot;
    if (!colliderPose(p, ppos, prot, pscl)) {
      // A part without a usable pose sits at the body's origin.
      ppos = pos;
      prot = rot;
    }
    // The part's pose in the body's frame: with no rotation, a body at x = 5 and a part at x = 7
    // give x = 2.
    p.childLocal = inv * btTransform(bt(prot), bt(ppos));
    // Matches the order in which the children are added below.
    p.childIndex = static_cast<int>(i);
    setPartQueryPose(p, bodyTr);
  }
  // A lone part at the origin (a rocket's sphere) needs no compound, whose pairs allocate.
  b.direct = b.parts.size() == 1 && isIdentity(colliders[b.parts[0]]->childLocal);
  if (!b.direct)
    for (int part : b.parts)
      b.compound.addChildShape(colliders[part]->childLocal, colliders[part]->shape.shape);
  btCollisionShape* shape = b.direct          ? colliders[b.parts[0]]->shape.shape
                            : b.parts.empty() ? static_cast<btCollisionShape*>(&b.empty)
                                              : static_cast<btCollisionShape*>(&b.compound);
  const float mass = rb.mass();
  // Used as it is when there are no parts: mass 2 gives 0.2 per axis. Bullet turns zero inertia
  // into zero inverse inertia, and such a body could not be spun by torque.
  btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
  if (!b.parts.empty()) shape->calculateLocalInertia(mass, inertia);
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
    ci.m_friction = 0.6f;
    b.body = std::make_unique<btRigidBody>(ci);
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
  }
  btRigidBody& body = *b.body;
  body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                      btCollisionObject::CF_KINEMATIC_OBJECT |
                                                      btCollisionObject::CF_NO_CONTACT_RESPONSE));
  body.updateInertiaTensor();
  body.setCenterOfMassTransform(bodyTr);
  body.setLinearVelocity(bt(rb.velocity()));
  body.setAngularVelocity(bt(rb.angularVelocity()));
  body.setAngularFactor(rb.freezeRotation() ? 0.f : 1.f);
  // Set before addRigidBody, which otherwise gives the body the world's gravity.
  body.setFlags(rb.useGravity() ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setUserIndex(kTagBody);
  body.setUserIndex2(bid);
  body.setUserIndex3(bid);
  // A body with no parts touches nothing but still moves and falls.
  const int mask = b.parts.empty() ? 0 : maskFor(kDyn);
  if (!b.added) {
    world.addRigidBody(&body, kDyn, mask);
    b.added = true;
  } else {
    unpark(body, kDyn, mask);
  }
  // Bullet stores gravity as a force, so it is set again after each mass change: mass 2 under
  // -9.81 is stored as -19.62.
  body.setGravity(rb.useGravity() ? bt(gravity) : btVector3(0, 0, 0));
  body.forceActivationState(ACTIVE_TAG);
  body.activate(true);
  b.inWorld = true;
  // The pose and transform version this build used, kept as the starting point for later
  // comparisons.
  b.written = bodyTr;
  b.seen = b.self->worldVersion();
}

void PhysicsWorld::Impl::flush(PhysicsWorld* self) {
  if (!anyPending) return;
  const size_t before = pendingColliders.size();
  // Building can queue more work, so passes repeat until one adds nothing.
  while (anyPending) {
    anyPending = false;
    // Bodies first, so colliders find them built.
    for (size_t i = 0; i < pendingBodies.size(); ++i) {
      const int id = pendingBodies[i];
      BodyProxy& b = *bodies[id];
      if (!b.rb || !b.pending) continue;
      // Cleared before the build, so a request made during it is not lost.
      b.pending = false;
      buildBody(id);
    }
    pendingBodies.clear();
    for (size_t i = 0; i < pendingColliders.size(); ++i) {
      const int id = pendingColliders[i];
      ColliderProxy& p = *colliders[id];
      // Entries whose collider is gone, or which an earlier entry already handled, are skipped.
      if (!p.collider || !p.pending) continue;
      p.pending = false;
      buildCollider(id, self);
    }
    pendingColliders.clear();
    // Runs last so that ten parts joining one body cost a single rebuild.
    for (size_t i = 0; i < dirtyBodies.size(); ++i) {
      const int id = dirtyBodies[i];
      BodyProxy& b = *bodies[id];
      if (!b.dirty) continue;
      b.dirty = false;
      if (b.rb) rebuildBody(id);
    }
    dirtyBodies.clear();
  }
  // A scene's worth of new colliders: rebalance the broadphase trees now rather than over the
  // coming steps, so queries are quick at once.
  if (before >= 256) {
    broadphase.m_sets[0].optimizeTopDown(32);
    broadphase.m_sets[1].optimizeTopDown(32);
    broadphase.movers.optimizeTopDown(32);
    broadphase.treesChanged();
  }
}

}  // namespace engine
