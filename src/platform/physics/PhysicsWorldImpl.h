#pragma once
// Private to physics/: the state behind PhysicsWorld, shared by the files that implement it. Only
// physics/*.cpp include this (it pulls in Bullet).
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/RecycledHeap.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastVehicle.h"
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

namespace physics_detail {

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

inline btVector3 bt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion bt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vec3 vec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quat quat(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline Vec3 absv(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
inline float comp(Vec3 v, int i) {
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}
inline Vec3 axisVec(int i) {
  return i == 0 ? Vec3{1, 0, 0} : i == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
}
inline bool isIdentity(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return t.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(q.w()) - 1) < 1e-6f;
}
inline bool axisAligned(Quat q) {
  return q.x == 0 && q.y == 0 && q.z == 0;
}
inline bool finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// One transform of a part's chain up to its body, at its local version.
struct Link {
  const Transform* t;
  uint32_t version;
};

inline void snapshot(recycled::Vector<Link>& chain, const Transform* t, const Transform* stop) {
  chain.clear();
  for (; t && t != stop; t = t->parent()) chain.push_back({t, t->version()});
}

// True when no transform from t up to `stop` (exclusive) has changed or moved in the hierarchy.
inline bool unchanged(const recycled::Vector<Link>& chain, const Transform* t, const Transform* stop) {
  for (const Link& l : chain) {
    if (t != l.t || t->version() != l.version) return false;
    t = t->parent();
  }
  return t == stop;
}

// World pose of a local point of t, t's world rotation and lossy scale.
inline void worldPose(const Transform& t, Vec3 local, Vec3& pos, Quat& rot, Vec3& scl) {
  if (!t.parent()) {  // most colliders sit on root objects
    const Vec3 ls = t.localScale();
    const Quat lr = t.localRotation();
    pos = local == Vec3{} ? t.localPosition() : t.localPosition() + lr * scale(ls, local);
    rot = lr.normalized();
    scl = ls;
    return;
  }
  // Deeper ones take the pose their transform keeps.
  const Transform::WorldPose& w = t.pose();
  pos = local == Vec3{}  ? w.position
        : w.uniform      ? w.position + w.rotation * (local * w.scale.x)
                         : t.transformPoint(local);
  rot = w.rotation.normalized();
  scl = w.scale;
}

// Turned about the vertical axis only (a walker's heading): the basis keeps its up row and column.
inline bool yawOnly(const btMatrix3x3& b) {
  return b[1][0] == 0 && b[1][1] == 1 && b[1][2] == 0 && b[0][1] == 0 && b[2][1] == 0;
}

inline Vec3 centerOf(const Collider& c) {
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

// Proxies, and the lists inside them, come from the recycling heap: a pool that grows in play
// (one more rocket in flight) adds proxies without going to the system heap each time.
struct ColliderProxy : recycled::Taken {
  Collider* collider = nullptr;
  uint32_t gen = 0;
  Kind kind = Kind::None;
  bool pending = false;
  bool inWorld = false;  // taking part
  bool added = false;    // in the broadphase, taking part or parked
  bool trigger = false;
  bool awake = false;    // kinematic, in the awake list
  float idle = 0;        // kinematic: seconds since its pose last changed
  uint32_t settled = 0;  // kinematic: the step whose sync gave it its velocity
  // Kinematic: its velocity over the last step's move is still to be worked out (payVelocity).
  bool velocityOwed = false;
  bool warned = false;
  int layer = 0;  // its object's, when it was built
  int body = -1;
  int childIndex = -1;
  int livePos = -1;
  int memberPos = -1;
  const Transform* self = nullptr;
  const Transform* stop = nullptr;  // parts: their body's transform
  ShapeStore shape;
  std::unique_ptr<btRigidBody> object;
  // What the last sync saw: parts watch their chain up to the body (the body's own moves are its
  // business); others watch their transform's world version.
  recycled::Vector<Link> chain;
  uint32_t seen = 0;
  Vec3 scale{};
  btTransform childLocal = btTransform::getIdentity();
  // The broadphase box about the collider's origin while unturned, contact threshold included, so
  // a mover that only slides gets its box by two adds instead of the shape's own box walk.
  btVector3 boxLo{0, 0, 0}, boxHi{0, 0, 0};
  btVector3 yawLo{0, 0, 0}, yawHi{0, 0, 0};  // the same for any turn about the vertical
  bool boxSane = false;  // small enough for a mover's box (as Bullet's own update requires)
  // A solid mover's leaf box in the broadphase (grown ahead of it): while its box stays inside,
  // the broadphase has nothing to do, so the sync skips it without touching the tree.
  btVector3 fatLo{0, 0, 0}, fatHi{0, 0, 0};
  bool fatValid = false;
  QueryShape q;
  uint32_t qRound = 0;  // the trigger round the query shape last changed in (see pairRound)
};

struct BodyProxy : recycled::Taken {
  Rigidbody* rb = nullptr;
  uint32_t gen = 0;
  bool pending = false;
  bool dirty = false;
  bool built = false;
  bool kinematic = false;
  bool inWorld = false;  // taking part
  bool added = false;    // in the dynamics world, taking part or parked
  bool direct = false;   // one part at the body's origin: its shape is the body's shape
  bool warned = false;
  int livePos = -1;
  const Transform* self = nullptr;
  recycled::Vector<int> members;  // attached colliders
  recycled::Vector<int> parts;    // compound children, in child order
  btCompoundShape compound{false};
  btEmptyShape empty;
  std::unique_ptr<btRigidBody> body;
  uint32_t seen = 0;  // the transform's world version at the last sync
  Vec3 lossy{1, 1, 1};
  btVector3 preVelocity{0, 0, 0};
  btTransform written = btTransform::getIdentity();
};

// A pair of colliders touching in this step. Plain data, so a step's list sorts by plain copies.
struct Touch {
  uint64_t key = 0;
  int lo = -1, hi = -1;
  bool trigger = false;
  float minDist = 0;
  Vec3 point{};
  Vec3 normalToLo{};  // from hi towards lo
};

// A pair that was touching after the last step.
struct PairState : Touch {
  // The body objects that heard the enter, so the exit reaches them even if the body is gone.
  Ref<GameObject> bodyLo, bodyHi;
};

enum class EventType : uint8_t { Exit, Enter, Collide };

struct PairEvent {
  EventType type;
  PairState pair;
  uint32_t genLo = 0, genHi = 0;
  Ref<Collider> lo, hi;
};

struct RemovalExit {
  Ref<Collider> gone, other;
  Ref<GameObject> goneBody, otherBody;
};

inline void remember(ColliderProxy& p) {
  if (p.kind == Kind::Part)
    snapshot(p.chain, p.self, p.stop);
  else
    p.seen = p.self->worldVersion();
}
inline bool unmoved(const ColliderProxy& p) {
  return p.kind == Kind::Part ? unchanged(p.chain, p.self, p.stop)
                              : p.self->worldVersion() == p.seen;
}

inline uint64_t pairKey(int a, int b) {
  return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
}

template <class Fn>
inline void sendTo(GameObject& g, Fn fn) {
  if (!g.activeInHierarchy()) return;
  for (size_t i = 0; i < g.components().size(); ++i) {
    if (!g.activeInHierarchy()) return;
    if (Behaviour* b = g.components()[i]->asBehaviour()) fn(*b);
  }
}

}  // namespace physics_detail

using namespace physics_detail;

// Every proxy's box side by side, four to a block, for rays. A level holds a few hundred proxies
// (a building is one body), and testing all their boxes four at a time costs a fraction of a walk
// of the three trees, which visits some forty nodes a ray at a hundred instructions each. A
// proxy's place here rides on its collision object's user pointer (nothing else uses it).
struct FlatBoxes {
  struct Block {
    float lo[3][4], hi[3][4];
    uint32_t layers[4];  // the layer bits of the colliders behind each box; 0 in free lanes
    uint32_t anyLayers;  // the four together, so a block off a ray's layers costs one test
  };
  std::vector<Block> blocks;
  std::vector<btDbvtProxy*> proxies;
  // The layer bits are worked out again when proxies came or went or any layer or membership
  // changed since (see PhysicsWorld::Impl::refreshBoxLayers).
  bool layersStale = true;
  uint64_t layerChanges = 0, layerJoins = 0;
  // The blocks with a box on a mask's layers, for the few masks rays are cast with; kept while
  // the layer bits stay as they were worked out (layersSeen counts the times they were).
  struct MaskBlocks {
    uint32_t mask = 0;
    uint64_t seen = 0;
    std::vector<const Block*> blocks;
  };
  std::vector<MaskBlocks> maskBlocks;
  uint64_t layersSeen = 0;
  // Null past the few masks kept. In line: every ray asks, and the list is mostly still right.
  const std::vector<const Block*>* blocksOn(uint32_t mask) {
    for (MaskBlocks& m : maskBlocks)
      if (m.mask == mask) return m.seen == layersSeen ? &m.blocks : &refill(m);
    return maskBlocks.size() < 8 ? &keepMask(mask) : nullptr;
  }
  std::vector<const Block*>& refill(MaskBlocks& m);
  std::vector<const Block*>& keepMask(uint32_t mask);
  // The layer bits are as worked out last, with `joinsAll` the layer joins now.
  bool layersCurrent(uint64_t joinsAll) const {
    return !layersStale && layerChanges == LayerField::changes() && layerJoins == joinsAll;
  }

  FlatBoxes();
  size_t size() const { return proxies.size(); }
  // Each box is its proxy's leaf volume when added or moved. A leaf only ever shrinks without a
  // move when Bullet settles it into the fixed tree, so the box here still holds the shape.
  void add(btDbvtProxy* p);
  void remove(btBroadphaseProxy* p);
  void update(btDbvtProxy* p);

 private:
  static int slot(const btBroadphaseProxy* p);
  static void setSlot(btBroadphaseProxy* p, int i);
  void write(size_t i, const btVector3& lo, const btVector3& hi);
};

// The tree broadphase with a third tree for solid movers (kinematic solids). They pair only with
// triggers and dynamic bodies, never with each other nor with static solids, so a mover whose
// box moves on walks the other two trees alone instead of visiting every other mover first; the
// others walk all three. Needs immediate pair finding (m_deferedcollide off).
struct MoverBroadphase : btDbvtBroadphase {
  static constexpr int kMoverStage = STAGECOUNT + 1;
  btDbvt movers;
  int moverGroup = kKinSolid;

  static bool isMover(const btBroadphaseProxy* p) {
    return static_cast<const btDbvtProxy*>(p)->stage == kMoverStage;
  }
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                 void* userPtr, int group, int mask,
                                 btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& cb,
               const btVector3& aabbMin = btVector3(0, 0, 0),
               const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                btBroadphaseAabbCallback& cb) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  // The same box, kept while no leaf came, went or moved: every ray asks for it.
  void worldBox(btVector3& aabbMin, btVector3& aabbMax);
  // Moves on at anything that may change a leaf's box or the trees.
  void treesChanged() { ++treeChanges; }
  // Pairs found anew for a mover whose pairs were dropped while its box stayed put (unparked):
  // nothing else would look, as movers never settle into the fixed set.
  void findMoverPairs(btBroadphaseProxy* proxy);

  FlatBoxes boxes;

 private:
  uint64_t treeChanges = 1, boxSeenAt = 0;
  btVector3 boxMin{0, 0, 0}, boxMax{0, 0, 0};
  void moveAabb(btDbvtProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                btDispatcher* dispatcher);
  // Pairs of proxy with every leaf of tree its leaf's volume touches.
  void pairWith(btDbvt& tree, btDbvtProxy* proxy);
  void moveToMovers(btDbvtProxy* proxy, const btDbvtVolume& aabb);
  void moveToSets(btDbvtProxy* proxy, const btDbvtVolume& aabb);
};

struct PhysicsWorld::Impl {
  // Bullet allocations go through operator new so allocation counters see them; set before the
  // first Bullet object exists.
  static bool routeAllocations();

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
    // The pairs in the cache's order, as Bullet's own loop goes, with nearPair inlined into the
    // loop instead of behind a callback object and the near callback's pointer.
    void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                   btDispatcher* d) override;
  };

  // Trigger pairs of convex shapes are settled by an exact overlap test at the poses the step
  // starts from; only solid pairs (and meshes) need Bullet's contact manifolds.
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                           const btDispatcherInfo& info);
  void nearPair(btBroadphasePair& pair, const btDispatcherInfo& info);

  // A vehicle's wheels on the chassis of its object's body. The wheel rays go through the query
  // shapes, so they see what queries see and skip the vehicle's own colliders.
  struct WheelRaycaster final : btVehicleRaycaster {
    Impl* w = nullptr;
    int body = -1;
    LayerMask mask = 0;
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;
  };

  struct VehicleProxy {
    RaycastVehicle* v = nullptr;
    int livePos = -1;
    int body = -1;         // the body proxy the chassis stands on
    uint32_t bodyGen = 0;  // and its generation then
    uint32_t wheels = 0;   // the wheel set it was built with
    WheelRaycaster ray;
    std::unique_ptr<btRaycastVehicle> chassis;
  };

  explicit Impl(Engine& e);
  ~Impl();

  Engine& engine;
  bool routed;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher;
  MoverBroadphase broadphase;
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
  // Kinematic objects that may still be moving; they get their velocity and fall asleep here.
  std::vector<int> awakeKinematics;
  std::vector<PairState> prev;
  std::vector<Touch> curr;
  std::vector<PairEvent> events;
  std::vector<RemovalExit> removals;
  std::vector<std::pair<const btDbvtNode*, float>> rayStack;
  std::vector<std::unique_ptr<VehicleProxy>> vehicles;
  std::vector<int> freeVehicles, liveVehicles;
  bool watchStatics = false;
  std::vector<PhysicsWorld::StaticChange> staticChanges;
  float stepDt = Time::kFixedDeltaTime;
  uint32_t stepNo = 0;
  // Trigger pairs are tested in rounds, one a step, numbered from 1: a query shape changed since
  // a round began carries that round's number or a later one.
  uint32_t pairRound = 0;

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

  static void listRemove(auto& list, int pos, auto&& setPos) {
    const int last = list.back();
    list[pos] = last;
    setPos(last, pos);
    list.pop_back();
  }

  int findBody(const Collider& c, PhysicsWorld* self) const;

  void markSubtree(GameObject& g, PhysicsWorld* self);

  // ------------------------------------------------------------ shapes and poses

  detail::MeshBvh* meshOf(const Collider& c);

  // Builds the Bullet shape and the query shape for a lossy scale.
  void buildShape(ColliderProxy& p, Vec3 lossy);

  bool colliderPose(ColliderProxy& p, Vec3& pos, Quat& rot, Vec3& scl);

  void setQueryPose(ColliderProxy& p, Vec3 pos, Quat rot) {
    p.q.pos = pos;
    p.q.rot = rot;
    p.q.valid = true;
    p.qRound = pairRound;
  }

  void setPartQueryPose(ColliderProxy& p, const btTransform& bodyTr);

  // The own object's broadphase box at tr; cheap for an unturned collider.
  void updateBox(ColliderProxy& p, const btTransform& tr, bool turned);

  int groupOf(const ColliderProxy& p) const;

  // ------------------------------------------------------------ build and tear down

  // A collider's own object (static or kinematic) lives in the broadphase only, not in the
  // dynamics world's object lists, so the world's per-object loops visit dynamic bodies alone.
  // Their velocities and sleep are kept here instead (see settleKinematics).
  void addProxy(btCollisionObject& o, int group, int mask);
  void removeProxy(btCollisionObject& o);

  void wakeKinematic(int id) {
    ColliderProxy& p = *colliders[id];
    // A mover is awake nearly always, and then activating it would change nothing.
    const btRigidBody& o = *p.object;
    if (o.getActivationState() != ACTIVE_TAG || o.getDeactivationTime() != 0) o.activate(true);
    p.idle = 0;
    if (p.awake) return;
    p.awake = true;
    awakeKinematics.push_back(id);
  }

  // Before each step: an awake kinematic object's velocity from its pose at the last step, as the
  // solver and collision reports read it; one left alone for the deactivation time sleeps.
  void settleKinematics();
  void kinematicVelocity(btRigidBody& o, const btTransform& now);

  // A kinematic object's velocity over a step's move, from its interpolation pose to its world
  // pose, is worked out only when read: by a solid pair's narrow phase (so the solver) or a
  // collision report. Most movers touch nothing solid, so most steps never ask. While it is owed,
  // both poses stay put: whatever would move either pays first, and a new step, which no longer
  // reads the last one's velocity, lets the move's start catch up instead.
  void payVelocity(ColliderProxy& p) {
    if (!p.velocityOwed) return;
    p.velocityOwed = false;
    kinematicVelocity(*p.object, p.object->getWorldTransform());
  }
  void dropVelocity(ColliderProxy& p) {
    if (!p.velocityOwed) return;
    p.velocityOwed = false;
    p.object->setInterpolationWorldTransform(p.object->getWorldTransform());
  }

  // Objects that leave physics stay in the broadphase or world, switched off, so that bringing
  // them back (pooled objects, above all) allocates nothing. Scene loads clear out the unused ones.
  void park(btRigidBody& o);

  // Back in with new filters; its shape may have changed, so its old pairs go.
  void unpark(btRigidBody& o, int group, int mask);

  void releaseParked();

  void detach(int id);
  // Notes a static solid's box coming or going, when someone watches.
  void noteStatic(const ColliderProxy& p);

  void addOwnObject(int id, const btTransform& tr);

  void buildCollider(int id, PhysicsWorld* self);

  void buildBody(int bid);

  // Puts a dynamic body's parts into its compound and the body into the world.
  void rebuildBody(int bid);

  void flush(PhysicsWorld* self);

  // ------------------------------------------------------------ transform sync

  void syncCollider(int id, bool inStep);

  void syncBody(int bid, bool inStep);

  void syncAll(bool inStep, PhysicsWorld* self);

  void writeBack();

  // ------------------------------------------------------------ contacts and events

  int colliderOf(const btCollisionObject* o, int index) const;

  const ColliderProxy* ownProxy(const btCollisionObject* o) const;

  // True when the pair is a trigger pair settled here (recorded in curr when overlapping).
  bool triggerPair(btBroadphasePair& pair, const btCollisionObject* a, const btCollisionObject* b);

  // True when the two overlap, as their query shapes stand.
  static bool triggersMeet(const ColliderProxy& px, const ColliderProxy& py);
  void noteTriggerTouch(int x, int y, const ColliderProxy& px, const ColliderProxy& py);
  // Two colliders' own objects: the pair keeps its last answer and the round it was worked out
  // in (on the broadphase pair's spare word), which stands while neither shape changed since.
  void testTriggerPair(btBroadphasePair& pair, int x, int y, const ColliderProxy& px,
                       const ColliderProxy& py);

  static void segmentOf(const QueryShape& q, Vec3& a, Vec3& b);

  // Convex shapes only.
  static bool shapesOverlap(const QueryShape& x, const QueryShape& y);

  void gatherContacts();

  static bool touching(const Touch& s);

  void pushEvent(EventType type, const PairState& s);
  void pushEvent(EventType type, const Touch& t) { pushEvent(type, PairState{t, {}, {}}); }

  void diffPairs();

  bool live(int id, uint32_t gen) const;

  GameObject* bodyObjectOf(const Collider& c) const;

  static void sendTrigger(Collider& self, GameObject* selfBody, Collider& other, bool enter);

  Vec3 velocityOf(int id);

  void sendCollision(int selfId, int otherId, Vec3 point, Vec3 normalToSelf);

  Rigidbody* attachedRb(int id) const;

  void deliverEvents();

  void deliverRemovals(size_t base);

  // ------------------------------------------------------------ queries

  float rayLength(Vec3 origin, float maxDistance, float pad);

  struct TriangleRay;

  struct TriangleOverlap;

  static bool usableScale(Vec3 s);
  static void unscaledBox(Vec3 lo, Vec3 hi, Vec3 s, btVector3& mn, btVector3& mx);

  static bool meshOverlap(const QueryShape& q, Vec3 center, float r);

  // One collider against a ray (r == 0) or a swept sphere; o is already moved up near it.
  static bool castShape(const QueryShape& q, Vec3 o, Vec3 d, float r, float maxT, geom::Hit& h,
                        Vec3& point, int& tri);
  // Its mesh case, out of line.
  [[gnu::noinline]] static bool castMesh(const QueryShape& q, Vec3 o, Vec3 d, float r,
                                         float maxT, geom::Hit& h, Vec3& point, int& tri);

  // Calls f(id) for each collider behind a broadphase proxy that takes part in queries: the
  // collider itself, or every part of a body; parked ones are left out.
  template <class F>
  void forEachQueried(const btBroadphaseProxy* proxy, F&& f) const {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kTagCollider) {
      if (colliders[o->getUserIndex2()]->inWorld) f(o->getUserIndex2());
    } else if (o->getUserIndex() == kTagBody) {
      if (bodies[o->getUserIndex2()]->inWorld)
        for (int id : bodies[o->getUserIndex2()]->parts) f(id);
    }
  }

  struct CastCallback;


  // Every proxy whose box the ray enters before the best hit so far, nearer boxes first: from the
  // flat boxes, or in a big world by a walk of the three trees (the stock ray walk visits
  // everything along the whole ray).
  void traverse(CastCallback& cb);
  void traverseBoxes(CastCallback& cb);
  // Beyond this many proxies the trees' walk beats testing every box.
  static constexpr size_t kFlatBoxesMax = 1024;
  std::vector<std::pair<float, int>> rayEntries;
  std::vector<const FlatBoxes::Block*> rayBlocks;  // a ray's blocks, for a mask not kept

  bool cast(Vec3 origin, Vec3 direction, float radius, RaycastHit* out, float maxDistance,
            LayerMask mask);
  // A solid hit along from..to, skipping the colliders of body `ignoreBody`; no triggers.
  bool wheelRay(Vec3 from, Vec3 to, LayerMask mask, int ignoreBody, Vec3& point, Vec3& normal,
                float& fraction);

  // ------------------------------------------------------------ vehicles

  // The body a vehicle drives, when it takes part as a dynamic body with a shape.
  BodyProxy* vehicleChassis(const VehicleProxy& vp, int& bid) const;
  void buildVehicle(VehicleProxy& vp, int bid);
  void stepVehicles(float dt);
  void readVehicles();

  static bool overlaps(const QueryShape& q, Vec3 c, float r);

  struct OverlapCallback;

  int overlap(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask);

  // Queries on layers that few colliders are on (the player's, say) test those few instead of
  // walking past every building in reach. The colliders on a mask's layers are kept while no
  // layer anywhere changed and none joined or left on those layers.
  static constexpr size_t kFewOnLayers = 32;
  struct LayerCandidates {
    LayerMask mask = 0;
    uint64_t layerChanges = 0;
    uint64_t joins = 0;  // layerJoins summed over the mask's layers
    uint64_t joinsAll = 0;  // layerJoinsAll when last looked at: unchanged, nothing joined at all
    bool many = false;
    std::vector<int> ids;
  };
  std::vector<LayerCandidates> layerCandidates;
  uint64_t layerJoins[32] = {};
  uint64_t layerJoinsAll = 0;
  void noteLayerMember(const Collider& c) {
    const int layer = c.gameObject().layer;
    if (layer >= 0 && layer < 32) ++layerJoins[layer];
    ++layerJoinsAll;
  }
  void refreshBoxLayers();
  // The colliders on the mask's layers, or null when there are too many to beat the tree.
  const std::vector<int>* fewOnLayers(LayerMask mask);
  // Reached by a walk of the trees: the test forEachQueried makes of a leaf, for one collider.
  bool queried(int id) const {
    const ColliderProxy& p = *colliders[id];
    if (!p.collider) return false;
    if (p.kind != Kind::Part) return p.inWorld;
    return p.body >= 0 && bodies[p.body]->inWorld;
  }
};

}  // namespace engine
