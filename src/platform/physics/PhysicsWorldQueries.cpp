// Ray casts, sphere casts and sphere overlaps over the broadphase trees.
#include "platform/physics/PhysicsWorldImpl.h"

#include <cfloat>

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

float PhysicsWorld::Impl::rayLength(Vec3 origin, float maxDistance, float pad) {
  btVector3 mn, mx;
  broadphase.worldBox(mn, mx);
  const Vec3 lo = vec(mn), hi = vec(mx);
  const Vec3 far{std::max(std::fabs(origin.x - lo.x), std::fabs(origin.x - hi.x)),
                 std::max(std::fabs(origin.y - lo.y), std::fabs(origin.y - hi.y)),
                 std::max(std::fabs(origin.z - lo.z), std::fabs(origin.z - hi.z))};
  return std::min(maxDistance, far.length() + pad + 1.f);
}

struct PhysicsWorld::Impl::TriangleRay : btTriangleCallback {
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

struct PhysicsWorld::Impl::TriangleOverlap : btTriangleCallback {
  Vec3 c, s;
  float r2;
  bool found = false;
  void processTriangle(btVector3* v, int, int) override {
    if (found) return;
    const Vec3 a = scale(vec(v[0]), s), b = scale(vec(v[1]), s), t = scale(vec(v[2]), s);
    if ((geom::closestOnTriangle(c, a, b, t) - c).sqrLength() <= r2) found = true;
  }
};

bool PhysicsWorld::Impl::usableScale(Vec3 s) {
  return std::fabs(s.x) > 1e-8f && std::fabs(s.y) > 1e-8f && std::fabs(s.z) > 1e-8f;
}

void PhysicsWorld::Impl::unscaledBox(Vec3 lo, Vec3 hi, Vec3 s, btVector3& mn, btVector3& mx) {
  const Vec3 a{lo.x / s.x, lo.y / s.y, lo.z / s.z}, b{hi.x / s.x, hi.y / s.y, hi.z / s.z};
  mn = btVector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
  mx = btVector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

bool PhysicsWorld::Impl::meshOverlap(const QueryShape& q, Vec3 center, float r) {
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

// Out of line: its triangle walker makes a big frame that the box, sphere and capsule casts, by
// far the most, would otherwise set up on every call.
bool PhysicsWorld::Impl::castMesh(const QueryShape& q, Vec3 o, Vec3 d, float r, float maxT,
                                  geom::Hit& h, Vec3& point, int& tri) {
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

bool PhysicsWorld::Impl::castShape(const QueryShape& q, Vec3 o, Vec3 d, float r, float maxT,
                                   geom::Hit& h, Vec3& point, int& tri) {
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
    case ColliderShape::Mesh:
      return castMesh(q, o, d, r, maxT, h, point, tri);
  }
  return false;
}

struct PhysicsWorld::Impl::CastCallback : btBroadphaseRayCallback {
  const Impl* w = nullptr;
  Vec3 o, d;
  float radius = 0;
  float best = 0;
  LayerMask mask = 0;
  int ignoreBody = -1;      // wheel rays: the vehicle's own colliders
  bool solidsOnly = false;  // wheel rays: no triggers
  int hit = -1;
  int tri = -1;
  Vec3 normal{}, point{};

  void test(int id) {
    const ColliderProxy& p = *w->colliders[id];
    if (!p.q.valid || !(Physics::layerBit(p.collider->gameObject().layer) & mask)) return;
    if ((ignoreBody >= 0 && p.body == ignoreBody) || (solidsOnly && p.trigger)) return;
    const QueryShape& q = p.q;
    // Start near the shape: keeps far rays precise and skips shapes beyond the best hit.
    const Vec3 rel = q.pos - o;
    const float along = dot(rel, d);
    const float t0 = std::max(0.f, along - q.bound - radius - 1.f);
    // Equal distances go to the lower collider, whatever order the boxes come in: a lower one
    // looks a hair beyond the best hit, so a hit just at it is found and compared.
    const bool mayTie = hit >= 0 && id < hit;
    if (t0 > best || (t0 == best && !mayTie)) return;
    const float room = mayTie ? tieReach() - t0 : best - t0;
    // A ray that passes the shape's bounding sphere by more than rounding ever reaches cannot
    // touch it (the parts of a building, above all, sit beside most rays into its box).
    const float reach = q.bound + radius + 1e-3f + 1e-5f * (std::fabs(along) + q.bound);
    const Vec3 side = rel - d * std::clamp(along, t0, t0 + room);
    if (side.sqrLength() > reach * reach) return;
    geom::Hit h;
    Vec3 pt;
    int tr;
    if (!castShape(q, o + d * t0, d, radius, room, h, pt, tr)) return;
    if (hit >= 0 && (t0 + h.t > best || (t0 + h.t == best && id > hit))) return;
    best = t0 + h.t;
    hit = id;
    normal = h.normal;
    point = pt;
    tri = tr;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    w->forEachQueried(proxy, [this](int id) { test(id); });
    return true;
  }
  // A box entered just past the best hit may still hold a tie: its face is where the hit is.
  float tieReach() const { return best * (1 + 4 * FLT_EPSILON) + FLT_MIN; }
};

namespace {

// The ray as the box test wants it. Every ray tests some fifty boxes, so the axes are written
// out and the test is inlined into the walk.
struct RaySlabs {
  float o[3], inv[3], pad;
  bool flat[3];  // the ray runs parallel to this axis

  RaySlabs(Vec3 origin, Vec3 d, float grow) : o{origin.x, origin.y, origin.z}, pad(grow) {
    const float ds[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i) {
      flat[i] = ds[i] == 0;
      inv[i] = flat[i] ? 0 : 1 / ds[i];
    }
  }
  [[gnu::always_inline]] bool axis(int i, float lo, float hi, float& t0, float& t1) const {
    lo -= pad;
    hi += pad;
    if (flat[i]) return o[i] >= lo && o[i] <= hi;
    float a = (lo - o[i]) * inv[i], b = (hi - o[i]) * inv[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return !(t0 > t1);
  }
  // Distance at which the ray enters the box grown by pad, if it does before maxT.
  [[gnu::always_inline]] bool enter(const btDbvtVolume& v, float maxT, float& tEnter) const {
    const btVector3& lo = v.Mins();
    const btVector3& hi = v.Maxs();
    float t0 = 0, t1 = maxT;
    if (!axis(0, lo.x(), hi.x(), t0, t1) || !axis(1, lo.y(), hi.y(), t0, t1) ||
        !axis(2, lo.z(), hi.z(), t0, t1))
      return false;
    tEnter = t0;
    return true;
  }
};

}  // namespace

void PhysicsWorld::Impl::refreshBoxLayers() {
  FlatBoxes& boxes = broadphase.boxes;
  if (boxes.layersCurrent(layerJoinsAll)) return;
  boxes.layersStale = false;
  boxes.layerChanges = LayerField::changes();
  boxes.layerJoins = layerJoinsAll;
  auto bitsOf = [this](int id) {
    const Collider* c = colliders[id]->collider;
    return c ? Physics::layerBit(c->gameObject().layer) : 0u;
  };
  for (size_t i = 0; i < boxes.size(); ++i) {
    // Every collider behind the box, in the world or parked: a parked one may come back.
    const auto* o = static_cast<const btCollisionObject*>(boxes.proxies[i]->m_clientObject);
    uint32_t bits = 0;
    if (o->getUserIndex() == kTagCollider) {
      bits = bitsOf(o->getUserIndex2());
    } else if (o->getUserIndex() == kTagBody) {
      for (int id : bodies[o->getUserIndex2()]->parts) bits |= bitsOf(id);
    }
    boxes.blocks[i / 4].layers[i % 4] = bits;
  }
  for (FlatBoxes::Block& k : boxes.blocks)
    k.anyLayers = k.layers[0] | k.layers[1] | k.layers[2] | k.layers[3];
  ++boxes.layersSeen;
}

std::vector<const FlatBoxes::Block*>& FlatBoxes::keepMask(uint32_t mask) {
  MaskBlocks& m = maskBlocks.emplace_back();
  m.mask = mask;
  m.blocks.reserve(blocks.capacity());
  return refill(m);
}

std::vector<const FlatBoxes::Block*>& FlatBoxes::refill(MaskBlocks& m) {
  m.seen = layersSeen;
  m.blocks.clear();
  for (const Block& k : blocks)
    if (k.anyLayers & m.mask) m.blocks.push_back(&k);
  return m.blocks;
}

void PhysicsWorld::Impl::traverseBoxes(CastCallback& cb) {
  FlatBoxes& boxes = broadphase.boxes;
  // Looked at here, so the ray pays no call while nothing changed.
  if (!boxes.layersCurrent(layerJoinsAll)) refreshBoxLayers();
  const float o[3] = {cb.o.x, cb.o.y, cb.o.z}, d[3] = {cb.d.x, cb.d.y, cb.d.z};
  bool flat[3];
  float inv[3];
  for (int i = 0; i < 3; ++i) {
    flat[i] = std::fabs(d[i]) < 1e-20f;  // no infinities: they would make 0 * inf
    inv[i] = flat[i] ? 0 : 1 / d[i];
  }
  rayEntries.clear();
#if defined(__SSE2__)
  const uint32_t layerMask = cb.mask;
  const __m128 pad = _mm_set1_ps(cb.radius), reach = _mm_set1_ps(cb.best);
  const __m128i mask = _mm_set1_epi32(static_cast<int>(layerMask));
  const __m128 org[3] = {_mm_set1_ps(o[0]), _mm_set1_ps(o[1]), _mm_set1_ps(o[2])};
  const __m128 vinv[3] = {_mm_set1_ps(inv[0]), _mm_set1_ps(inv[1]), _mm_set1_ps(inv[2])};
  const __m128 allLanes = _mm_castsi128_ps(_mm_set1_epi32(-1));
  // The side of each slab the ray comes in by follows from the way it runs: the entry is the
  // near side's distance and the exit the far side's, the same two the smaller and the larger
  // of both would give (a box's low side never lies above its high one), with no sort per box.
  int nearAt[3], farAt[3];  // floats into a block: its lo[i] or its hi[i]
  __m128 nearPad[3], farPad[3];
  for (int i = 0; i < 3; ++i) {
    const bool up = inv[i] > 0;
    nearAt[i] = (up ? 0 : 12) + 4 * i;
    farAt[i] = (up ? 12 : 0) + 4 * i;
    nearPad[i] = _mm_set1_ps(up ? -cb.radius : cb.radius);  // x + -r is x - r, bit for bit
    farPad[i] = _mm_set1_ps(up ? cb.radius : -cb.radius);
  }
  // Only the blocks with a box on the mask's layers are walked.
  const std::vector<const FlatBoxes::Block*>* on = boxes.blocksOn(layerMask);
  if (!on) {
    rayBlocks.clear();
    for (const FlatBoxes::Block& k : boxes.blocks)
      if (k.anyLayers & layerMask) rayBlocks.push_back(&k);
    on = &rayBlocks;
  }
  const FlatBoxes::Block* const first = boxes.blocks.data();
  const FlatBoxes::Block* const* const listFirst = on->data();
  const FlatBoxes::Block* const* const listLast = listFirst + on->size();
  // Most casts are rays, and hardly any runs parallel to an axis: those need neither the boxes
  // grown nor a flat axis tested, so each kind has a walk of its own.
  auto scan = [&]<bool kGrow, bool kFlat>() {
    for (const FlatBoxes::Block* const* at = listFirst; at != listLast; ++at) {
      const FlatBoxes::Block* const k = *at;
      __m128 t0 = _mm_setzero_ps(), t1 = reach, inside = allLanes;
      // Each slab only narrows what the last left: once no box is left, the rest go untested.
      // Across the ground first, where most boxes a ray misses are missed; which lanes are on
      // the mask's layers only matters to a block that this first slab leaves something of.
      for (int i : {0, 2, 1}) {
        if (i != 0 && !_mm_movemask_ps(_mm_and_ps(inside, _mm_cmple_ps(t0, t1)))) break;
        if (i == 2) {
          const __m128i none = _mm_cmpeq_epi32(
              _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k->layers)), mask),
              _mm_setzero_si128());
          inside = _mm_andnot_ps(_mm_castsi128_ps(none), inside);
        }
        if (kFlat && flat[i]) {
          __m128 lo = _mm_loadu_ps(k->lo[i]), hi = _mm_loadu_ps(k->hi[i]);
          if constexpr (kGrow) {
            lo = _mm_sub_ps(lo, pad);
            hi = _mm_add_ps(hi, pad);
          }
          inside =
              _mm_and_ps(inside, _mm_and_ps(_mm_cmple_ps(lo, org[i]), _mm_cmple_ps(org[i], hi)));
          continue;
        }
        const float* const f = k->lo[0];
        __m128 nearSide = _mm_loadu_ps(f + nearAt[i]), farSide = _mm_loadu_ps(f + farAt[i]);
        if constexpr (kGrow) {
          nearSide = _mm_add_ps(nearSide, nearPad[i]);
          farSide = _mm_add_ps(farSide, farPad[i]);
        }
        t0 = _mm_max_ps(t0, _mm_mul_ps(_mm_sub_ps(nearSide, org[i]), vinv[i]));
        t1 = _mm_min_ps(t1, _mm_mul_ps(_mm_sub_ps(farSide, org[i]), vinv[i]));
      }
      int hit = _mm_movemask_ps(_mm_and_ps(inside, _mm_cmple_ps(t0, t1)));
      if (!hit) continue;
      alignas(16) float enter[4];
      _mm_store_ps(enter, t0);
      const int base = static_cast<int>(k - first) * 4;
      for (; hit; hit &= hit - 1) {
        const int lane = __builtin_ctz(static_cast<unsigned>(hit));
        rayEntries.push_back({enter[lane], base + lane});
      }
    }
  };
  const bool anyFlat = flat[0] || flat[1] || flat[2];
  if (cb.radius > 0) {
    if (anyFlat)
      scan.template operator()<true, true>();
    else
      scan.template operator()<true, false>();
  } else if (anyFlat) {
    scan.template operator()<false, true>();
  } else {
    scan.template operator()<false, false>();
  }
#else
  for (size_t b = 0; b < boxes.blocks.size(); ++b) {
    const FlatBoxes::Block& k = boxes.blocks[b];
    for (int lane = 0; lane < 4; ++lane) {
      float t0 = 0, t1 = cb.best;
      bool in = (k.layers[lane] & cb.mask) != 0;
      for (int i = 0; i < 3 && in; ++i) {
        const float lo = k.lo[i][lane] - cb.radius, hi = k.hi[i][lane] + cb.radius;
        if (flat[i]) {
          in = lo <= o[i] && o[i] <= hi;
          continue;
        }
        const float a = (lo - o[i]) * inv[i], c = (hi - o[i]) * inv[i];
        t0 = std::max(t0, std::min(a, c));
        t1 = std::min(t1, std::max(a, c));
      }
      if (in && t0 <= t1) rayEntries.push_back({t0, static_cast<int>(b * 4 + lane)});
    }
  }
#endif
  // A ray mostly enters a box or two: those are put in place one by one (the pairs all differ,
  // so any sort gives the same order).
  if (rayEntries.size() > 16) {
    std::sort(rayEntries.begin(), rayEntries.end());
  } else {
    for (size_t k = 1; k < rayEntries.size(); ++k) {
      const std::pair<float, int> e = rayEntries[k];
      size_t j = k;
      for (; j > 0 && e < rayEntries[j - 1]; --j) rayEntries[j] = rayEntries[j - 1];
      rayEntries[j] = e;
    }
  }
  for (const auto& [t, i] : rayEntries) {
    if (t > cb.tieReach()) break;
    cb.process(boxes.proxies[i]);
  }
}

void PhysicsWorld::Impl::traverse(CastCallback& cb) {
  if (broadphase.boxes.size() <= kFlatBoxesMax) {
    traverseBoxes(cb);
    return;
  }
  const RaySlabs ray(cb.o, cb.d, cb.radius);
  rayStack.clear();
  for (const btDbvt* set : {&broadphase.m_sets[0], &broadphase.m_sets[1], &broadphase.movers}) {
    float t;
    if (set->m_root && ray.enter(set->m_root->volume, cb.best, t))
      rayStack.push_back({set->m_root, t});
  }
  while (!rayStack.empty()) {
    const auto [n, t] = rayStack.back();
    rayStack.pop_back();
    if (t > cb.tieReach()) continue;
    if (n->isleaf()) {
      cb.process(static_cast<const btBroadphaseProxy*>(n->data));
      continue;
    }
    float ta = 0, tb = 0;
    const bool ha = ray.enter(n->childs[0]->volume, cb.best, ta);
    const bool hb = ray.enter(n->childs[1]->volume, cb.best, tb);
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

bool PhysicsWorld::Impl::cast(Vec3 origin, Vec3 direction, float radius, RaycastHit* out,
                              float maxDistance, LayerMask mask) {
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
  // Only our own walks drive the callback: Bullet's ray fields stay unset.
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

bool PhysicsWorld::Impl::overlaps(const QueryShape& q, Vec3 c, float r) {
  switch (q.type) {
    case ColliderShape::Box: {
      // An unturned box (a volume on the ground, say) needs no turn into its frame and back.
      const Vec3 d = c - q.pos;
      const Vec3 near =
          axisAligned(q.rot)
              ? q.pos + Vec3{std::clamp(d.x, -q.half.x, q.half.x),
                             std::clamp(d.y, -q.half.y, q.half.y),
                             std::clamp(d.z, -q.half.z, q.half.z)}
              : geom::closestOnBox(c, q.pos, q.rot, q.half);
      return (near - c).sqrLength() <= r * r;
    }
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

struct PhysicsWorld::Impl::OverlapCallback : btBroadphaseAabbCallback {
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
    w->forEachQueried(proxy, [this](int id) { test(id); });
    return true;
  }
};

int PhysicsWorld::Impl::overlap(Vec3 center, float radius, std::vector<Collider*>& out,
                                LayerMask mask) {
  out.clear();
  recycled::keepRoom(out, 64);  // callers keep their lists: they fill to a few dozen at most
  if (!center.isFinite() || !(radius >= 0) || !std::isfinite(radius)) return 0;
  OverlapCallback cb;
  cb.w = this;
  cb.c = center;
  cb.r = radius;
  cb.mask = mask;
  cb.out = &out;
  if (const std::vector<int>* few = fewOnLayers(mask)) {
    for (int id : *few)
      if (queried(id)) cb.test(id);
    return static_cast<int>(out.size());
  }
  const btVector3 pad(radius, radius, radius);
  broadphase.aabbTest(bt(center) - pad, bt(center) + pad, cb);
  return static_cast<int>(out.size());
}

const std::vector<int>* PhysicsWorld::Impl::fewOnLayers(LayerMask mask) {
  const uint64_t changes = LayerField::changes();
  LayerCandidates* e = nullptr;
  for (LayerCandidates& c : layerCandidates)
    if (c.mask == mask) e = &c;
  // Nothing joined or left anywhere since the last look: the mask's own layers need no sum.
  if (e && e->layerChanges == changes && e->joinsAll == layerJoinsAll)
    return e->many ? nullptr : &e->ids;
  uint64_t joins = 0;
  for (int l = 0; l < 32; ++l)
    if (mask & Physics::layerBit(l)) joins += layerJoins[l];
  if (!e) {
    if (layerCandidates.size() >= 8) return nullptr;  // a handful of masks are asked for
    e = &layerCandidates.emplace_back();
    e->mask = mask;
    e->ids.reserve(kFewOnLayers + 1);
  } else if (e->layerChanges == changes && e->joins == joins) {
    e->joinsAll = layerJoinsAll;
    return e->many ? nullptr : &e->ids;
  }
  e->layerChanges = changes;
  e->joins = joins;
  e->joinsAll = layerJoinsAll;
  e->many = false;
  e->ids.clear();
  for (int id : liveColliders) {
    const Collider* c = colliders[id]->collider;
    if (!c || !(Physics::layerBit(c->gameObject().layer) & mask)) continue;
    if (e->ids.size() == kFewOnLayers) {
      e->many = true;
      return nullptr;
    }
    e->ids.push_back(id);
  }
  return &e->ids;
}

bool PhysicsWorld::Impl::wheelRay(Vec3 from, Vec3 to, LayerMask mask, int ignoreBody, Vec3& point,
                                  Vec3& normal, float& fraction) {
  const Vec3 d = to - from;
  const float len = d.length();
  if (!from.isFinite() || !(len > 0) || !std::isfinite(len) || liveColliders.empty()) return false;
  CastCallback cb;
  cb.w = this;
  cb.o = from;
  cb.d = d / len;
  cb.best = len;
  cb.mask = mask;
  cb.ignoreBody = ignoreBody;
  cb.solidsOnly = true;
  traverse(cb);
  if (cb.hit < 0) return false;
  point = cb.point;
  normal = cb.normal;
  fraction = cb.best / len;
  return true;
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

}  // namespace engine
