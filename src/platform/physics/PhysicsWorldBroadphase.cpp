// The broadphase: Bullet's two trees (moving and settled) plus one of solid movers.
#include "platform/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

// Keeps solid movers in a tree of their own, so they are paired with Bullet's moving and settled
// sets but not with each other. Creating a proxy, moving it out of its leaf or changing its kind
// queries the trees it can pair with and puts the finds in the shared pair cache. FlatBoxes holds
// a second copy of the leaf boxes, four to a block, which is written when a proxy is added or
// takes the slow path of setAabb. Ray tests, box tests and the world bounds run Bullet's own pass
// first and then add the mover tree.
struct PairCollector : btDbvt::ICollide {
  btDbvtBroadphase* bp;
  explicit PairCollector(btDbvtBroadphase* b) : bp(b) {}
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    // A proxy searched against the tree it lives in meets its own leaf.
    if (a == b) return;
    bp->m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data),
                                        static_cast<btDbvtProxy*>(b->data));
    // Bullet's next cleanup uses this count to decide how many cached pairs it checks for lost
    // overlap.
    ++bp->m_newpairs;
  }
};

// Set exactly one of the two callbacks before a walk: with neither set, Process would call through
// a null box.
struct LeafVisitor : btDbvt::ICollide {
  btBroadphaseRayCallback* ray = nullptr;
  btBroadphaseAabbCallback* box = nullptr;
  void Process(const btDbvtNode* n) override {
    auto* p = static_cast<btDbvtProxy*>(n->data);
    if (ray)
      ray->process(p);
    else
      box->process(p);
  }
};

// The moving set's lists of proxies by the step they last moved in.
void unlink(btDbvtProxy* p, btDbvtProxy*& list) {
  // links[0] is the previous proxy and links[1] the next. The removed proxy keeps its old links,
  // so the caller must relink or null them.
  if (p->links[0])
    p->links[0]->links[1] = p->links[1];
  else
    list = p->links[1];
  if (p->links[1]) p->links[1]->links[0] = p->links[0];
}
void link(btDbvtProxy* p, btDbvtProxy*& list) {
  p->links[0] = nullptr;
  p->links[1] = list;
  if (list) list->links[0] = p;
  list = p;
}

// Exact comparison is enough: it asks whether a leaf was rewritten, not whether two boxes are
// close.
bool sameVolume(const btDbvtVolume& a, const btDbvtVolume& b) {
  return a.Mins() == b.Mins() && a.Maxs() == b.Maxs();
}

}  // namespace

FlatBoxes::FlatBoxes() {
  // 128 blocks of four lanes match the 512 proxies reserved below.
  blocks.reserve(128);
  proxies.reserve(512);
}

// The index sits in the collision object's user pointer as index + 1, so a null pointer reads as
// -1, meaning no slot. This needs m_clientObject to be a btCollisionObject, and its user pointer
// to be used for nothing else.
int FlatBoxes::slot(const btBroadphaseProxy* p) {
  const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
  return static_cast<int>(reinterpret_cast<intptr_t>(o->getUserPointer())) - 1;
}

void FlatBoxes::setSlot(btBroadphaseProxy* p, int i) {
  static_cast<btCollisionObject*>(p->m_clientObject)
      ->setUserPointer(reinterpret_cast<void*>(static_cast<intptr_t>(i) + 1));
}

// Proxy i has lane i % 4 of block i / 4: proxy 6 is lane 2 of block 1. Bounds are grouped by axis,
// so the four values of one axis lie side by side.
void FlatBoxes::write(size_t i, const btVector3& lo, const btVector3& hi) {
  Block& b = blocks[i / 4];
  for (int a = 0; a < 3; ++a) {
    b.lo[a][i % 4] = lo[a];
    b.hi[a][i % 4] = hi[a];
  }
}

void FlatBoxes::add(btDbvtProxy* p) {
  const size_t i = proxies.size();
  proxies.push_back(p);
  // Lanes not yet taken have no layer bits, so no ray looks at them.
  if (i % 4 == 0) blocks.emplace_back();
  layersStale = true;
  setSlot(p, static_cast<int>(i));
  write(i, p->leaf->volume.Mins(), p->leaf->volume.Maxs());
}

// Fills the gap with the last entry, so the slots stay dense. With six proxies, removing slot 2
// moves proxy 5 there and clears lane 1 of block 1; one more removal leaves four proxies and drops
// that block. A proxy that holds no slot is ignored.
void FlatBoxes::remove(btBroadphaseProxy* p) {
  const int i = slot(p);
  if (i < 0 || static_cast<size_t>(i) >= proxies.size() || proxies[i] != p) return;
  const size_t last = proxies.size() - 1;
  if (static_cast<size_t>(i) != last) {
    btDbvtProxy* moved = proxies[last];
    proxies[i] = moved;
    setSlot(moved, i);
    write(i, moved->leaf->volume.Mins(), moved->leaf->volume.Maxs());
  }
  blocks[last / 4].layers[last % 4] = 0;
  // The moved entry's layer bits are not carried over with its box, so they have to be worked out
  // again.
  layersStale = true;
  proxies.pop_back();
  if (proxies.size() % 4 == 0) blocks.pop_back();
  setSlot(p, -1);
}

void FlatBoxes::update(btDbvtProxy* p) {
  const int i = slot(p);
  if (i >= 0 && static_cast<size_t>(i) < proxies.size() && proxies[i] == p)
    write(i, p->leaf->volume.Mins(), p->leaf->volume.Maxs());
}

// Adds a pair for each leaf of the tree that overlaps the proxy's leaf. The leaf's own volume is
// tested, not the tighter m_aabbMin and m_aabbMax, so pairs hold until a leaf changes.
void MoverBroadphase::pairWith(btDbvt& tree, btDbvtProxy* proxy) {
  if (!tree.m_root) return;
  PairCollector c(this);
  tree.collideTTpersistentStack(tree.m_root, proxy->leaf, c);
}

btBroadphaseProxy* MoverBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                int shapeType, void* userPtr, int group, int mask,
                                                btDispatcher* dispatcher) {
  // Pairs are looked for right here, which matches Bullet only while it does not defer its own
  // search.
  btAssert(!m_deferedcollide);
  treesChanged();
  if (group != moverGroup) {
    auto* p = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
        aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher));
    // Bullet's createProxy has searched only its own two sets.
    pairWith(movers, p);
    boxes.add(p);
    return p;
  }
  auto* p = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
      btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);
  p->stage = kMoverStage;
  p->m_uniqueId = ++m_gid;
  p->links[0] = p->links[1] = nullptr;
  p->leaf = movers.insert(btDbvtVolume::FromMM(aabbMin, aabbMax), p);
  // The mover tree is left out on purpose: this is what keeps mover against mover pairs from
  // forming.
  pairWith(m_sets[0], p);
  pairWith(m_sets[1], p);
  // Comes after the insert, since add reads the box from the leaf.
  boxes.add(p);
  return p;
}

void MoverBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  treesChanged();
  // Must run while the proxy still exists, as the slot is found through its collision object.
  boxes.remove(proxy);
  if (!isMover(proxy)) {
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
    return;
  }
  auto* p = static_cast<btDbvtProxy*>(proxy);
  movers.remove(p->leaf);
  // Cached pairs point at the proxy, so they go before its memory does.
  m_paircache->removeOverlappingPairsContainingProxy(p, dispatcher);
  btAlignedFree(p);
  m_needcleanup = true;
}

void MoverBroadphase::moveToMovers(btDbvtProxy* p, const btDbvtVolume& aabb) {
  // A stage of STAGECOUNT marks a settled proxy, held in the second set; lower stages belong to
  // the moving set. Both the tree and the stage list must be left before the stage is overwritten.
  m_sets[p->stage == STAGECOUNT ? 1 : 0].remove(p->leaf);
  unlink(p, m_stageRoots[p->stage]);
  p->links[0] = p->links[1] = nullptr;
  p->leaf = movers.insert(aabb, p);
  p->stage = kMoverStage;
}

void MoverBroadphase::moveToSets(btDbvtProxy* p, const btDbvtVolume& aabb) {
  movers.remove(p->leaf);
  p->leaf = m_sets[0].insert(aabb, p);
  // Enters as if it had just moved, so Bullet settles it later if it stays still.
  p->stage = m_stageCurrent;
  link(p, m_stageRoots[m_stageCurrent]);
}

void MoverBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                              const btVector3& aabbMax, btDispatcher* dispatcher) {
  auto* p = static_cast<btDbvtProxy*>(proxy);
  // A proxy of the moving set (a trigger riding a mover, most often) whose box stays inside its
  // leaf: all Bullet's update does is note the box and that it moved in this stage, done here
  // without the call, the walk of the movers' tree and the flat box's rewrite.
  const int group = p->m_collisionFilterGroup;
  // For a leaf spanning 0 to 1.2 on x, a box from 0.1 to 1.1 ends here, while one from 0.5 to 1.5
  // takes the slow path. A group equal to moverGroup is kept out because that proxy has to change
  // trees. No leaf changes here, so the cached world box stays valid.
  if (p->stage < STAGECOUNT && (group == 0 || group != moverGroup) &&
      p->leaf->volume.Contain(btDbvtVolume::FromMM(aabbMin, aabbMax))) {
    ++m_updates_call;
    unlink(p, m_stageRoots[p->stage]);
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    p->stage = m_stageCurrent;
    link(p, m_stageRoots[m_stageCurrent]);
    return;
  }
  treesChanged();
  moveAabb(p, aabbMin, aabbMax, dispatcher);
  boxes.update(p);
}

void MoverBroadphase::moveAabb(btDbvtProxy* p, const btVector3& aabbMin, const btVector3& aabbMax,
                               btDispatcher* dispatcher) {
  btDbvtVolume aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
  const int group = p->m_collisionFilterGroup;  // 0 while parked: stays where it is
  const bool mover = isMover(p);
  if (group != 0 && (group == moverGroup) != mover) {
    // Its kind changed (a mover turned trigger, say): over to the other trees, pairs found anew.
    // Pairs with other movers would outlive it in the movers' tree, where nothing looks for them.
    m_paircache->removeOverlappingPairsContainingProxy(p, dispatcher);
    if (mover)
      moveToSets(p, aabb);
    else
      moveToMovers(p, aabb);
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    m_needcleanup = true;
    pairWith(m_sets[0], p);
    pairWith(m_sets[1], p);
    if (mover) pairWith(movers, p);
    return;
  }
  if (!mover) {
    // Stage and volume are read before Bullet's update, which changes both. A settled proxy is
    // always put back into the moving set, so it counts as changed even if its box is the same.
    const bool settled = p->stage == STAGECOUNT;
    const btDbvtVolume before = p->leaf->volume;
    btDbvtBroadphase::setAabb(p, aabbMin, aabbMax, dispatcher);
    if (settled || !sameVolume(before, p->leaf->volume)) pairWith(movers, p);
    return;
  }
  bool moved = true;
  // A box that no longer touches its old leaf has jumped, so the branch below reinserts it without
  // stretching it along the jump.
  if (Intersect(p->leaf->volume, aabb)) {
    // Grown ahead along the way it goes, as the moving set does.
    const btVector3 delta = aabbMin - p->m_aabbMin;
    // Half the box's size times m_prediction, turned negative on axes where the box went down. It
    // needs the old bounds, so it comes before they are overwritten below.
    btVector3 ahead = (p->m_aabbMax - p->m_aabbMin) / 2 * m_prediction;
    for (int i = 0; i < 3; ++i)
      if (delta[i] < 0) ahead[i] = -ahead[i];
    moved = movers.update(p->leaf, aabb, ahead);
  } else {
    movers.update(p->leaf, aabb);
  }
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  // The leaf still contains the box, so its overlaps with the other trees are as they were.
  if (!moved) return;
  m_needcleanup = true;
  pairWith(m_sets[1], p);
  pairWith(m_sets[0], p);
}

// For a mover whose pairs were just dropped: if its leaf did not change, moveAabb finds nothing,
// and this search brings the pairs back.
void MoverBroadphase::findMoverPairs(btBroadphaseProxy* proxy) {
  if (!isMover(proxy)) return;
  auto* p = static_cast<btDbvtProxy*>(proxy);
  pairWith(m_sets[0], p);
  pairWith(m_sets[1], p);
}

void MoverBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                              btBroadphaseRayCallback& cb, const btVector3& aabbMin,
                              const btVector3& aabbMax) {
  btDbvtBroadphase::rayTest(rayFrom, rayTo, cb, aabbMin, aabbMax);
  LeafVisitor v;
  v.ray = &cb;
  movers.rayTestInternal(movers.m_root, rayFrom, rayTo, cb.m_rayDirectionInverse, cb.m_signs,
                         cb.m_lambda_max, aabbMin, aabbMax, m_rayTestStacks[0], v);
}

void MoverBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& cb) {
  btDbvtBroadphase::aabbTest(aabbMin, aabbMax, cb);
  LeafVisitor v;
  v.box = &cb;
  movers.collideTV(movers.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), v);
}

void MoverBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  treesChanged();  // settling moves leaves into the fixed tree with their tight boxes
  // One small rebalancing pass per call; Bullet's call below tends only its own two trees.
  movers.optimizeIncremental(1);
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void MoverBroadphase::worldBox(btVector3& aabbMin, btVector3& aabbMax) {
  // The bounds are computed again only after treesChanged has moved the counter, so repeated calls
  // between changes cost a copy.
  if (boxSeenAt != treeChanges) {
    getBroadphaseAabb(boxMin, boxMax);
    boxSeenAt = treeChanges;
  }
  aabbMin = boxMin;
  aabbMax = boxMax;
}

void MoverBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  btDbvtBroadphase::getBroadphaseAabb(aabbMin, aabbMax);
  if (movers.empty()) return;
  const btDbvtVolume& v = movers.m_root->volume;
  // With both sets empty Bullet reports a point at the origin. Merging that in would stretch a
  // lone mover spanning 10 to 11 into bounds of 0 to 11, so the mover tree's box is taken as it
  // is.
  if (m_sets[0].empty() && m_sets[1].empty()) {
    aabbMin = v.Mins();
    aabbMax = v.Maxs();
    return;
  }
  aabbMin.setMin(v.Mins());
  aabbMax.setMax(v.Maxs());
}

}  // namespace engine
