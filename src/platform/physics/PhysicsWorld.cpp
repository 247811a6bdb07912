#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

static_assert(sizeof(btScalar) == sizeof(float), "single-precision Bullet expected");
static_assert(sizeof(engine::Vec3) == 3 * sizeof(float));

namespace engine {

namespace detail {
// The triangle index over a mesh collider's own arrays (shared and never changed in place).
struct MeshBvh {
  btTriangleIndexVertexArray array;
  btBvhTriangleMeshShape shape;
  MeshBvh(const std::vector<Vec3>& v, const std::vector<int>& t)
      : array(static_cast<int>(t.size() / 3), const_cast<int*>(t.data()), 3 * sizeof(int),
              static_cast<int>(v.size()), const_cast<btScalar*>(&v.data()->x), sizeof(Vec3)),
        shape(&array, true, true) {}
};
}  // namespace detail

namespace {

PhysicsWorld* g_world = nullptr;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMinDim = 1e-4f;
// Solid contacts count from this close; they last while the pair keeps contact points.
constexpr float kContactSlop = 0.01f;

// Who may touch whom: nothing between two static colliders, triggers with any body, solids only
// where a dynamic body takes part.
enum Group : int {
  kStaticSolid = 1,
  kStaticTrigger = 2,
  kKinSolid = 4,
  kKinTrigger = 8,
  kDyn = 16
};
constexpr int maskFor(int g) {
  switch (g) {
    case kStaticSolid:
      return kDyn | kKinTrigger;
    case kStaticTrigger:
      return kKinSolid | kKinTrigger | kDyn;
    case kKinSolid:
      return kStaticTrigger | kKinTrigger | kDyn;
    default:
      return kStaticSolid | kStaticTrigger | kKinSolid | kKinTrigger | kDyn;
  }
}

constexpr int kTagCollider = 1, kTagBody = 2;

// Static: no body. Kinematic: an object of its own that follows its transform (colliders of
// kinematic bodies, and triggers and meshes of dynamic ones). Part: a child of a dynamic body.
enum class Kind : uint8_t { None, Static, Kinematic, Part };

btVector3 bt(Vec3 v) {
  return {v.x, v.y, v.z};
}
btQuaternion bt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
Vec3 vec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
Quat quat(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
Vec3 absv(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float comp(Vec3 v, int i) {
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}
Vec3 axisVec(int i) {
  return i == 0 ? Vec3{1, 0, 0} : i == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
}
bool isIdentity(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return t.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(q.w()) - 1) < 1e-6f;
}
bool finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

void* btNew(size_t size) {
  return ::operator new(size);
}
void btDelete(void* p) {
  ::operator delete(p);
}

// A transform's local pose, compared bit for bit (NaNs included).
struct LocalPose {
  Vec3 p;
  Quat r;
  Vec3 s;
  explicit LocalPose(const Transform& t)
      : p(t.localPosition()), r(t.localRotation()), s(t.localScale()) {}
  bool operator==(const LocalPose& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
static_assert(sizeof(LocalPose) == 10 * sizeof(float));

struct Link {
  const Transform* t;
  LocalPose pose;
};

void snapshot(std::vector<Link>& chain, const Transform* t, const Transform* stop) {
  chain.clear();
  for (; t && t != stop; t = t->parent()) chain.push_back({t, LocalPose(*t)});
}

// True when no transform from t up to `stop` (exclusive) has changed or moved in the hierarchy.
bool unchanged(const std::vector<Link>& chain, const Transform* t, const Transform* stop) {
  for (const Link& l : chain) {
    if (t != l.t || !(LocalPose(*t) == l.pose)) return false;
    t = t->parent();
  }
  return t == stop;
}

// World pose of a local point of t, t's world rotation and lossy scale, in one walk.
void worldPose(const Transform& t, Vec3 local, Vec3& pos, Quat& rot, Vec3& scl) {
  Vec3 p = local;
  Quat r{};
  Vec3 s{1, 1, 1};
  for (const Transform* x = &t; x; x = x->parent()) {
    const Vec3 ls = x->localScale();
    const Quat lr = x->localRotation();
    p = x->localPosition() + lr * scale(ls, p);
    r = lr * r;
    s = scale(ls, s);
  }
  pos = p;
  rot = r.normalized();
  scl = s;
}

Vec3 centerOf(const Collider& c) {
  switch (c.shapeType()) {
    case ColliderShape::Box:
      return static_cast<const BoxCollider&>(c).center();
    case ColliderShape::Sphere:
      return static_cast<const SphereCollider&>(c).center();
    case ColliderShape::Capsule:
      return static_cast<const CapsuleCollider&>(c).center();
    default:
      return {};
  }
}

// Shape storage reused in place, so size changes and slot reuse allocate nothing.
struct ShapeStore {
  static constexpr size_t kSize = std::max(
      {sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape), sizeof(btCapsuleShapeX),
       sizeof(btCapsuleShapeZ), sizeof(btScaledBvhTriangleMeshShape)});
  alignas(16) unsigned char buf[kSize];
  btCollisionShape* shape = nullptr;

  ShapeStore() = default;
  ShapeStore(const ShapeStore&) = delete;
  ShapeStore& operator=(const ShapeStore&) = delete;
  ~ShapeStore() { reset(); }
  void reset() {
    if (shape) shape->~btCollisionShape();
    shape = nullptr;
  }
  template <class T, class... A>
  T* make(A&&... a) {
    reset();
    T* t = ::new (static_cast<void*>(buf)) T(std::forward<A>(a)...);
    shape = t;
    return t;
  }
};

// The collider as queries see it, in world space.
struct QueryShape {
  ColliderShape type = ColliderShape::Box;
  Vec3 pos{};
  Quat rot{};
  Vec3 half{};        // box
  float radius = 0;   // sphere, capsule
  float halfLen = 0;  // capsule: half the distance between the cap centres
  int axis = 1;
  Vec3 scale{1, 1, 1};  // mesh
  float bound = 0;      // bounding sphere radius about pos
  const detail::MeshBvh* mesh = nullptr;
  bool valid = false;
};

struct ColliderProxy {
  Collider* collider = nullptr;
  uint32_t gen = 0;
  Kind kind = Kind::None;
  Kind addedKind = Kind::None;
  bool pending = false;
  bool inWorld = false;  // taking part
  bool added = false;    // in the Bullet world, taking part or parked
  bool trigger = false;
  bool warned = false;
  int body = -1;
  int childIndex = -1;
  int livePos = -1;
  int memberPos = -1;
  const Transform* self = nullptr;
  const Transform* stop = nullptr;  // parts: their body's transform
  ShapeStore shape;
  std::unique_ptr<btRigidBody> object;
  std::vector<Link> chain;
  Vec3 scale{};
  btTransform childLocal = btTransform::getIdentity();
  QueryShape q;
};

struct BodyProxy {
  Rigidbody* rb = nullptr;
  uint32_t gen = 0;
  bool pending = false;
  bool dirty = false;
  bool built = false;
  bool kinematic = false;
  bool inWorld = false;  // taking part
  bool added = false;    // in the Bullet world, taking part or parked
  bool direct = false;   // one part at the body's origin: its shape is the body's shape
  bool warned = false;
  int livePos = -1;
  const Transform* self = nullptr;
  std::vector<int> members;  // attached colliders
  std::vector<int> parts;    // compound children, in child order
  btCompoundShape compound{false};
  btEmptyShape empty;
  std::unique_ptr<btRigidBody> body;
  std::vector<Link> chain;
  Vec3 lossy{1, 1, 1};
  btVector3 preVelocity{0, 0, 0};
  btTransform written = btTransform::getIdentity();
};

struct PairState {
  uint64_t key = 0;
  int lo = -1, hi = -1;
  bool trigger = false;
  float minDist = 0;
  Vec3 point{};
  Vec3 normalToLo{};  // from hi towards lo
  // The body objects that heard the enter, so the exit reaches them even if the body is gone.
  Ref<GameObject> bodyLo, bodyHi;
};

enum class EventType : uint8_t { Exit, Enter, Collide };

struct Event {
  EventType type;
  PairState pair;
  uint32_t genLo = 0, genHi = 0;
  Ref<Collider> lo, hi;
};

struct RemovalExit {
  Ref<Collider> gone, other;
  Ref<GameObject> goneBody, otherBody;
};

uint64_t pairKey(int a, int b) {
  return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
}

template <class Fn>
void sendTo(GameObject& g, Fn fn) {
  if (!g.activeInHierarchy()) return;
  for (size_t i = 0; i < g.components().size(); ++i) {
    if (!g.activeInHierarchy()) return;
    if (Behaviour* b = g.components()[i]->asBehaviour()) fn(*b);
  }
}

}  // namespace

struct PhysicsWorld::Impl {
  // Bullet allocations go through operator new so allocation counters see them; set before the
  // first Bullet object exists.
  static bool routeAllocations() {
    static const bool done = [] {
      btAlignedAllocSetCustom(btNew, btDelete);
      return true;
    }();
    return done;
  }

  struct PairFilter : btOverlapFilterCallback {
    Impl* w = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
          !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
      // Colliders of one body never meet each other.
      const int ba = static_cast<btCollisionObject*>(a->m_clientObject)->getUserIndex3();
      const int bb = static_cast<btCollisionObject*>(b->m_clientObject)->getUserIndex3();
      return ba < 0 || ba != bb;
    }
  };

  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    Impl* w = nullptr;
  };

  // Trigger pairs of convex shapes are settled by an exact overlap test at the poses the step
  // starts from; only solid pairs (and meshes) need Bullet's contact manifolds.
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                           const btDispatcherInfo& info) {
    Impl& w = *static_cast<Dispatcher&>(d).w;
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!w.triggerPair(a, b)) btCollisionDispatcher::defaultNearCallback(pair, d, info);
  }

  explicit Impl(Engine& e)
      : engine(e),
        routed(routeAllocations()),
        dispatcher(&config),
        world(&dispatcher, &broadphase, &solver, &config) {
    dispatcher.w = this;
    dispatcher.setNearCallback(nearCallback);
    filter.w = this;
    // Pairs are found once per step, tree against tree, rather than for each moved proxy; and a
    // moving proxy's box reaches ahead, so it is not re-inserted on every step.
    broadphase.m_deferedcollide = true;
    broadphase.setVelocityPrediction(0.5f);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setForceUpdateAllAabbs(false);
    world.setGravity(bt(gravity));
    rayStack.reserve(128);
  }

  ~Impl() {
    for (auto& p : colliders) {
      if (!p) continue;
      if (p->added) world.removeRigidBody(p->object.get());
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

  Engine& engine;
  bool routed;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  PairFilter filter;
  Vec3 gravity{0, -9.81f, 0};

  std::vector<std::unique_ptr<ColliderProxy>> colliders;
  std::vector<int> freeColliders, liveColliders, pendingColliders;
  std::vector<std::unique_ptr<BodyProxy>> bodies;
  std::vector<int> freeBodies, liveBodies, pendingBodies, dirtyBodies;
  bool anyPending = false;
  std::vector<int> movedStatics;
  std::vector<PairState> prev, curr, next;
  std::vector<Event> events;
  std::vector<RemovalExit> removals;
  std::vector<std::pair<const btDbvtNode*, float>> rayStack;
  float stepDt = Time::kFixedDeltaTime;

  // ------------------------------------------------------------ bookkeeping

  // Queues a proxy once for the next flush.
  void queueOnce(bool& flag, std::vector<int>& list, int id) {
    if (flag) return;
    flag = true;
    list.push_back(id);
    anyPending = true;
  }
  void markPending(int id) { queueOnce(colliders[id]->pending, pendingColliders, id); }
  void markBodyPending(int id) { queueOnce(bodies[id]->pending, pendingBodies, id); }
  void markDirty(int id) { queueOnce(bodies[id]->dirty, dirtyBodies, id); }

  static void listRemove(std::vector<int>& list, int pos, auto&& setPos) {
    const int last = list.back();
    list[pos] = last;
    setPos(last, pos);
    list.pop_back();
  }

  int findBody(const Collider& c, PhysicsWorld* self) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
      for (auto& comp : t->gameObject().components()) {
        auto* rb = dynamic_cast<Rigidbody*>(comp.get());
        if (rb && rb->proxy_ >= 0 && rb->world_ == self) return rb->proxy_;
      }
    }
    return -1;
  }

  void markSubtree(GameObject& g, PhysicsWorld* self) {
    for (auto& comp : g.components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      if (c && c->proxy_ >= 0 && c->world_ == self) markPending(c->proxy_);
    }
    for (Transform* child : g.transform().children()) markSubtree(child->gameObject(), self);
  }

  // ------------------------------------------------------------ shapes and poses

  detail::MeshBvh* meshOf(const Collider& c) {
    const auto& mc = static_cast<const MeshCollider&>(c);
    if (!mc.data_ || mc.data_->triangles.empty()) return nullptr;
    if (!mc.data_->bvh)
      mc.data_->bvh = std::make_shared<detail::MeshBvh>(mc.data_->vertices, mc.data_->triangles);
    return mc.data_->bvh.get();
  }

  // Builds the Bullet shape and the query shape for a lossy scale.
  void buildShape(ColliderProxy& p, Vec3 lossy) {
    const Collider& c = *p.collider;
    const Vec3 as = absv(lossy);
    QueryShape& q = p.q;
    q.type = c.shapeType();
    switch (c.shapeType()) {
      case ColliderShape::Box: {
        const Vec3 size = static_cast<const BoxCollider&>(c).size();
        Vec3 h = scale(size, as) * 0.5f;
        h = {std::max(h.x, kMinDim), std::max(h.y, kMinDim), std::max(h.z, kMinDim)};
        auto* s = p.shape.make<btBoxShape>(bt(h));
        // The margin sits inside a box; keep it smaller than thin boxes.
        const float m = std::min({h.x, h.y, h.z});
        if (m < 2 * s->getMargin()) s->setMargin(m * 0.5f);
        q.half = h;
        q.bound = h.length();
        break;
      }
      case ColliderShape::Sphere: {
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
        const float ra = std::max(comp(as, (axis + 1) % 3), comp(as, (axis + 2) % 3));
        const float r = std::max(cc.radius() * ra, kMinDim);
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
        p.shape.make<btScaledBvhTriangleMeshShape>(&m->shape, bt(lossy));
        q.mesh = m;
        q.scale = lossy;
        const btVector3 mn = m->shape.getLocalAabbMin(), mx = m->shape.getLocalAabbMax();
        const Vec3 far{std::max(std::fabs(mn.x()), std::fabs(mx.x())),
                       std::max(std::fabs(mn.y()), std::fabs(mx.y())),
                       std::max(std::fabs(mn.z()), std::fabs(mx.z()))};
        q.bound = scale(far, as).length();
        break;
      }
    }
    p.scale = lossy;
  }

  bool colliderPose(ColliderProxy& p, Vec3& pos, Quat& rot, Vec3& scl) {
    worldPose(*p.self, centerOf(*p.collider), pos, rot, scl);
    if (pos.isFinite() && finite(rot) && scl.isFinite()) return true;
    if (!p.warned) {
      p.warned = true;
      log::warning("Collider on '" + p.collider->gameObject().name +
                   "' has a non-finite pose; it keeps its last one.");
    }
    return false;
  }

  void setQueryPose(ColliderProxy& p, Vec3 pos, Quat rot) {
    p.q.pos = pos;
    p.q.rot = rot;
    p.q.valid = true;
  }

  void setPartQueryPose(ColliderProxy& p, const btTransform& bodyTr) {
    const btTransform w = bodyTr * p.childLocal;
    setQueryPose(p, vec(w.getOrigin()), quat(w.getRotation()));
  }

  int groupOf(const ColliderProxy& p) const {
    if (p.kind == Kind::Static) return p.trigger ? kStaticTrigger : kStaticSolid;
    return p.trigger ? kKinTrigger : kKinSolid;
  }

  // ------------------------------------------------------------ build and tear down

  // Objects that leave physics stay in the Bullet world, switched off, so that bringing them back
  // (pooled objects, above all) allocates nothing. Scene loads clear out the unused ones.
  void park(btRigidBody& o) {
    btBroadphaseProxy* h = o.getBroadphaseHandle();
    h->m_collisionFilterGroup = 0;
    h->m_collisionFilterMask = 0;
    broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(h, &dispatcher);
    o.forceActivationState(DISABLE_SIMULATION);
    o.setLinearVelocity(btVector3(0, 0, 0));
    o.setAngularVelocity(btVector3(0, 0, 0));
  }

  // Back in with new filters; its shape may have changed, so its old pairs go.
  void unpark(btRigidBody& o, int group, int mask) {
    btBroadphaseProxy* h = o.getBroadphaseHandle();
    h->m_collisionFilterGroup = group;
    h->m_collisionFilterMask = mask;
    broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(h, &dispatcher);
    world.updateSingleAabb(&o);
  }

  void releaseParked() {
    for (auto& p : colliders) {
      if (p->collider || !p->added) continue;
      world.removeRigidBody(p->object.get());
      p->added = false;
    }
    for (auto& b : bodies) {
      if (b->rb || !b->added) continue;
      world.removeRigidBody(b->body.get());
      b->added = false;
    }
  }

  void detach(int id) {
    ColliderProxy& p = *colliders[id];
    if (p.inWorld) {
      park(*p.object);
      p.inWorld = false;
    }
    if (p.body >= 0) {
      BodyProxy& b = *bodies[p.body];
      if (p.kind == Kind::Part) {
        // Out of the compound now: the shape's storage may be reused before the rebuild, which
        // renumbers the children (nothing reads child indices before it).
        if (b.direct) {
          b.body->setCollisionShape(&b.empty);
          b.direct = false;
        }
        b.compound.removeChildShape(p.shape.shape);
        std::erase(b.parts, id);
        markDirty(p.body);
      }
      listRemove(b.members, p.memberPos, [&](int m, int pos) { colliders[m]->memberPos = pos; });
    }
    p.kind = Kind::None;
    p.body = -1;
    p.childIndex = -1;
    p.memberPos = -1;
    p.q.valid = false;
  }

  void addOwnObject(int id, const btTransform& tr) {
    ColliderProxy& p = *colliders[id];
    if (!p.object) {
      btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, p.shape.shape);
      ci.m_friction = 0.6f;
      p.object = std::make_unique<btRigidBody>(ci);
    } else {
      p.object->setCollisionShape(p.shape.shape);
    }
    btRigidBody& o = *p.object;
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= p.kind == Kind::Static ? btCollisionObject::CF_STATIC_OBJECT
                                    : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setWorldTransform(tr);
    o.setInterpolationWorldTransform(tr);
    o.setLinearVelocity(btVector3(0, 0, 0));
    o.setAngularVelocity(btVector3(0, 0, 0));
    o.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    o.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    o.setUserIndex(kTagCollider);
    o.setUserIndex2(id);
    o.setUserIndex3(p.body);
    const int group = groupOf(p);
    // Static and kinematic objects sit in different lists of the world: a change means re-adding.
    if (p.added && p.addedKind != p.kind) {
      world.removeRigidBody(&o);
      p.added = false;
    }
    if (!p.added) {
      world.addRigidBody(&o, group, maskFor(group));
      p.added = true;
      p.addedKind = p.kind;
    } else {
      unpark(o, group, maskFor(group));
    }
    if (p.kind == Kind::Static) {
      o.forceActivationState(ISLAND_SLEEPING);
    } else {
      o.forceActivationState(ACTIVE_TAG);
      o.activate(true);
    }
    p.inWorld = true;
  }

  void buildCollider(int id, PhysicsWorld* self) {
    ColliderProxy& p = *colliders[id];
    Collider& c = *p.collider;
    detach(id);
    p.self = &c.transform();
    if (c.shapeType() == ColliderShape::Mesh && !meshOf(c)) return;  // empty: takes no part
    const int bid = findBody(c, self);
    p.trigger = c.isTrigger();
    p.body = bid;
    Vec3 pos{}, lossy{1, 1, 1};
    Quat rot{};
    const bool ok = colliderPose(p, pos, rot, lossy);
    buildShape(p, ok ? lossy : Vec3{1, 1, 1});
    if (bid < 0) {
      p.kind = Kind::Static;
    } else {
      BodyProxy& b = *bodies[bid];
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
    snapshot(p.chain, p.self, p.stop);
    if (p.kind != Kind::Part) {
      addOwnObject(id, btTransform(bt(rot), bt(pos)));
      if (ok) setQueryPose(p, pos, rot);
    }
  }

  void buildBody(int bid) {
    BodyProxy& b = *bodies[bid];
    const bool kin = b.rb->isKinematic();
    if (!b.built || kin != b.kinematic) {
      b.built = true;
      b.kinematic = kin;
      for (int m : b.members) markPending(m);
    }
    if (kin) {
      if (b.inWorld) {
        park(*b.body);
        b.inWorld = false;
      }
    } else {
      markDirty(bid);
    }
  }

  // Puts a dynamic body's parts into its compound and the body into the world.
  void rebuildBody(int bid) {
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
    while (b.compound.getNumChildShapes() > 0)
      b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
    for (size_t i = 0; i < b.parts.size(); ++i) {
      ColliderProxy& p = *colliders[b.parts[i]];
      Vec3 ppos, pscl;
      Quat prot;
      if (!colliderPose(p, ppos, prot, pscl)) {
        ppos = pos;
        prot = rot;
      }
      p.childLocal = inv * btTransform(bt(prot), bt(ppos));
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
    body.setFlags(rb.useGravity() ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                  : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setUserIndex(kTagBody);
    body.setUserIndex2(bid);
    body.setUserIndex3(bid);
    const int mask = b.parts.empty() ? 0 : maskFor(kDyn);
    if (!b.added) {
      world.addRigidBody(&body, kDyn, mask);
      b.added = true;
    } else {
      unpark(body, kDyn, mask);
    }
    body.setGravity(rb.useGravity() ? bt(gravity) : btVector3(0, 0, 0));
    body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
    b.inWorld = true;
    b.written = bodyTr;
    snapshot(b.chain, b.self, nullptr);
  }

  void flush(PhysicsWorld* self) {
    if (!anyPending) return;
    const size_t before = pendingColliders.size();
    while (anyPending) {
      anyPending = false;
      // Bodies first, so colliders find them built.
      for (size_t i = 0; i < pendingBodies.size(); ++i) {
        const int id = pendingBodies[i];
        BodyProxy& b = *bodies[id];
        if (!b.rb || !b.pending) continue;
        b.pending = false;
        buildBody(id);
      }
      pendingBodies.clear();
      for (size_t i = 0; i < pendingColliders.size(); ++i) {
        const int id = pendingColliders[i];
        ColliderProxy& p = *colliders[id];
        if (!p.collider || !p.pending) continue;
        p.pending = false;
        buildCollider(id, self);
      }
      pendingColliders.clear();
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
    }
  }

  // ------------------------------------------------------------ transform sync

  void syncCollider(int id, bool inStep) {
    ColliderProxy& p = *colliders[id];
    Vec3 pos, s;
    Quat rot;
    snapshot(p.chain, p.self, p.stop);
    if (!colliderPose(p, pos, rot, s)) return;
    const bool rescaled = !(s == p.scale);
    if (rescaled) buildShape(p, s);
    const btTransform tr(bt(rot), bt(pos));
    switch (p.kind) {
      case Kind::Static: {
        btRigidBody& o = *p.object;
        o.setWorldTransform(tr);
        o.setInterpolationWorldTransform(tr);
        world.updateSingleAabb(&o);
        // Awake for one step so that sleeping bodies it moved onto are tested against it.
        if (inStep && o.getActivationState() == ISLAND_SLEEPING) {
          o.forceActivationState(ACTIVE_TAG);
          movedStatics.push_back(id);
        }
        break;
      }
      case Kind::Kinematic: {
        btRigidBody& o = *p.object;
        o.setWorldTransform(tr);
        o.activate(true);
        if (!inStep || rescaled) world.updateSingleAabb(&o);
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

  void syncBody(int bid, bool inStep) {
    BodyProxy& b = *bodies[bid];
    if (!b.inWorld) return;
    if (!unchanged(b.chain, b.self, nullptr)) {
      Vec3 pos, s;
      Quat rot;
      worldPose(*b.self, {}, pos, rot, s);
      snapshot(b.chain, b.self, nullptr);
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

  void syncAll(bool inStep, PhysicsWorld* self) {
    flush(self);
    for (int bid : liveBodies) syncBody(bid, inStep);
    flush(self);
    for (int id : liveColliders) {
      ColliderProxy& p = *colliders[id];
      if (p.kind == Kind::None || unchanged(p.chain, p.self, p.stop)) continue;
      syncCollider(id, inStep);
    }
    flush(self);
  }

  void writeBack() {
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
      snapshot(b.chain, b.self, nullptr);
      world.updateSingleAabb(&body);
      for (int m : b.parts) setPartQueryPose(*colliders[m], tr);
      // Triggers riding on the body follow it now, so queries see them where it is.
      for (int m : b.members) {
        ColliderProxy& p = *colliders[m];
        if (p.kind == Kind::Kinematic && !unchanged(p.chain, p.self, p.stop))
          syncCollider(m, false);
      }
    }
  }

  // ------------------------------------------------------------ contacts and events

  int colliderOf(const btCollisionObject* o, int index) const {
    if (o->getUserIndex() == kTagCollider) return o->getUserIndex2();
    if (o->getUserIndex() != kTagBody) return -1;
    const BodyProxy& b = *bodies[o->getUserIndex2()];
    if (b.direct) return b.parts[0];
    return index >= 0 && index < static_cast<int>(b.parts.size()) ? b.parts[index] : -1;
  }

  const ColliderProxy* ownProxy(const btCollisionObject* o) const {
    return o->getUserIndex() == kTagCollider ? colliders[o->getUserIndex2()].get() : nullptr;
  }

  // True when the pair is a trigger pair settled here (recorded in curr when overlapping).
  bool triggerPair(const btCollisionObject* a, const btCollisionObject* b) {
    const ColliderProxy* pa = ownProxy(a);
    const ColliderProxy* pb = ownProxy(b);
    if (!((pa && pa->trigger) || (pb && pb->trigger))) return false;
    if ((pa && pa->q.type == ColliderShape::Mesh) || (pb && pb->q.type == ColliderShape::Mesh))
      return false;
    if (pa && pb) {
      testTriggerPair(a->getUserIndex2(), b->getUserIndex2());
    } else {
      // A dynamic body: each of its parts against the trigger.
      const btCollisionObject* body = pa ? b : a;
      const int trigger = pa ? a->getUserIndex2() : b->getUserIndex2();
      for (int part : bodies[body->getUserIndex2()]->parts) testTriggerPair(part, trigger);
    }
    return true;
  }

  void testTriggerPair(int x, int y) {
    const ColliderProxy& px = *colliders[x];
    const ColliderProxy& py = *colliders[y];
    if (!px.q.valid || !py.q.valid || !shapesOverlap(px.q, py.q)) return;
    PairState s;
    s.lo = std::min(x, y);
    s.hi = std::max(x, y);
    s.key = pairKey(s.lo, s.hi);
    s.trigger = true;
    s.minDist = 0;
    s.point = (px.q.pos + py.q.pos) * 0.5f;
    curr.push_back(s);
  }

  static void segmentOf(const QueryShape& q, Vec3& a, Vec3& b) {
    const Vec3 ax = q.rot * axisVec(q.axis) * q.halfLen;
    a = q.pos - ax;
    b = q.pos + ax;
  }

  // Convex shapes only.
  static bool shapesOverlap(const QueryShape& x, const QueryShape& y) {
    const QueryShape& a = x.type <= y.type ? x : y;  // Box < Sphere < Capsule
    const QueryShape& b = x.type <= y.type ? y : x;
    if (b.type == ColliderShape::Sphere) return overlaps(a, b.pos, b.radius);
    if (a.type == ColliderShape::Sphere) return overlaps(b, a.pos, a.radius);
    if (a.type == ColliderShape::Box && b.type == ColliderShape::Box)
      return geom::boxesOverlap(a.pos, a.rot, a.half, b.pos, b.rot, b.half);
    Vec3 b0, b1;
    segmentOf(b, b0, b1);
    if (a.type == ColliderShape::Box)
      return geom::capsuleBoxOverlap(b0, b1, b.radius, a.pos, a.rot, a.half);
    Vec3 a0, a1;
    segmentOf(a, a0, a1);
    const float r = a.radius + b.radius;
    return geom::sqDistSegmentSegment(a0, a1, b0, b1) <= r * r;
  }

  void gatherContacts() {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int np = m->getNumContacts();
      if (np == 0) continue;
      int best = 0;
      for (int j = 1; j < np; ++j)
        if (m->getContactPoint(j).getDistance() < m->getContactPoint(best).getDistance()) best = j;
      const btManifoldPoint& pt = m->getContactPoint(best);
      const int a = colliderOf(m->getBody0(), pt.m_index0);
      const int b = colliderOf(m->getBody1(), pt.m_index1);
      if (a < 0 || b < 0 || a == b) continue;
      PairState s;
      s.lo = std::min(a, b);
      s.hi = std::max(a, b);
      s.key = pairKey(s.lo, s.hi);
      s.trigger = colliders[a]->trigger || colliders[b]->trigger;
      s.minDist = pt.getDistance();
      s.point = (vec(pt.getPositionWorldOnA()) + vec(pt.getPositionWorldOnB())) * 0.5f;
      const Vec3 nb = vec(pt.m_normalWorldOnB);  // from body 1 towards body 0
      s.normalToLo = s.lo == a ? nb : -nb;
      curr.push_back(s);
    }
    std::sort(curr.begin(), curr.end(), [](const PairState& x, const PairState& y) {
      return x.key < y.key || (x.key == y.key && x.minDist < y.minDist);
    });
    curr.erase(std::unique(curr.begin(), curr.end(),
                           [](const PairState& x, const PairState& y) { return x.key == y.key; }),
               curr.end());
  }

  static bool touching(const PairState& s) {
    return s.trigger ? s.minDist <= 0 : s.minDist <= kContactSlop;
  }

  void pushEvent(EventType type, const PairState& s) {
    ColliderProxy& lo = *colliders[s.lo];
    ColliderProxy& hi = *colliders[s.hi];
    events.push_back(
        {type, s, lo.gen, hi.gen, Ref<Collider>(lo.collider), Ref<Collider>(hi.collider)});
  }

  void diffPairs() {
    events.clear();
    next.clear();
    size_t i = 0, j = 0;
    while (i < prev.size() || j < curr.size()) {
      if (j == curr.size() || (i < prev.size() && prev[i].key < curr[j].key)) {
        if (prev[i].trigger) pushEvent(EventType::Exit, prev[i]);
        ++i;
      } else if (i == prev.size() || curr[j].key < prev[i].key) {
        if (touching(curr[j]))
          pushEvent(curr[j].trigger ? EventType::Enter : EventType::Collide, curr[j]);
        ++j;
      } else {
        const PairState& was = prev[i];
        const PairState& now = curr[j];
        if (was.trigger != now.trigger) {
          // One side turned trigger or back: a different kind of pair.
          if (was.trigger) pushEvent(EventType::Exit, was);
          if (touching(now)) pushEvent(now.trigger ? EventType::Enter : EventType::Collide, now);
        } else if (!now.trigger || touching(now)) {
          next.push_back(now);
          next.back().bodyLo = was.bodyLo;
          next.back().bodyHi = was.bodyHi;
        } else {
          pushEvent(EventType::Exit, was);
        }
        ++i;
        ++j;
      }
    }
    prev.swap(next);
  }

  bool live(int id, uint32_t gen) const {
    const ColliderProxy& p = *colliders[id];
    return p.collider && p.gen == gen && p.kind != Kind::None;
  }

  GameObject* bodyObjectOf(const Collider& c) const {
    if (c.proxy_ < 0) return nullptr;
    const ColliderProxy& p = *colliders[c.proxy_];
    return p.body >= 0 && bodies[p.body]->rb ? &bodies[p.body]->rb->gameObject() : nullptr;
  }

  static void sendTrigger(Collider& self, GameObject* selfBody, Collider& other, bool enter) {
    auto call = [&](Behaviour& b) {
      if (enter)
        b.onTriggerEnter(other);
      else
        b.onTriggerExit(other);
    };
    GameObject& g = self.gameObject();
    sendTo(g, call);
    if (selfBody && selfBody != &g) sendTo(*selfBody, call);
  }

  Vec3 velocityOf(int id) const {
    const ColliderProxy& p = *colliders[id];
    if (p.kind == Kind::Part) return vec(bodies[p.body]->preVelocity);
    if (p.kind == Kind::Kinematic) return vec(p.object->getLinearVelocity());
    return {};
  }

  void sendCollision(int selfId, int otherId, Vec3 point, Vec3 normalToSelf) {
    Collider& self = *colliders[selfId]->collider;
    Collider& other = *colliders[otherId]->collider;
    Collision c;
    c.collider = &other;
    c.rigidbody = attachedRb(otherId);
    c.thisCollider = &self;
    c.point = point;
    c.normal = normalToSelf;
    c.relativeVelocity = velocityOf(otherId) - velocityOf(selfId);
    auto call = [&](Behaviour& b) { b.onCollisionEnter(c); };
    GameObject& g = self.gameObject();
    sendTo(g, call);
    Rigidbody* rb = attachedRb(selfId);
    if (rb && &rb->gameObject() != &g) sendTo(rb->gameObject(), call);
  }

  Rigidbody* attachedRb(int id) const {
    const ColliderProxy& p = *colliders[id];
    return p.body >= 0 ? bodies[p.body]->rb : nullptr;
  }

  void deliverEvents() {
    bool appended = false;
    for (size_t k = 0; k < events.size(); ++k) {
      const Event e = events[k];
      Collider* lo = e.lo.get();
      Collider* hi = e.hi.get();
      if (!lo || !hi) continue;
      if (e.type == EventType::Exit) {
        sendTrigger(*lo, e.pair.bodyLo.get(), *hi, false);
        sendTrigger(*hi, e.pair.bodyHi.get(), *lo, false);
        continue;
      }
      // Something earlier in this batch may have taken either side out of physics.
      if (!live(e.pair.lo, e.genLo) || !live(e.pair.hi, e.genHi)) continue;
      GameObject* bodyLo = bodyObjectOf(*lo);
      GameObject* bodyHi = bodyObjectOf(*hi);
      prev.push_back(e.pair);
      prev.back().bodyLo = Ref<GameObject>(bodyLo);
      prev.back().bodyHi = Ref<GameObject>(bodyHi);
      appended = true;
      if (e.type == EventType::Enter) {
        sendTrigger(*lo, bodyLo, *hi, true);
        if (live(e.pair.lo, e.genLo) && live(e.pair.hi, e.genHi))
          sendTrigger(*hi, bodyHi, *lo, true);
      } else {
        sendCollision(e.pair.lo, e.pair.hi, e.pair.point, e.pair.normalToLo);
        if (live(e.pair.lo, e.genLo) && live(e.pair.hi, e.genHi))
          sendCollision(e.pair.hi, e.pair.lo, e.pair.point, -e.pair.normalToLo);
      }
    }
    events.clear();
    if (appended)
      std::sort(prev.begin(), prev.end(),
                [](const PairState& x, const PairState& y) { return x.key < y.key; });
  }

  void deliverRemovals(size_t base) {
    for (size_t k = base; k < removals.size(); ++k) {
      const RemovalExit r = removals[k];
      Collider* gone = r.gone.get();
      Collider* other = r.other.get();
      if (!gone || !other) continue;
      sendTrigger(*other, r.otherBody.get(), *gone, false);
      sendTrigger(*gone, r.goneBody.get(), *other, false);
    }
    removals.resize(base);
  }

  // ------------------------------------------------------------ queries

  float rayLength(Vec3 origin, float maxDistance, float pad) const {
    btVector3 mn, mx;
    broadphase.getBroadphaseAabb(mn, mx);
    const Vec3 lo = vec(mn), hi = vec(mx);
    const Vec3 far{std::max(std::fabs(origin.x - lo.x), std::fabs(origin.x - hi.x)),
                   std::max(std::fabs(origin.y - lo.y), std::fabs(origin.y - hi.y)),
                   std::max(std::fabs(origin.z - lo.z), std::fabs(origin.z - hi.z))};
    return std::min(maxDistance, far.length() + pad + 1.f);
  }

  struct TriangleRay : btTriangleCallback {
    Vec3 o, d, s;
    float best;
    Vec3 normal{};
    int tri = -1;
    float radius = 0;  // > 0: a swept sphere
    void processTriangle(btVector3* v, int, int index) override {
      const Vec3 a = scale(vec(v[0]), s), b = scale(vec(v[1]), s), c = scale(vec(v[2]), s);
      geom::Hit h;
      const bool hit = radius > 0 ? geom::sweepSphereTriangle(o, radius, d, best, a, b, c, h)
                                  : geom::rayTriangle(o, d, best, a, b, c, h);
      if (hit && h.t <= best) {
        best = h.t;
        normal = h.normal;
        tri = index;
      }
    }
  };

  struct TriangleOverlap : btTriangleCallback {
    Vec3 c, s;
    float r2;
    bool found = false;
    void processTriangle(btVector3* v, int, int) override {
      if (found) return;
      const Vec3 a = scale(vec(v[0]), s), b = scale(vec(v[1]), s), t = scale(vec(v[2]), s);
      if ((geom::closestOnTriangle(c, a, b, t) - c).sqrLength() <= r2) found = true;
    }
  };

  static bool usableScale(Vec3 s) {
    return std::fabs(s.x) > 1e-8f && std::fabs(s.y) > 1e-8f && std::fabs(s.z) > 1e-8f;
  }
  static void unscaledBox(Vec3 lo, Vec3 hi, Vec3 s, btVector3& mn, btVector3& mx) {
    const Vec3 a{lo.x / s.x, lo.y / s.y, lo.z / s.z}, b{hi.x / s.x, hi.y / s.y, hi.z / s.z};
    mn = btVector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    mx = btVector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
  }

  static bool meshOverlap(const QueryShape& q, Vec3 center, float r) {
    if (!usableScale(q.scale)) return false;
    TriangleOverlap cb;
    cb.c = q.rot.inverse() * (center - q.pos);
    cb.s = q.scale;
    cb.r2 = r * r;
    btVector3 mn, mx;
    unscaledBox(cb.c - Vec3{r, r, r}, cb.c + Vec3{r, r, r}, q.scale, mn, mx);
    q.mesh->shape.processAllTriangles(&cb, mn, mx);
    return cb.found;
  }

  // One collider against a ray (r == 0) or a swept sphere; o is already moved up near it.
  static bool castShape(const QueryShape& q, Vec3 o, Vec3 d, float r, float maxT, geom::Hit& h,
                        Vec3& point, int& tri) {
    tri = -1;
    switch (q.type) {
      case ColliderShape::Box:
        if (r > 0) return geom::sweepSphereBox(o, r, d, maxT, q.pos, q.rot, q.half, h, point);
        if (!geom::rayBox(o, d, maxT, q.pos, q.rot, q.half, h)) return false;
        point = o + d * h.t;
        return true;
      case ColliderShape::Sphere:
        if (!geom::raySphere(o, d, maxT, q.pos, q.radius + r, h)) return false;
        point = o + d * h.t - h.normal * r;
        return true;
      case ColliderShape::Capsule: {
        const Vec3 ax = q.rot * axisVec(q.axis) * q.halfLen;
        if (!geom::rayCapsule(o, d, maxT, q.pos - ax, q.pos + ax, q.radius + r, h)) return false;
        point = o + d * h.t - h.normal * r;
        return true;
      }
      case ColliderShape::Mesh: {
        if (!usableScale(q.scale)) return false;
        if (r > 0 && meshOverlap(q, o, r)) return false;
        const Quat inv = q.rot.inverse();
        TriangleRay cb;
        cb.o = inv * (o - q.pos);
        cb.d = inv * d;
        cb.s = q.scale;
        cb.best = maxT;
        cb.radius = r;
        const Vec3 end = cb.o + cb.d * maxT;
        const btVector3 from(cb.o.x / q.scale.x, cb.o.y / q.scale.y, cb.o.z / q.scale.z);
        const btVector3 to(end.x / q.scale.x, end.y / q.scale.y, end.z / q.scale.z);
        if (r > 0) {
          btVector3 mn, mx;
          unscaledBox(Vec3{-r, -r, -r}, Vec3{r, r, r}, q.scale, mn, mx);
          const_cast<detail::MeshBvh*>(q.mesh)->shape.performConvexcast(&cb, from, to, mn, mx);
        } else {
          const_cast<detail::MeshBvh*>(q.mesh)->shape.performRaycast(&cb, from, to);
        }
        if (cb.tri < 0) return false;
        h.t = cb.best;
        h.normal = q.rot * cb.normal;
        point = o + d * h.t - h.normal * r;
        tri = cb.tri;
        return true;
      }
    }
    return false;
  }

  struct CastCallback : btBroadphaseRayCallback {
    const Impl* w = nullptr;
    Vec3 o, d;
    float radius = 0;
    float best = 0;
    LayerMask mask = 0;
    int hit = -1;
    int tri = -1;
    Vec3 normal{}, point{};

    void test(int id) {
      const ColliderProxy& p = *w->colliders[id];
      if (!p.q.valid || !(Physics::layerBit(p.collider->gameObject().layer) & mask)) return;
      const QueryShape& q = p.q;
      // Start near the shape: keeps far rays precise and skips shapes beyond the best hit.
      const float t0 = std::max(0.f, dot(q.pos - o, d) - q.bound - radius - 1.f);
      if (t0 >= best) return;
      geom::Hit h;
      Vec3 pt;
      int tr;
      if (!castShape(q, o + d * t0, d, radius, best - t0, h, pt, tr)) return;
      if (t0 + h.t >= best && hit >= 0) return;
      best = t0 + h.t;
      hit = id;
      normal = h.normal;
      point = pt;
      tri = tr;
    }
    bool process(const btBroadphaseProxy* proxy) override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() == kTagCollider) {
        if (w->colliders[o->getUserIndex2()]->inWorld) test(o->getUserIndex2());  // not parked
      } else if (o->getUserIndex() == kTagBody) {
        if (w->bodies[o->getUserIndex2()]->inWorld)
          for (int id : w->bodies[o->getUserIndex2()]->parts) test(id);
      }
      return true;
    }
  };

  // Distance at which the ray enters a node's box grown by pad, if it does before maxT.
  static bool enterBox(const btDbvtVolume& v, Vec3 o, Vec3 d, Vec3 inv, float pad, float maxT,
                       float& tEnter) {
    float t0 = 0, t1 = maxT;
    for (int i = 0; i < 3; ++i) {
      const float lo = v.Mins()[i] - pad, hi = v.Maxs()[i] + pad, oi = comp(o, i);
      if (comp(d, i) == 0) {
        if (oi < lo || oi > hi) return false;
        continue;
      }
      float a = (lo - oi) * comp(inv, i), b = (hi - oi) * comp(inv, i);
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
      if (t0 > t1) return false;
    }
    tEnter = t0;
    return true;
  }

  // Both broadphase trees, nearer boxes first, skipping boxes beyond the best hit so far (the
  // stock ray walk visits everything along the whole ray).
  void traverse(CastCallback& cb) {
    const Vec3 o = cb.o, d = cb.d;
    const Vec3 inv{d.x != 0 ? 1 / d.x : 0, d.y != 0 ? 1 / d.y : 0, d.z != 0 ? 1 / d.z : 0};
    const float pad = cb.radius;
    rayStack.clear();
    for (const btDbvt& set : broadphase.m_sets) {
      float t;
      if (set.m_root && enterBox(set.m_root->volume, o, d, inv, pad, cb.best, t))
        rayStack.push_back({set.m_root, t});
    }
    while (!rayStack.empty()) {
      const auto [n, t] = rayStack.back();
      rayStack.pop_back();
      if (t > cb.best) continue;
      if (n->isleaf()) {
        cb.process(static_cast<const btBroadphaseProxy*>(n->data));
        continue;
      }
      float ta = 0, tb = 0;
      const bool ha = enterBox(n->childs[0]->volume, o, d, inv, pad, cb.best, ta);
      const bool hb = enterBox(n->childs[1]->volume, o, d, inv, pad, cb.best, tb);
      if (ha && hb) {
        const bool aFirst = ta <= tb;
        rayStack.push_back(aFirst ? std::pair{n->childs[1], tb} : std::pair{n->childs[0], ta});
        rayStack.push_back(aFirst ? std::pair{n->childs[0], ta} : std::pair{n->childs[1], tb});
      } else if (ha) {
        rayStack.push_back({n->childs[0], ta});
      } else if (hb) {
        rayStack.push_back({n->childs[1], tb});
      }
    }
  }

  bool cast(Vec3 origin, Vec3 direction, float radius, RaycastHit* out, float maxDistance,
            LayerMask mask) {
    if (!origin.isFinite() || !direction.isFinite() || !(radius >= 0) || !std::isfinite(radius))
      return false;
    const float len = direction.length();
    if (!(len > 0) || !std::isfinite(len) || !(maxDistance > 0)) return false;
    if (liveColliders.empty()) return false;
    const Vec3 d = direction / len;
    const float reach = rayLength(origin, maxDistance, radius);
    CastCallback cb;
    cb.w = this;
    cb.o = origin;
    cb.d = d;
    cb.radius = radius;
    cb.best = reach;
    cb.mask = mask;
    const btVector3 from = bt(origin), to = bt(origin + d * reach);
    for (int i = 0; i < 3; ++i) {
      const float di = comp(d, i);
      cb.m_rayDirectionInverse[i] = di == 0 ? BT_LARGE_FLOAT : 1.f / di;
      cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
    }
    cb.m_lambda_max = reach;
    (void)from;
    (void)to;
    traverse(cb);
    if (cb.hit < 0) return false;
    if (out) {
      out->point = cb.point;
      out->normal = cb.normal;
      out->distance = cb.best;
      out->collider = Ref<Collider>(colliders[cb.hit]->collider);
      out->triangleIndex = cb.tri;
    }
    return true;
  }

  static bool overlaps(const QueryShape& q, Vec3 c, float r) {
    switch (q.type) {
      case ColliderShape::Box:
        return (geom::closestOnBox(c, q.pos, q.rot, q.half) - c).sqrLength() <= r * r;
      case ColliderShape::Sphere: {
        const float rr = r + q.radius;
        return (c - q.pos).sqrLength() <= rr * rr;
      }
      case ColliderShape::Capsule: {
        const Vec3 ax = q.rot * axisVec(q.axis) * q.halfLen;
        const float rr = r + q.radius;
        return (geom::closestOnSegment(c, q.pos - ax, q.pos + ax) - c).sqrLength() <= rr * rr;
      }
      case ColliderShape::Mesh:
        return meshOverlap(q, c, r);
    }
    return false;
  }

  struct OverlapCallback : btBroadphaseAabbCallback {
    const Impl* w = nullptr;
    Vec3 c;
    float r = 0;
    LayerMask mask = 0;
    std::vector<Collider*>* out = nullptr;
    void test(int id) {
      const ColliderProxy& p = *w->colliders[id];
      if (!p.q.valid || !(Physics::layerBit(p.collider->gameObject().layer) & mask)) return;
      if (overlaps(p.q, c, r)) out->push_back(p.collider);
    }
    bool process(const btBroadphaseProxy* proxy) override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() == kTagCollider) {
        if (w->colliders[o->getUserIndex2()]->inWorld) test(o->getUserIndex2());  // not parked
      } else if (o->getUserIndex() == kTagBody) {
        if (w->bodies[o->getUserIndex2()]->inWorld)
          for (int id : w->bodies[o->getUserIndex2()]->parts) test(id);
      }
      return true;
    }
  };

  int overlap(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask) {
    out.clear();
    if (!center.isFinite() || !(radius >= 0) || !std::isfinite(radius)) return 0;
    OverlapCallback cb;
    cb.w = this;
    cb.c = center;
    cb.r = radius;
    cb.mask = mask;
    cb.out = &out;
    const btVector3 pad(radius, radius, radius);
    broadphase.aabbTest(bt(center) - pad, bt(center) + pad, cb);
    return static_cast<int>(out.size());
  }
};

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  g_world = this;
}

PhysicsWorld::~PhysicsWorld() {
  if (g_world == this) g_world = nullptr;
}

PhysicsWorld& PhysicsWorld::current() {
  Engine& e = Engine::current();
  if (g_world && &g_world->impl_->engine == &e) return *g_world;
  return e.service<PhysicsWorld>();
}

void PhysicsWorld::physicsStep(float dt) {
  Impl& w = *impl_;
  w.stepDt = dt;
  w.syncAll(true, this);
  w.curr.clear();
  w.world.stepSimulation(dt, 0);
  for (int id : w.movedStatics) {
    ColliderProxy& p = *w.colliders[id];
    if (p.kind == Kind::Static && p.inWorld) p.object->forceActivationState(ISLAND_SLEEPING);
  }
  w.movedStatics.clear();
  w.writeBack();
  w.gatherContacts();
  w.diffPairs();
  w.deliverEvents();
}

void PhysicsWorld::sceneLoaded() {
  impl_->releaseParked();
}

void PhysicsWorld::componentDestroyed(Component& c) {
  if (!c.asBehaviour()) return;
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    if (col->world_ == this && col->proxy_ >= 0) removeCollider(*col);
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    if (rb->world_ == this && rb->proxy_ >= 0) removeBody(*rb);
  }
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance,
                           LayerMask mask) {
  impl_->flush(this);
  return impl_->cast(origin, direction, 0, hit, maxDistance, mask);
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit,
                              float maxDistance, LayerMask mask) {
  impl_->flush(this);
  return impl_->cast(origin, direction, radius, hit, maxDistance, mask);
}

int PhysicsWorld::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& results,
                                LayerMask mask) {
  impl_->flush(this);
  return impl_->overlap(center, radius, results, mask);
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

void PhysicsWorld::addCollider(Collider& c) {
  if (c.proxy_ >= 0) return;
  Impl& w = *impl_;
  int id;
  if (!w.freeColliders.empty()) {
    id = w.freeColliders.back();
    w.freeColliders.pop_back();
  } else {
    id = static_cast<int>(w.colliders.size());
    w.colliders.push_back(std::make_unique<ColliderProxy>());
  }
  ColliderProxy& p = *w.colliders[id];
  p.collider = &c;
  p.kind = Kind::None;
  p.warned = false;
  p.self = &c.transform();
  p.livePos = static_cast<int>(w.liveColliders.size());
  w.liveColliders.push_back(id);
  c.world_ = this;
  c.proxy_ = id;
  w.markPending(id);
}

void PhysicsWorld::removeCollider(Collider& c, bool notify) {
  if (c.proxy_ < 0 || c.world_ != this) return;
  Impl& w = *impl_;
  const int id = c.proxy_;
  ColliderProxy& p = *w.colliders[id];
  // Pairs first, while the collider still knows its body; the exits go out once it is gone.
  const size_t base = w.removals.size();
  size_t keep = 0;
  for (size_t r = 0; r < w.prev.size(); ++r) {
    const PairState& s = w.prev[r];
    if (s.lo != id && s.hi != id) {
      w.prev[keep++] = s;
      continue;
    }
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
  ++p.gen;
  Impl::listRemove(w.liveColliders, p.livePos,
                   [&](int m, int pos) { w.colliders[m]->livePos = pos; });
  p.livePos = -1;
  w.freeColliders.push_back(id);
  c.world_ = nullptr;
  c.proxy_ = -1;
  w.deliverRemovals(base);
}

void PhysicsWorld::colliderChanged(Collider& c) {
  if (c.proxy_ >= 0 && c.world_ == this) impl_->markPending(c.proxy_);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
  if (rb.proxy_ >= 0) return;
  Impl& w = *impl_;
  int id;
  if (!w.freeBodies.empty()) {
    id = w.freeBodies.back();
    w.freeBodies.pop_back();
  } else {
    id = static_cast<int>(w.bodies.size());
    w.bodies.push_back(std::make_unique<BodyProxy>());
  }
  BodyProxy& b = *w.bodies[id];
  b.rb = &rb;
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
    w.detach(m);
    w.markPending(m);
  }
  if (b.inWorld) {
    w.park(*b.body);
    b.inWorld = false;
  }
  if (b.direct) {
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
    if (p.object->getActivationState() != ISLAND_SLEEPING) return false;
    any = true;
  }
  return any;
}

void PhysicsWorld::wakeBody(Rigidbody& rb) {
  if (rb.proxy_ < 0 || rb.world_ != this) return;
  BodyProxy& b = *impl_->bodies[rb.proxy_];
  if (b.inWorld) b.body->activate(true);
  for (int m : b.members) {
    ColliderProxy& p = *impl_->colliders[m];
    if (p.inWorld && p.kind == Kind::Kinematic) p.object->activate(true);
  }
}

Rigidbody* PhysicsWorld::attachedBody(const Collider& c) const {
  if (c.proxy_ < 0 || c.world_ != this) return nullptr;
  impl_->flush(const_cast<PhysicsWorld*>(this));
  if (c.proxy_ < 0) return nullptr;
  return impl_->attachedRb(c.proxy_);
}

}  // namespace engine
