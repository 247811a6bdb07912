// Trigger overlaps and solid contacts: found, diffed against the last step and delivered.
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/physics/Collision.h"

namespace engine {

// Turns each step's broadphase pairs into touches in curr and reports what changed to the
// Behaviours. The narrow phase comes first: nearPair settles convex trigger pairs itself and
// leaves the rest to Bullet's manifolds. gatherContacts then adds the manifolds' touches and sorts
// curr, diffPairs merges it with prev (also in key order) and queues events, and deliverEvents
// calls the handlers and adds the new pairs to prev. Colliders are known by slot number, with a
// generation that tells a reused slot from the old one.
int PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int index) const {
  if (o->getUserIndex() == kTagCollider) return o->getUserIndex2();
  if (o->getUserIndex() != kTagBody) return -1;
  const BodyProxy& b = *bodies[o->getUserIndex2()];
  // A direct body uses its one part's shape as its own, so Bullet's index is no child number here.
  if (b.direct) return b.parts[0];
  // Parts are kept in compound child order, so the child index picks the collider; one out of
  // range gives -1, which gatherContacts skips.
  return index >= 0 && index < static_cast<int>(b.parts.size()) ? b.parts[index] : -1;
}

// Null for a dynamic body: its object stands for several colliders, which callers must go through
// part by part.
const ColliderProxy* PhysicsWorld::Impl::ownProxy(const btCollisionObject* o) const {
  return o->getUserIndex() == kTagCollider ? colliders[o->getUserIndex2()].get() : nullptr;
}

[[gnu::always_inline]] inline bool PhysicsWorld::Impl::triggersMeet(const ColliderProxy& px,
                                                                    const ColliderProxy& py) {
  if (!px.q.valid || !py.q.valid) return false;
  // Broadphase boxes reach ahead of movers, so most candidates fail this cheap test first.
  const float reach = px.q.bound + py.q.bound;
  // Compared squared to save the root: bounds 1 and 2 at distance 3 give 9 <= 9, which goes on to
  // the exact test.
  return (px.q.pos - py.q.pos).sqrLength() <= reach * reach && shapesOverlap(px.q, py.q);
}

[[gnu::always_inline]] inline void PhysicsWorld::Impl::noteTriggerTouch(int x, int y,
                                                                       const ColliderProxy& px,
                                                                       const ColliderProxy& py) {
  // Ordered so that a pair has one key whichever side the broadphase lists first: 7 and 3 both
  // ways give lo 3, hi 7.
  const int lo = std::min(x, y), hi = std::max(x, y);
  // A minDist of 0 passes touching() for a trigger. The point is just midway between the two
  // positions, as no contact point is worked out.
  curr.push_back({.key = pairKey(lo, hi),
                  .lo = lo,
                  .hi = hi,
                  .trigger = true,
                  .minDist = 0,
                  .point = (px.q.pos + py.q.pos) * 0.5f});
}

[[gnu::always_inline]] inline void PhysicsWorld::Impl::testTriggerPair(btBroadphasePair& pair,
                                                                      int x, int y,
                                                                      const ColliderProxy& px,
                                                                      const ColliderProxy& py) {
  // The word holds round << 1 | answer: an overlap found in round 5 is stored as 11, which reads
  // back as round 5 and answer 1. Zero means not tested yet, as rounds start at 1.
  const auto last = reinterpret_cast<uintptr_t>(pair.m_internalInfo1);
  const auto round = static_cast<uint32_t>(last >> 1);
  bool meet;
  // Strictly older, because a shape stamped with the same round may have changed after that test.
  // Stored in round 5 with a shape also stamped 5, the pair is tested again.
  if (round != 0 && px.qRound < round && py.qRound < round) {
    meet = last & 1;
  } else {
    meet = triggersMeet(px, py);
    pair.m_internalInfo1 = reinterpret_cast<void*>(uintptr_t{pairRound} << 1 | meet);
  }
  // A kept answer must be noted too: a pair absent from curr looks ended to diffPairs and would
  // send an exit.
  if (meet) noteTriggerTouch(x, y, px, py);
}

// nearCallback runs for every pair the broadphase holds, every step: the trigger tests sit beside
// it and are made to inline (left to itself, the compiler kept some as calls), and each side's
// proxy is looked up once.
[[gnu::always_inline]] inline bool PhysicsWorld::Impl::triggerPair(btBroadphasePair& pair,
                                                                   const btCollisionObject* a,
                                                                   const btCollisionObject* b) {
  const ColliderProxy* pa = ownProxy(a);
  const ColliderProxy* pb = ownProxy(b);
  if (!((pa && pa->trigger) || (pb && pb->trigger))) return false;
  // The overlap tests know convex shapes only, so a mesh pair goes to Bullet and comes back
  // through gatherContacts. A body's parts need no such check, as its meshes have objects of their
  // own.
  if ((pa && pa->q.type == ColliderShape::Mesh) || (pb && pb->q.type == ColliderShape::Mesh))
    return false;
  if (pa && pb) {
    testTriggerPair(pair, a->getUserIndex2(), b->getUserIndex2(), *pa, *pb);
  } else {
    // A dynamic body: each of its parts against the trigger.
    const btCollisionObject* body = pa ? b : a;
    // Just one side has its own proxy here, and having passed the trigger test above, it must be
    // the trigger.
    const int trigger = pa ? a->getUserIndex2() : b->getUserIndex2();
    const ColliderProxy& pt = pa ? *pa : *pb;
    // Tested afresh each step, as the pair's one spare word can't hold an answer for each part.
    // Each part that overlaps becomes a touch with its own key.
    for (int part : bodies[body->getUserIndex2()]->parts) {
      const ColliderProxy& pp = *colliders[part];
      if (triggersMeet(pp, pt)) noteTriggerTouch(part, trigger, pp, pt);
    }
  }
  // True even without an overlap, so that Bullet makes no manifold for the pair.
  return true;
}

[[gnu::always_inline]] inline void PhysicsWorld::Impl::nearPair(btBroadphasePair& pair,
                                                                const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // Leaving before the velocities are paid spares movers that meet nothing but triggers the work.
  if (triggerPair(pair, a, b)) return;
  // Contacts and the solver read the movers' velocities.
  if (a->getUserIndex() == kTagCollider) payVelocity(*colliders[a->getUserIndex2()]);
  if (b->getUserIndex() == kTagCollider) payVelocity(*colliders[b->getUserIndex2()]);
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The entry for Bullet's own pair loop, which takes a plain function pointer. The cast relies on
// the dispatcher being ours, with w set.
void PhysicsWorld::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                                      const btDispatcherInfo& info) {
  static_cast<Dispatcher&>(d).w->nearPair(pair, info);
}

void PhysicsWorld::Impl::Dispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* cache,
                                                               const btDispatcherInfo& info,
                                                               btDispatcher* d) {
  if (info.m_deterministicOverlappingPairs) {  // sorted first: Bullet's own way
    btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, d);
    return;
  }
  btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
  // Bullet's collision callback doesn't ask for pairs to be removed, so a plain walk by index does
  // the same work.
  for (int i = 0; i < pairs.size(); ++i) w->nearPair(pairs[i], info);
}

// The capsule's cap centres, without the radius, which callers must add. Upright at height 2 with
// halfLen 0.5, they lie at 1.5 and 2.5.
void PhysicsWorld::Impl::segmentOf(const QueryShape& q, Vec3& a, Vec3& b) {
  const Vec3 ax = q.rot * axisVec(q.axis) * q.halfLen;
  a = q.pos - ax;
  b = q.pos + ax;
}

bool PhysicsWorld::Impl::shapesOverlap(const QueryShape& x, const QueryShape& y) {
  // Ordering the two by type halves the cases below, and relies on the enum's order.
  const QueryShape& a = x.type <= y.type ? x : y;  // Box < Sphere < Capsule
  const QueryShape& b = x.type <= y.type ? y : x;
  if (b.type == ColliderShape::Sphere) return overlaps(a, b.pos, b.radius);
  if (a.type == ColliderShape::Sphere) return overlaps(b, a.pos, a.radius);
  if (a.type == ColliderShape::Box && b.type == ColliderShape::Box) {
    if (axisAligned(a.rot) && axisAligned(b.rot)) {  // unturned boxes: their faces are the axes
      const Vec3 d = absv(a.pos - b.pos), r = a.half + b.half;
      // Boxes meet when no axis separates them; touching faces count. Halves 1 and 0.5 with
      // centres 1.5 apart on x still pass.
      return d.x <= r.x && d.y <= r.y && d.z <= r.z;
    }
    return geom::boxesOverlap(a.pos, a.rot, a.half, b.pos, b.rot, b.half);
  }
  // What is left has a capsule as b, and a box or capsule as a.
  Vec3 b0, b1;
  segmentOf(b, b0, b1);
  if (a.type == ColliderShape::Box)
    return geom::capsuleBoxOverlap(b0, b1, b.radius, a.pos, a.rot, a.half);
  Vec3 a0, a1;
  segmentOf(a, a0, a1);
  // A capsule is all points within its radius of its segment, so radii 0.5 and 0.3 meet once the
  // segments are within 0.8, compared as 0.64.
  const float r = a.radius + b.radius;
  return geom::sqDistSegmentSegment(a0, a1, b0, b1) <= r * r;
}

void PhysicsWorld::Impl::gatherContacts() {
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    // A manifold can outlive its contact points while the boxes still overlap; it is no touch
    // then.
    if (np == 0) continue;
    // The deepest point stands for the manifold. Distance is negative in penetration, so -0.02
    // wins over 0.005.
    int best = 0;
    for (int j = 1; j < np; ++j)
      if (m->getContactPoint(j).getDistance() < m->getContactPoint(best).getDistance()) best = j;
    const btManifoldPoint& pt = m->getContactPoint(best);
    const int a = colliderOf(m->getBody0(), pt.m_index0);
    const int b = colliderOf(m->getBody1(), pt.m_index1);
    if (a < 0 || b < 0 || a == b) continue;
    Touch s;
    s.lo = std::min(a, b);
    s.hi = std::max(a, b);
    s.key = pairKey(s.lo, s.hi);
    // Trigger pairs that get here are those with a mesh.
    s.trigger = colliders[a]->trigger || colliders[b]->trigger;
    s.minDist = pt.getDistance();
    s.point = (vec(pt.getPositionWorldOnA()) + vec(pt.getPositionWorldOnB())) * 0.5f;
    const Vec3 nb = vec(pt.m_normalWorldOnB);  // from body 1 towards body 0
    // With a = 7 as body 0 and b = 3 as body 1, lo is 3 and the normal points towards 7, so it is
    // turned round.
    s.normalToLo = s.lo == a ? nb : -nb;
    curr.push_back(s);
  }
  // Key order is what diffPairs merges by. Within a key the deepest comes first, and that is the
  // one unique keeps: of 0.004 and -0.01, the latter stays.
  std::sort(curr.begin(), curr.end(), [](const Touch& x, const Touch& y) {
    return x.key < y.key || (x.key == y.key && x.minDist < y.minDist);
  });
  curr.erase(std::unique(curr.begin(), curr.end(),
                         [](const Touch& x, const Touch& y) { return x.key == y.key; }),
             curr.end());
}

// A trigger needs real overlap, while a solid counts from just outside: a gap of 0.005 is a touch
// for solids but not for triggers.
bool PhysicsWorld::Impl::touching(const Touch& s) {
  return s.trigger ? s.minDist <= 0 : s.minDist <= kContactSlop;
}

// Keeps both generations, so that deliverEvents can tell if a slot changed hands in between.
void PhysicsWorld::Impl::pushEvent(EventType type, const PairState& s) {
  ColliderProxy& lo = *colliders[s.lo];
  ColliderProxy& hi = *colliders[s.hi];
  events.push_back(
      {type, s, lo.gen, hi.gen, Ref<Collider>(lo.collider), Ref<Collider>(hi.collider)});
}

// The pairs that still touch stay where they are in prev, keeping the bodies that heard their
// enter; the rest close up behind them.
void PhysicsWorld::Impl::diffPairs() {
  events.clear();
  size_t i = 0, j = 0, kept = 0;
  while (i < prev.size() || j < curr.size()) {
    // The pair is in prev alone, so it has ended. Solid pairs have no exit event and just drop
    // out.
    if (j == curr.size() || (i < prev.size() && prev[i].key < curr[j].key)) {
      if (prev[i].trigger) pushEvent(EventType::Exit, prev[i]);
      ++i;
    } else if (i == prev.size() || curr[j].key < prev[i].key) {
      // A new pair still too far apart is neither reported nor remembered, so it counts as new
      // again next step. One that touches enters prev in deliverEvents, not here.
      if (touching(curr[j]))
        pushEvent(curr[j].trigger ? EventType::Enter : EventType::Collide, curr[j]);
      ++j;
    } else {
      const PairState& was = prev[i];
      const Touch& now = curr[j];
      if (was.trigger != now.trigger) {
        // One side turned trigger or back: a different kind of pair.
        if (was.trigger) pushEvent(EventType::Exit, was);
        if (touching(now)) pushEvent(now.trigger ? EventType::Enter : EventType::Collide, now);
      } else if (!now.trigger || touching(now)) {
        // The check avoids moving an element onto itself when nothing before it was dropped.
        if (kept != i) prev[kept] = std::move(prev[i]);
        // Assigns the Touch half alone, so bodyLo and bodyHi survive.
        static_cast<Touch&>(prev[kept++]) = now;
      } else {
        pushEvent(EventType::Exit, was);
      }
      ++i;
      ++j;
    }
  }
  prev.resize(kept);
}

// False once the collider left its slot, the slot went to another or the proxy was torn down.
bool PhysicsWorld::Impl::live(int id, uint32_t gen) const {
  const ColliderProxy& p = *colliders[id];
  return p.collider && p.gen == gen && p.kind != Kind::None;
}

GameObject* PhysicsWorld::Impl::bodyObjectOf(const Collider& c) const {
  if (c.proxy_ < 0) return nullptr;
  const ColliderProxy& p = *colliders[c.proxy_];
  return p.body >= 0 && bodies[p.body]->rb ? &bodies[p.body]->rb->gameObject() : nullptr;
}

void PhysicsWorld::Impl::sendTrigger(Collider& self, GameObject* selfBody, Collider& other, bool enter) {
  auto call = [&](Behaviour& b) {
    if (enter)
      b.onTriggerEnter(other);
    else
      b.onTriggerExit(other);
  };
  GameObject& g = self.gameObject();
  sendTo(g, call);
  // A collider on the body's own object would otherwise hear the event twice.
  if (selfBody && selfBody != &g) sendTo(*selfBody, call);
}

Vec3 PhysicsWorld::Impl::velocityOf(int id) {
  ColliderProxy& p = *colliders[id];
  // The body's stored velocity, not the one its Bullet object has now.
  if (p.kind == Kind::Part) return vec(bodies[p.body]->preVelocity);
  if (p.kind == Kind::Kinematic) {
    // Must come before the read, or the object still holds an older velocity.
    payVelocity(p);
    return vec(p.object->getLinearVelocity());
  }
  return {};
}

// Both ids must be live, as their colliders are used unchecked; deliverEvents tests this before
// each call.
void PhysicsWorld::Impl::sendCollision(int selfId, int otherId, Vec3 point, Vec3 normalToSelf) {
  Collider& self = *colliders[selfId]->collider;
  Collider& other = *colliders[otherId]->collider;
  Collision c;
  c.collider = &other;
  c.rigidbody = attachedRb(otherId);
  c.thisCollider = &self;
  c.point = point;
  c.normal = normalToSelf;
  // The other's motion as seen from self: other at 2 and self at 5 along x give -3.
  c.relativeVelocity = velocityOf(otherId) - velocityOf(selfId);
  auto call = [&](Behaviour& b) { b.onCollisionEnter(c); };
  GameObject& g = self.gameObject();
  sendTo(g, call);
  Rigidbody* rb = attachedRb(selfId);
  if (rb && &rb->gameObject() != &g) sendTo(rb->gameObject(), call);
}

Rigidbody* PhysicsWorld::Impl::attachedRb(int id) const {
  const ColliderProxy& p = *colliders[id];
  return p.body >= 0 ? bodies[p.body]->rb : nullptr;
}

void PhysicsWorld::Impl::deliverEvents() {
  bool appended = false;
  for (size_t k = 0; k < events.size(); ++k) {
    // A copy, so the pair and its refs hold whatever the handlers do to the list.
    const PairEvent e = events[k];
    Collider* lo = e.lo.get();
    Collider* hi = e.hi.get();
    if (!lo || !hi) continue;
    // Exits skip the live test, so a collider that left physics but still exists hears its exit.
    if (e.type == EventType::Exit) {
      sendTrigger(*lo, e.pair.bodyLo.get(), *hi, false);
      sendTrigger(*hi, e.pair.bodyHi.get(), *lo, false);
      continue;
    }
    // Something earlier in this batch may have taken either side out of physics.
    if (!live(e.pair.lo, e.genLo) || !live(e.pair.hi, e.genHi)) continue;
    GameObject* bodyLo = bodyObjectOf(*lo);
    GameObject* bodyHi = bodyObjectOf(*hi);
    // Stored before any handler runs, so code called from one finds the pair in prev. The body
    // objects are noted for the later exit.
    prev.push_back(e.pair);
    prev.back().bodyLo = Ref<GameObject>(bodyLo);
    prev.back().bodyHi = Ref<GameObject>(bodyHi);
    appended = true;
    if (e.type == EventType::Enter) {
      sendTrigger(*lo, bodyLo, *hi, true);
      // The first side's handlers may have removed either collider; the second side then hears
      // nothing.
      if (live(e.pair.lo, e.genLo) && live(e.pair.hi, e.genHi))
        sendTrigger(*hi, bodyHi, *lo, true);
    } else {
      sendCollision(e.pair.lo, e.pair.hi, e.pair.point, e.pair.normalToLo);
      if (live(e.pair.lo, e.genLo) && live(e.pair.hi, e.genHi))
        sendCollision(e.pair.hi, e.pair.lo, e.pair.point, -e.pair.normalToLo);
    }
  }
  events.clear();
  // New pairs went on the end, and the next diffPairs needs key order. Without any, no sort is
  // needed.
  if (appended)
    std::sort(prev.begin(), prev.end(),
              [](const PairState& x, const PairState& y) { return x.key < y.key; });
}

// Delivers the entries from base on and leaves earlier ones to whoever queued them: with base 2
// and five entries, 2 to 4 go out and 0 and 1 stay.
void PhysicsWorld::Impl::deliverRemovals(size_t base) {
  for (size_t k = base; k < removals.size(); ++k) {
    // Copied, and the size read again each turn, because a handler may add removals; those added
    // go out in this same loop.
    const RemovalExit r = removals[k];
    Collider* gone = r.gone.get();
    Collider* other = r.other.get();
    if (!gone || !other) continue;
    sendTrigger(*other, r.otherBody.get(), *gone, false);
    sendTrigger(*gone, r.goneBody.get(), *other, false);
  }
  removals.resize(base);
}

}  // namespace engine
