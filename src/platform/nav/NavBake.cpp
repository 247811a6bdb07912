// Level geometry for the navigation mesh, and building its tiles with Recast.
#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/RecycledHeap.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavWorldImpl.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

namespace engine {

using nav_detail::Solid;

namespace {

// Area mark for surfaces flat enough to stand on. Recast carries it through the build, and
// buildTile() turns it into a polygon flag at the end.
constexpr unsigned char kWalkable = RC_WALKABLE_AREA;

Vec3 vmin(Vec3 a, Vec3 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec3 vmax(Vec3 a, Vec3 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Searches the collider's own object and then each parent, so a collider on a child of an agent
// counts too. Baking an agent's body would leave an obstacle in the mesh where it happened to
// stand.
bool walksHere(const Collider& c) {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (t->gameObject().getComponent<NavMeshAgent>()) return true;
  return false;
}

// A box of half-axes `axis` about `centre`: its faces as triangles, its inside for the fill.
void boxSolid(Solid& s, Vec3 centre, const Vec3 axis[3], float cosSlope) {
  s.box = true;
  s.centre = centre;
  for (int i = 0; i < 3; ++i) s.axis[i] = axis[i];
  s.lo = s.hi = centre;
  for (int k = 0; k < 8; ++k) {
    // The bits of k pick the side on each axis: corner 5 (binary 101) lies at plus axis 0, minus
    // axis 1, plus axis 2. The face indices below rely on this numbering.
    const Vec3 p = centre + axis[0] * (k & 1 ? 1.f : -1.f) + axis[1] * (k & 2 ? 1.f : -1.f) +
                   axis[2] * (k & 4 ? 1.f : -1.f);
    s.verts.insert(s.verts.end(), {p.x, p.y, p.z});
    s.lo = vmin(s.lo, p);
    s.hi = vmax(s.hi, p);
  }
  // Each face by its axis and side: corners where that bit is fixed.
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    for (int side = 0; side < 2; ++side) {
      const int base = side << a;
      // Walks round the face by switching the other two bits in turn. For axis 1, side 1 the
      // corners are 2, 6, 7, 3, which all have bit 1 set.
      const int q[4] = {base, base | 1 << b, base | 1 << b | 1 << c, base | 1 << c};
      const Vec3 out = axis[a] * (side ? 1.f : -1.f);
      const float len = out.length();
      // The y part of a unit normal is the cosine of the face's tilt, so a larger value means
      // flatter. With a limit of 45 degrees (0.707), a face tilted by 30 degrees (0.866) is
      // walkable. A zero axis has no direction, so its faces stay unwalkable.
      const bool flat = len > 0 && out.y / len > cosSlope;
      s.tris.insert(s.tris.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
      s.areas.insert(s.areas.end(), 2, flat ? kWalkable : RC_NULL_AREA);
    }
  }
}

// Vertical interval of the line at (x, z) inside the box, if it meets it.
bool columnThrough(const Solid& s, float x, float z, float& y0, float& y1) {
  // Turns the vertical line into the box's own coordinates, where the inside is -1 to 1 on each
  // axis, and intersects the three ranges. The rows are the inverse of the matrix whose columns
  // are the half-axes; a box without volume has no inverse and reports no interval.
  const Vec3 &a0 = s.axis[0], &a1 = s.axis[1], &a2 = s.axis[2];
  const Vec3 r0 = cross(a1, a2), r1 = cross(a2, a0), r2 = cross(a0, a1);
  const float det = dot(a0, r0);
  if (std::fabs(det) < 1e-12f) return false;
  const Vec3 rows[3] = {r0 / det, r1 / det, r2 / det};
  // Starts the line at world height 0, so t is itself a world y. An upright box centred at y 2
  // with half-height 1 has u0 = -2 and du = 1, which gives 1 to 3.
  const Vec3 v{x - s.centre.x, -s.centre.y, z - s.centre.z};
  float lo = -1e30f, hi = 1e30f;
  for (const Vec3& r : rows) {
    const float u0 = dot(r, v), du = r.y;  // u(t) = u0 + t du, inside while |u| <= 1
    // The line runs parallel to this pair of faces: it is either outside them at every height, or
    // they set no limit. Dividing by du here would blow up.
    if (std::fabs(du) < 1e-9f) {
      if (std::fabs(u0) > 1) return false;
      continue;
    }
    float t0 = (-1 - u0) / du, t1 = (1 - u0) / du;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
  }
  if (lo > hi) return false;
  y0 = lo;
  y1 = hi;
  return true;
}

// One deleter for all the Recast objects, picked by overload, so each early return in buildTile()
// frees whatever had been built by then.
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, HeightfieldDeleter>;

}  // namespace

// Rewrites the solids in world space from the static colliders on the baked layers. Boxes, spheres
// and capsules all become boxes with a filled inside, while meshes keep only their triangles. The
// results feed both the tile's cache key and its rasterizing in buildTile().
void NavWorld::Impl::gatherSolids(const NavBakeSettings& s) {
  PhysicsWorld& physics = engine.service<PhysicsWorld>();
  physics.staticSolids(colliderScratch);
  // The solids of the last gather are written over, so their buffers are reused: a rebuild after
  // a building falls allocates nothing here.
  size_t n = 0;
  const float cosSlope = std::cos(s.maxSlope * kDeg2Rad);
  for (Collider* c : colliderScratch) {
    const GameObject& g = c->gameObject();
    if (g.layer < 0 || g.layer > 31 || !(s.layers & (LayerMask{1} << g.layer))) continue;
    if (walksHere(*c)) continue;
    const Transform& t = c->transform();
    const Mat4 m = t.localToWorld();
    // The matrix columns are the local axes in world space with scale included, so their lengths
    // are the scale factors.
    const Vec3 c0{m.m[0], m.m[1], m.m[2]}, c1{m.m[4], m.m[5], m.m[6]}, c2{m.m[8], m.m[9], m.m[10]};
    if (n == solids.size()) {
      if (spareSolids.empty()) {
        solids.emplace_back();
      } else {
        solids.push_back(std::move(spareSolids.back()));
        spareSolids.pop_back();
      }
    }
    // The slot is only claimed by the ++n at the end of the loop. A collider dropped by a continue
    // before that leaves it to be overwritten by the next one.
    Solid& solid = solids[n];
    // A reused slot still holds its last solid. The mesh case does not set these fields, yet they
    // go into the tile key, and a stale box flag would also have buildTile() fill the inside.
    solid.box = false;
    solid.centre = {};
    for (Vec3& a : solid.axis) a = {};
    solid.verts.clear();
    solid.tris.clear();
    solid.areas.clear();
    switch (c->shapeType()) {
      case ColliderShape::Box: {
        const auto& b = static_cast<const BoxCollider&>(*c);
        const Vec3 h = b.size() * 0.5f;
        const Vec3 axis[3] = {c0 * h.x, c1 * h.y, c2 * h.z};
        boxSolid(solid, m.transformPoint(b.center()), axis, cosSlope);
        break;
      }
      case ColliderShape::Sphere: {
        const auto& sp = static_cast<const SphereCollider&>(*c);
        const Vec3 ls = t.lossyScale();
        // A sphere is baked as the cube around it, turned with its object and sized by the largest
        // scale. Radius 0.5 at scale (1, 2, 1) gives r = 1, a cube with sides of 2.
        const float r = sp.radius() * std::max({std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)});
        const Vec3 axis[3] = {c0.normalized() * r, c1.normalized() * r, c2.normalized() * r};
        boxSolid(solid, m.transformPoint(sp.center()), axis, cosSlope);
        break;
      }
      case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(*c);
        const Vec3 cols[3] = {c0, c1, c2};
        const int along = std::clamp(cap.direction(), 0, 2);
        Vec3 axis[3];
        float across = 0;
        for (int i = 0; i < 3; ++i)
          if (i != along) across = std::max(across, cols[i].length());
        for (int i = 0; i < 3; ++i) {
          // The height includes the round ends, so half of it is the reach along the axis, but no
          // less than the radius. At scale 1, height 2 and radius 0.5 give half-axes of 1 and 0.5;
          // height 0.5 with the same radius gives 0.5 all round.
          const float half =
              i == along ? std::max(cap.height() * 0.5f * cols[i].length(), cap.radius() * across)
                         : cap.radius() * across;
          axis[i] = cols[i].normalized() * half;
        }
        boxSolid(solid, m.transformPoint(cap.center()), axis, cosSlope);
        break;
      }
      case ColliderShape::Mesh: {
        const auto& mc = static_cast<const MeshCollider&>(*c);
        const auto& v = mc.vertices();
        const auto& tr = mc.triangles();
        if (v.empty() || tr.empty()) continue;
        solid.lo = solid.hi = m.transformPoint(v[0]);
        for (const Vec3& p : v) {
          const Vec3 w = m.transformPoint(p);
          solid.verts.insert(solid.verts.end(), {w.x, w.y, w.z});
          solid.lo = vmin(solid.lo, w);
          solid.hi = vmax(solid.hi, w);
        }
        solid.tris = tr;
        solid.areas.resize(tr.size() / 3);
        // Both faces count, as for rays: a top is walkable whichever way it winds.
        for (size_t i = 0; i + 2 < tr.size(); i += 3) {
          const float* a = &solid.verts[tr[i] * 3];
          const float* b = &solid.verts[tr[i + 1] * 3];
          const float* d = &solid.verts[tr[i + 2] * 3];
          // This n is the triangle's normal and hides the outer count of solids. A triangle
          // without area has length 0 and stays unwalkable.
          const Vec3 n = cross(Vec3{b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                               Vec3{d[0] - a[0], d[1] - a[1], d[2] - a[2]});
          const float len = n.length();
          solid.areas[i / 3] =
              len > 0 && std::fabs(n.y) / len > cosSlope ? kWalkable : RC_NULL_AREA;
        }
        break;
      }
    }
    // Comparisons with NaN are false, so such bounds would pass the overlap test of every tile in
    // buildTile() and then be cast to cell indices.
    if (!solid.lo.isFinite() || !solid.hi.isFinite()) continue;
    ++n;
  }
  // Fewer than last time (a building fell): the rest keep their buffers for when it is back.
  while (solids.size() > n) {
    spareSolids.push_back(std::move(solids.back()));
    solids.pop_back();
  }
}

// Queues each tile whose geometry could change when something with these bounds appears or goes.
// Height plays no part, as a tile spans the full height of the level. The reach has to match
// borderSize in buildTile(), or a neighbour that reads the changed geometry in its border would
// keep its old shape.
void NavWorld::Impl::queueTilesUnder(const NavBakeSettings& s, Vec3 lo, Vec3 hi, int layer) {
  if (!mesh || layer < 0 || layer > 31 || !(s.layers & (LayerMask{1} << layer))) return;
  // A tile reads geometry out to its border, the agent's radius and a few cells beyond.
  const float reach = (std::ceil(s.agentRadius / s.cellSize) + 3) * s.cellSize;
  // With origin 0, tiles of 10 and a reach of 1, bounds from 10.5 to 12 give floor(0.95) = 0 to
  // floor(1.3) = 1, so tile 0 is queued too. Bounds wholly off the grid leave an empty range after
  // clamping.
  const int x0 = std::max(0, static_cast<int>(std::floor((lo.x - reach - origin.x) / tileWorld)));
  const int x1 =
      std::min(tilesX - 1, static_cast<int>(std::floor((hi.x + reach - origin.x) / tileWorld)));
  const int z0 = std::max(0, static_cast<int>(std::floor((lo.z - reach - origin.z) / tileWorld)));
  const int z1 =
      std::min(tilesZ - 1, static_cast<int>(std::floor((hi.z + reach - origin.z) / tileWorld)));
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      const int i = z * tilesX + x;
      if (tileQueued[i]) continue;
      tileQueued[i] = 1;
      tileQueue.push_back(i);
    }
  }
}

namespace {

// FNV-1a, for telling geometry apart.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void mix(const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void settings(const NavBakeSettings& s) {
    // Copies the values into a plain array, so no padding bytes, whose content is undefined, can
    // get into the hash.
    const float fs[] = {s.cellSize,    s.cellHeight, s.agentRadius,
                        s.agentHeight, s.agentClimb, s.maxSlope};
    mix(fs, sizeof fs);
    mix(&s.tileCells, sizeof s.tileCells);
    mix(&s.layers, sizeof s.layers);
  }
  // Hashes the contents of the buffers, not the vectors themselves, whose pointers and capacities
  // differ between equal solids. The bytes must match exactly, and the order in which solids are
  // mixed in matters.
  void solid(const nav_detail::Solid& so) {
    mix(&so.lo, sizeof so.lo);
    mix(&so.hi, sizeof so.hi);
    mix(&so.box, sizeof so.box);
    mix(&so.centre, sizeof so.centre);
    mix(so.axis, sizeof so.axis);
    mix(so.verts.data(), so.verts.size() * sizeof(float));
    mix(so.tris.data(), so.tris.size() * sizeof(int));
    mix(so.areas.data(), so.areas.size());
  }
};

// The recycled heap's blocks, counted by size class while the cache holds them.
class CountedBlocks final : public std::pmr::memory_resource {
 public:
  static constexpr int kClasses = 64;
  size_t live[kClasses] = {};

 private:
  // Gives -1 for a block that is not counted. Allocating and freeing both ask here with the same
  // size and alignment, which keeps the counts balanced.
  static int slot(size_t bytes, size_t align) {
    const int k = align > alignof(std::max_align_t) ? -1 : engine::recycled::sizeClass(bytes);
    return k >= 0 && k < kClasses ? k : -1;
  }
  void* do_allocate(size_t bytes, size_t align) override {
    void* p = engine::recycled::blocks()->allocate(bytes, align);
    if (const int k = slot(bytes, align); k >= 0) ++live[k];
    return p;
  }
  void do_deallocate(void* p, size_t bytes, size_t align) override {
    if (const int k = slot(bytes, align); k >= 0 && live[k] > 0) --live[k];
    engine::recycled::blocks()->deallocate(p, bytes, align);
  }
  bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override {
    return this == &o;
  }
};

// Tiles built before in this run, by what they were built from. A building that falls and
// comes back puts its tiles through the same few states over and over: each is built once.
// A tile that falls in a new way mid-fight adds an entry for good; after a bake the heap keeps
// room for twice as many new entries (keepRoomForNewTiles), so that seldom needs the system heap.
struct TileCache {
  static constexpr size_t kMaxTiles = 4096;
  // Must stay declared before tiles: the map allocates from it when constructed and gives its
  // blocks back when destroyed.
  CountedBlocks memory;
  // Starting with room for kMaxTiles keeps the table from rehashing, since buildTile() empties it
  // on reaching that number. The byte vectors take the map's memory resource, so they are counted
  // as well.
  std::pmr::unordered_map<uint64_t, std::pmr::vector<unsigned char>> tiles{kMaxTiles, &memory};
};
TileCache& tileCache() {
  static TileCache cache;
  return cache;
}

}  // namespace

void nav_detail::forgetBuiltTiles() {
  tileCache().tiles.clear();
}

// Uses the cache's present blocks as the measure of what new tiles will need: a size class with 30
// blocks live asks for 60 idle ones. It therefore has to run while the cache still holds the baked
// tiles.
void nav_detail::keepRoomForNewTiles() {
  if (!engine::recycled::kInUse) return;
  const CountedBlocks& m = tileCache().memory;
  for (int k = 0; k < CountedBlocks::kClasses; ++k)
    if (m.live[k] > 0) engine::recycled::keepIdle(k, 2 * m.live[k]);
}

// Replaces one tile of the mesh. The old tile goes first, then the result comes from the cache if
// the same inputs were built before, or else from the full Recast run, whose bytes are cached. A
// place with nothing walkable ends up without a tile.
void NavWorld::Impl::buildTile(const NavBakeSettings& s, int tx, int tz) {
  rcContext ctx(false);
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Rounded against the agent, so it is not let into a gap it does not fit: height 2 over cells of
  // 0.3 is 6.67, taken as 7. The climb rounds down, with a little added so that 1.9999 from an
  // exact 2 does not become 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch + 1e-3f));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileCells;
  // The border lets erosion and the filters see past the tile's edge, so that neighbours agree
  // where they meet. With a radius of 2 cells it is 5, and a tile of 64 cells is built on a grid
  // of 74.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] = origin.x + static_cast<float>(tx) * tileWorld - border;
  cfg.bmin[1] = origin.y;
  cfg.bmin[2] = origin.z + static_cast<float>(tz) * tileWorld - border;
  cfg.bmax[0] = origin.x + static_cast<float>(tx + 1) * tileWorld + border;
  cfg.bmax[1] = extentHi.y;
  cfg.bmax[2] = origin.z + static_cast<float>(tz + 1) * tileWorld + border;

  // Detour refuses a tile at a place that is taken, so the old one must be gone before either
  // addTile() below. It also has to go when the new tile turns out empty.
  if (dtTileRef old = mesh->getTileRefAt(tx, tz, 0)) mesh->removeTile(old, nullptr, nullptr);
  ++version;

  // What this tile is built from: the settings, where it is, and the solids that reach it.
  Fnv key;
  key.settings(s);
  // The place is part of the key because the finished data holds the tile's grid position and
  // world bounds. The same shapes elsewhere need data of their own.
  const float where[] = {cfg.bmin[0], cfg.bmin[1], cfg.bmin[2],
                         cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]};
  key.mix(where, sizeof where);
  for (const Solid& sd : solids)
    if (!(sd.hi.x < cfg.bmin[0] || sd.lo.x > cfg.bmax[0] || sd.hi.z < cfg.bmin[2] ||
          sd.lo.z > cfg.bmax[2]))
      key.solid(sd);
  TileCache& cache = tileCache();
  if (auto it = cache.tiles.find(key.h); it != cache.tiles.end()) {
    const std::pmr::vector<unsigned char>& t = it->second;
    if (t.empty()) return;  // nothing walkable here
    // The mesh takes ownership of this buffer and frees it with dtFree when the tile is removed,
    // so it gets a copy from dtAlloc and the cache keeps its own. When addTile() fails, ownership
    // stays here.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.size()), DT_ALLOC_PERM));
    if (!data) return;
    std::memcpy(data, t.data(), t.size());
    if (dtStatusFailed(
            mesh->addTile(data, static_cast<int>(t.size()), DT_TILE_FREE_DATA, 0, nullptr)))
      dtFree(data);
    return;
  }
  // Has to come before the reference to the new entry is taken, which is used until the end of the
  // build.
  if (cache.tiles.size() >= TileCache::kMaxTiles) cache.tiles.clear();
  // Stays empty when nothing is walkable.
  std::pmr::vector<unsigned char>& built = cache.tiles[key.h];

  // Before Recast's first allocation, so it closes after their last free.
  const nav_detail::TileBuildScope building;
  RcPtr<rcHeightfield> hf(rcAllocHeightfield());
  if (!hf ||
      !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return;
  const int maxSpan = RC_SPAN_MAX_HEIGHT;
  bool any = false;
  for (const Solid& sd : solids) {
    if (sd.hi.x < cfg.bmin[0] || sd.lo.x > cfg.bmax[0] || sd.hi.z < cfg.bmin[2] ||
        sd.lo.z > cfg.bmax[2])
      continue;
    any = true;
    rcRasterizeTriangles(&ctx, sd.verts.data(), static_cast<int>(sd.verts.size() / 3),
                         sd.tris.data(), sd.areas.data(), static_cast<int>(sd.tris.size() / 3), *hf,
                         cfg.walkableClimb);
    if (!sd.box) continue;
    // The inside, below whatever its top faces gave: never walkable itself, and the floor under
    // it merges away.
    const int x0 = std::max(0, static_cast<int>((sd.lo.x - cfg.bmin[0]) / cfg.cs));
    const int x1 = std::min(cfg.width - 1, static_cast<int>((sd.hi.x - cfg.bmin[0]) / cfg.cs));
    const int z0 = std::max(0, static_cast<int>((sd.lo.z - cfg.bmin[2]) / cfg.cs));
    const int z1 = std::min(cfg.height - 1, static_cast<int>((sd.hi.z - cfg.bmin[2]) / cfg.cs));
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        float y0, y1;
        const float wx = cfg.bmin[0] + (static_cast<float>(x) + 0.5f) * cfg.cs;
        const float wz = cfg.bmin[2] + (static_cast<float>(z) + 0.5f) * cfg.cs;
        if (!columnThrough(sd, wx, wz, y0, y1)) continue;
        // Heights become whole cells above the tile's floor: 1 to 3 with cells of 0.25 fills 4 to
        // 12. Rounding the top down keeps the fill from rising above the walkable span of the top
        // face.
        const int smin =
            std::clamp(static_cast<int>(std::floor((y0 - cfg.bmin[1]) / cfg.ch)), 0, maxSpan);
        const int smax =
            std::clamp(static_cast<int>(std::floor((y1 - cfg.bmin[1]) / cfg.ch)), 0, maxSpan);
        if (smax <= smin) continue;
        rcAddSpan(&ctx, *hf, x, z, static_cast<unsigned short>(smin),
                  static_cast<unsigned short>(smax), RC_NULL_AREA, cfg.walkableClimb);
      }
    }
  }
  if (!any) return;
  // Goes first among the filters because it can make the tops of low obstacles walkable again, and
  // the next two must still be able to reject those for ledges or low ceilings.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
    return;
  // The compact field holds its own copy of the data, so the spans can go before the later stages
  // allocate.
  hf.reset();
  // Pulls the walkable area in from walls and edges by the agent's radius, so the agent can be
  // treated as a point on the mesh.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return;
  if (!rcBuildDistanceField(&ctx, *chf)) return;
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return;
  RcPtr<rcContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return;
  if (cset->nconts == 0) return;
  RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return;
  RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                       cfg.detailSampleMaxError, *dmesh))
    return;
  if (pmesh->npolys == 0 || pmesh->nverts >= 0xffff) return;
  // Detour's query filters pass a polygon by its flags, and one with flags 0 is left out. The flag
  // is set first, as the next line overwrites the area it is read from.
  for (int i = 0; i < pmesh->npolys; ++i) {
    pmesh->flags[i] = pmesh->areas[i] == kWalkable ? 1 : 0;
    if (pmesh->areas[i] == kWalkable) pmesh->areas[i] = 0;
  }

  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentClimb;
  p.tileX = tx;
  p.tileY = tz;
  p.tileLayer = 0;
  // These bounds come from the poly mesh because Recast has already taken the border off them;
  // those in cfg still include it and would shift the tile.
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return;
  // Copied before addTile(), which writes links into the data and takes it over, so the cache
  // keeps the bytes as they were built.
  built.assign(data, data + size);
  if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) dtFree(data);
}

}  // namespace engine
