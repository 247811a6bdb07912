// Physics world bookkeeping: the Bullet world, proxies coming and going, the step.
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/Log.h"
#include "platform/core/RecycledHeap.h"

namespace engine {

namespace {
// The world made last, not owned here. current() uses it as a shortcut, and the destructor clears
// it only if it still points to that world.
PhysicsWorld* g_world = nullptr;

void* btNew(size_t size) {
  return recycled::take(size);
}
void btDelete(void* p) {
  recycled::give(p);
}
}  // namespace

// ---------------------------------------------------------------- Impl

// Bullet's blocks come from the recycling heap: its broadphase frees and takes a tree node each
// time a proxy moves between its trees, which in play is every step. Set before the first
// Bullet object exists (at load, and again by the first world in case of an early one).
namespace {
// The local static makes the setup run once, however many callers there are. It returns a value so
// that a global or a member initialiser can trigger it.
bool routeBullet() {
  static const bool done = [] {
    btAlignedAllocSetCustom(btNew, btDelete);
    return true;
  }();
  return done;
}
[[maybe_unused]] const bool g_routedAtLoad = routeBullet();
}  // namespace

bool PhysicsWorld::Impl::routeAllocations() {
  return routeBullet();
}

PhysicsWorld::Impl::Impl(Engine& e)
    : engine(e),
      routed(routeAllocations()),
      dispatcher(&config),
      world(&dispatcher, &broadphase, &solver, &config) {
  // Bullet calls back into the dispatcher and the filter, so both need their way back to this Impl
  // before anything is added to the world.
  dispatcher.w = this;
  dispatcher.setNearCallback(nearCallback);
  filter.w = this;
  // Pairs are found per proxy, only when it leaves its fattened box, rather than tree against
  // tree on every step (which walks every moving proxy against every other, most of them movers
  // that never meet); a moving proxy's box reaches well ahead so that happens every few steps.
  broadphase.m_deferedcollide = false;
  broadphase.setVelocityPrediction(2.f);
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setForceUpdateAllAabbs(false);
  world.setGravity(bt(gravity));
  // Room is taken up front so that queries and removals of ordinary size need not grow these
  // lists.
  rayStack.reserve(128);
  rayEntries.reserve(512);
  rayBlocks.reserve(256);
  layerCandidates.reserve(8);
  removals.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
  // Components can outlive the world. Clearing their world_ and proxy_ keeps their later calls,
  // such as ~Collider, from reaching a world that is gone.
  for (auto& v : vehicles) {
    if (!v || !v->v) continue;
    v->v->world_ = nullptr;
    v->v->proxy_ = -1;
  }
  // A freed slot stays in the list with a null collider, so its Bullet object and its collider are
  // checked separately.
  for (auto& p : colliders) {
    if (!p) continue;
    if (p->added) removeProxy(*p->object);
    if (p->collider) {
      p->collider->world_ = nullptr;
      p->collider->proxy_ = -1;
    }
  }
  for (auto& b : bodies) {
    if (!b) continue;
    if (b->added) world.removeRigidBody(b->body.get());
    if (b->rb) {
      b->rb->world_ = nullptr;
      b->rb->proxy_ = -1;
    }
  }
}

int PhysicsWorld::Impl::findBody(const Collider& c, PhysicsWorld* self) const {
  // The search starts at the collider's own object and climbs, so the nearest registered body
  // wins. Bodies that are not registered, or belong to another world, are passed over; -1 means
  // the collider is static.
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    for (auto& comp : t->gameObject().components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (rb && rb->proxy_ >= 0 && rb->world_ == self) return rb->proxy_;
    }
  }
  return -1;
}

// Marks registered colliders on this object and everything below it, including those under a
// nested body, so that their owner is worked out again later.
void PhysicsWorld::Impl::markSubtree(GameObject& g, PhysicsWorld* self) {
  for (auto& comp : g.components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (c && c->proxy_ >= 0 && c->world_ == self) markPending(c->proxy_);
  }
  for (Transform* child : g.transform().children()) markSubtree(child->gameObject(), self);
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  g_world = this;
  engine.addFrameStep(
      FramePhase::FixedStep, step_order::kPhysics, *this,
      [](EngineSystem& s, float dt) { static_cast<PhysicsWorld&>(s).physicsStep(dt); });
}

PhysicsWorld::~PhysicsWorld() {
  if (g_world == this) g_world = nullptr;
}

PhysicsWorld& PhysicsWorld::current() {
  Engine& e = Engine::current();
  // The shortcut holds only while the last world made belongs to the current engine. With several
  // engines the lookup falls back to the engine's own service.
  if (g_world && &g_world->impl_->engine == &e) return *g_world;
  return e.service<PhysicsWorld>();
}

void PhysicsWorld::physicsStep(float dt) {
  Impl& w = *impl_;
  w.stepDt = dt;
  ++w.stepNo;
  // Changes made since the last step must reach Bullet before it simulates.
  w.syncAll(true, this);
  w.settleKinematics();
  w.curr.clear();
  w.stepVehicles(dt);
  ++w.pairRound;
  // With 0 substeps Bullet advances by exactly dt in one go, without splitting or interpolating.
  // The caller's fixed step therefore sets the rate.
  w.world.stepSimulation(dt, 0);
  for (int id : w.movedStatics) {
    ColliderProxy& p = *w.colliders[id];
    // Statics that moved are put back to sleep once the step has run. The kind is checked again
    // because the slot may have changed since it was listed, and the state is forced because
    // Bullet's plain setter ignores the change in some states.
    if (p.kind == Kind::Static && p.inWorld) p.object->forceActivationState(ISLAND_SLEEPING);
  }
  w.movedStatics.clear();
  w.writeBack();
  w.readVehicles();
  w.gatherContacts();
  w.diffPairs();
  // Events go out last, when Bullet has finished and the results are written back, so a handler
  // that adds or removes colliders doesn't do so in the middle of the simulation.
  w.deliverEvents();
}

void PhysicsWorld::sceneLoaded() {
  impl_->releaseParked();
}

void PhysicsWorld::componentDestroyed(Component& c) {
  // A cheap way out before the casts, since the types handled here are all behaviours.
  if (!c.asBehaviour()) return;
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    // A collider already removed when it was disabled has proxy_ -1 and is skipped.
    if (col->world_ == this && col->proxy_ >= 0) removeCollider(*col);
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    if (rb->world_ == this && rb->proxy_ >= 0) removeBody(*rb);
  } else if (auto* v = dynamic_cast<RaycastVehicle*>(&c)) {
    if (v->world_ == this && v->proxy_ >= 0) removeVehicle(*v);
  }
}

Vec3 PhysicsWorld::gravity() const {
  return impl_->gravity;
}

void PhysicsWorld::setGravity(Vec3 g) {
  if (!g.isFinite()) {
    log::warning("Physics gravity must be finite; kept the old value.");
    return;
  }
  Impl& w = *impl_;
  w.gravity = g;
  w.world.setGravity(bt(g));
  for (int bid : w.liveBodies) {
    BodyProxy& b = *w.bodies[bid];
    // Each simulated body that uses gravity gets the new value and is woken, as a sleeping one
    // would otherwise stay at rest. Bodies outside the simulation are left alone.
    if (b.inWorld && b.rb->useGravity()) {
      b.body->setGravity(bt(g));
      b.body->activate(true);
    }
  }
}

void PhysicsWorld::syncTransforms() {
  impl_->syncAll(false, this);
}

int PhysicsWorld::colliderCount() const {
  return static_cast<int>(impl_->liveColliders.size());
}
int PhysicsWorld::bodyCount() const {
  return static_cast<int>(impl_->liveBodies.size());
}

int PhysicsWorld::pairCount() const {
  return impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
}

void PhysicsWorld::addCollider(Collider& c) {
  // Already registered, so a second call would give one collider two slots.
  if (c.proxy_ >= 0) return;
  Impl& w = *impl_;
  int id;
  // Freed slots are reused before the list grows. Slots are held by pointer, so references to them
  // stay valid when it does grow, and an id keeps its meaning while its collider is registered.
  if (!w.freeColliders.empty()) {
    id = w.freeColliders.back();
    w.freeColliders.pop_back();
  } else {
    id = static_cast<int>(w.colliders.size());
    w.colliders.push_back(std::make_unique<ColliderProxy>());
    recycled::keepRoom(w.freeColliders, w.colliders.size());
  }
  ColliderProxy& p = *w.colliders[id];
  p.collider = &c;
  p.kind = Kind::None;
  p.warned = false;
  p.self = &c.transform();
  // Remembers the place in liveColliders, so that removal needs no search.
  p.livePos = static_cast<int>(w.liveColliders.size());
  w.liveColliders.push_back(id);
  w.noteLayerMember(c);
  c.world_ = this;
  c.proxy_ = id;
  // Only marked here; the work waits for a flush or sync, so several changes in a row are handled
  // together.
  w.markPending(id);
}

void PhysicsWorld::removeCollider(Collider& c, bool notify) {
  // Makes a repeated removal harmless, as when a disabled collider is destroyed.
  if (c.proxy_ < 0 || c.world_ != this) return;
  Impl& w = *impl_;
  const int id = c.proxy_;
  ColliderProxy& p = *w.colliders[id];
  // Pairs first, while the collider still knows its body; the exits go out once it is gone.
  const size_t base = w.removals.size();
  // Closes the gaps in place and keeps the order. If one of five pairs involves this collider, the
  // other four move to the front and resize() cuts the list to 4.
  size_t keep = 0;
  for (size_t r = 0; r < w.prev.size(); ++r) {
    const PairState& s = w.prev[r];
    if (s.lo != id && s.hi != id) {
      w.prev[keep++] = s;
      continue;
    }
    // Only trigger pairs produce exits. The bodies are taken from the stored pair and ordered with
    // this collider's side first.
    if (s.trigger && notify) {
      const bool isLo = s.lo == id;
      Collider* other = w.colliders[isLo ? s.hi : s.lo]->collider;
      w.removals.push_back({Ref<Collider>(&c), Ref<Collider>(other), isLo ? s.bodyLo : s.bodyHi,
                            isLo ? s.bodyHi : s.bodyLo});
    }
  }
  w.prev.resize(keep);
  w.detach(id);
  p.collider = nullptr;
  p.pending = false;
  p.chain.clear();
  // The slot can be handed to another collider, so the count lets a holder of the old id tell that
  // it has changed hands.
  ++p.gen;
  // The callback corrects the stored position of a member that moves within the list; without it a
  // later removal would take out the wrong entry.
  Impl::listRemove(w.liveColliders, p.livePos,
                   [&](int m, int pos) { w.colliders[m]->livePos = pos; });
  p.livePos = -1;
  w.noteLayerMember(c);
  w.freeColliders.push_back(id);
  c.world_ = nullptr;
  c.proxy_ = -1;
  // Handlers run only after all bookkeeping is done, so they see the collider as unregistered and
  // may add it again. `base` tells where this call's entries begin, because a handler can remove
  // another collider and queue more.
  w.deliverRemovals(base);
}

void PhysicsWorld::colliderChanged(Collider& c) {
  if (c.proxy_ >= 0 && c.world_ == this) impl_->markPending(c.proxy_);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
  // Guards against taking a second slot for a registered body.
  if (rb.proxy_ >= 0) return;
  Impl& w = *impl_;
  int id;
  if (!w.freeBodies.empty()) {
    id = w.freeBodies.back();
    w.freeBodies.pop_back();
  } else {
    id = static_cast<int>(w.bodies.size());
    w.bodies.push_back(std::make_unique<BodyProxy>());
    recycled::keepRoom(w.freeBodies, w.bodies.size());
  }
  BodyProxy& b = *w.bodies[id];
  b.rb = &rb;
  // A reused slot must not pass for a built body with its former owner's settings.
  b.built = false;
  b.warned = false;
  b.self = &rb.transform();
  b.livePos = static_cast<int>(w.liveBodies.size());
  w.liveBodies.push_back(id);
  rb.world_ = this;
  rb.proxy_ = id;
  w.markBodyPending(id);
  // Colliders already here may belong to this body now.
  w.markSubtree(rb.gameObject(), this);
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  if (rb.proxy_ < 0 || rb.world_ != this) return;
  Impl& w = *impl_;
  const int id = rb.proxy_;
  BodyProxy& b = *w.bodies[id];
  // Its colliders go back to static (or to a body further up) at the next flush.
  while (!b.members.empty()) {
    const int m = b.members.back();
    // The loop ends only because detach() takes the collider out of b.members. Marking it pending
    // afterwards lets the next flush find it a new owner.
    w.detach(m);
    w.markPending(m);
  }
  if (b.inWorld) {
    w.park(*b.body);
    b.inWorld = false;
  }
  if (b.direct) {
    // The body points straight at a shape instead of its compound here. Switching to the empty one
    // keeps the parked body from holding on to a shape that may be destroyed.
    b.body->setCollisionShape(&b.empty);
    b.direct = false;
  }
  while (b.compound.getNumChildShapes() > 0)
    b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
  b.parts.clear();
  b.rb = nullptr;
  b.pending = false;
  b.dirty = false;
  ++b.gen;
  Impl::listRemove(w.liveBodies, b.livePos, [&](int m, int pos) { w.bodies[m]->livePos = pos; });
  b.livePos = -1;
  w.freeBodies.push_back(id);
  rb.world_ = nullptr;
  rb.proxy_ = -1;
  // Force gathered but not yet applied must not act on the body if it is added again.
  rb.pendingForce_ = {};
}

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
  if (rb.proxy_ >= 0 && rb.world_ == this) impl_->markBodyPending(rb.proxy_);
}

void PhysicsWorld::bodyVelocityChanged(Rigidbody& rb) {
  if (rb.proxy_ < 0 || rb.world_ != this) return;
  BodyProxy& b = *impl_->bodies[rb.proxy_];
  if (!b.inWorld) return;  // picked up when the body is built
  b.body->setLinearVelocity(bt(rb.velocity()));
  b.body->setAngularVelocity(bt(rb.angularVelocity()));
  // Bullet does not move a sleeping body, so a new velocity would have no effect without this.
  b.body->activate(true);
}

bool PhysicsWorld::bodySleeping(const Rigidbody& rb) const {
  if (rb.proxy_ < 0 || rb.world_ != this) return false;
  const BodyProxy& b = *impl_->bodies[rb.proxy_];
  if (b.inWorld) return b.body->getActivationState() == ISLAND_SLEEPING;
  // Kinematic: its colliders sleep one by one.
  bool any = false;
  for (int m : b.members) {
    const ColliderProxy& p = *impl_->colliders[m];
    if (!p.inWorld) continue;
    // One collider still awake keeps the whole body awake. With none in the world, `any` stays
    // false and the body does not count as sleeping.
    if (p.object->getActivationState() != ISLAND_SLEEPING) return false;
    any = true;
  }
  return any;
}

void PhysicsWorld::wakeBody(Rigidbody& rb) {
  if (rb.proxy_ < 0 || rb.world_ != this) return;
  BodyProxy& b = *impl_->bodies[rb.proxy_];
  // A simulated body is woken as a whole, while kinematic colliders each have their own object to
  // wake.
  if (b.inWorld) b.body->activate(true);
  for (int m : b.members) {
    ColliderProxy& p = *impl_->colliders[m];
    if (p.inWorld && p.kind == Kind::Kinematic) impl_->wakeKinematic(m);
  }
}

void PhysicsWorld::staticSolids(std::vector<Collider*>& out) {
  Impl& w = *impl_;
  // Pending colliders are settled first, or the list would miss new ones and show old kinds.
  w.flush(this);
  out.clear();
  for (int id : w.liveColliders) {
    const ColliderProxy& p = *w.colliders[id];
    if (p.inWorld && p.kind == Kind::Static && !p.trigger) out.push_back(p.collider);
  }
}

void PhysicsWorld::watchStaticChanges(bool on) {
  impl_->watchStatics = on;
  // Changes still waiting are dropped, so watching again starts with an empty list.
  if (!on) impl_->staticChanges.clear();
}

void PhysicsWorld::takeStaticChanges(std::vector<StaticChange>& out) {
  auto& changes = impl_->staticChanges;
  // Adds to `out` without clearing it, unlike staticSolids. The queue is then emptied, so each
  // change is handed out once.
  out.insert(out.end(), changes.begin(), changes.end());
  changes.clear();
}

Rigidbody* PhysicsWorld::attachedBody(const Collider& c) const {
  if (c.proxy_ < 0 || c.world_ != this) return nullptr;
  impl_->flush(const_cast<PhysicsWorld*>(this));
  // The flush can change registrations, so the id is checked again before it is used as an index.
  if (c.proxy_ < 0) return nullptr;
  return impl_->attachedRb(c.proxy_);
}

}  // namespace engine
