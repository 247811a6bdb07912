// The navigation service: the mesh's life, path queries, and the crowd's step.
#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/RecycledHeap.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavWorldImpl.h"

namespace engine {

using nav_detail::AgentRecord;

namespace {

// Before physics, so agents that carry kinematic bodies are where the step sees them.
constexpr int kNavStepOrder = -10;
// Closer than this to its destination (or its stopping distance) an agent has arrived.
constexpr float kArriveSlack = 0.05f;

// Building a tile allocates and frees the same sizes each time: Recast and Detour get the
// recycled heap, so rebuilding tiles in play takes nothing from the heap once warm, and a build
// takes what it can from the tile-build block first (nav_detail::TileBuildScope). Either way
// through operator new, so allocation counts see them.
struct BuildBlock {
  unsigned char* base = nullptr;
  size_t size = 0, used = 0;
  size_t asked = 0, most = 0;  // this build's bytes, block or not; the most a build has asked
  bool open = false;
};
BuildBlock g_block;

void* recastAlloc(size_t size, rcAllocHint) {
  BuildBlock& b = g_block;
  if (b.open) {
    const size_t n = (size + 15) & ~size_t{15};  // as aligned as the heap's blocks
    b.asked += n;
    if (n <= b.size - b.used) {
      void* p = b.base + b.used;
      b.used += n;
      return p;
    }
  }
  return recycled::kInUse ? recycled::allocate(size) : ::operator new(size, std::nothrow);
}
void* detourAlloc(size_t size, dtAllocHint) {
  return recycled::kInUse ? recycled::allocate(size) : ::operator new(size, std::nothrow);
}
void navFree(void* p) {
  const auto* at = static_cast<const unsigned char*>(p);
  if (g_block.base && at >= g_block.base && at < g_block.base + g_block.size) return;
  if (recycled::kInUse)
    recycled::release(p);
  else
    ::operator delete(p);
}
void useRecycledHeap() {
  static const bool done = [] {
    rcAllocSetCustom(recastAlloc, navFree);
    dtAllocSetCustom(detourAlloc, navFree);
    return true;
  }();
  (void)done;
}

const float* fp(const Vec3& v) {
  return &v.x;
}
float* fp(Vec3& v) {
  return &v.x;
}
Vec3 vec(const float* f) {
  return {f[0], f[1], f[2]};
}
float flatDistance(Vec3 a, Vec3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

int nextPow2Log(int v) {
  int bits = 0;
  while ((1 << bits) < v) ++bits;
  return bits;
}

}  // namespace

nav_detail::TileBuildScope::TileBuildScope() {
  g_block.used = 0;
  g_block.asked = 0;
  g_block.open = true;
}

nav_detail::TileBuildScope::~TileBuildScope() {
  g_block.open = false;
  g_block.used = 0;  // everything the build made has been freed by now
  g_block.most = std::max(g_block.most, g_block.asked);
}

void nav_detail::fitTileBuildBlock() {
  // Sanitizer builds keep each allocation apart, where a stale pointer is caught.
  if (!recycled::kInUse || g_block.open || g_block.size >= 2 * g_block.most) return;
  ::operator delete(g_block.base);
  g_block.size = 0;
  g_block.base = static_cast<unsigned char*>(::operator new(2 * g_block.most, std::nothrow));
  if (g_block.base) g_block.size = 2 * g_block.most;
}

size_t NavWorld::tileBuildBlockBytes() {
  return g_block.size;
}

// ---------------------------------------------------------------- Impl

bool NavWorld::Impl::snap(Vec3 p, dtPolyRef& ref, Vec3& out) const {
  ref = 0;
  if (!query || !p.isFinite()) return false;
  // Every chaser sends the player's position each frame: the same point, asked again and again.
  LastSnap& l = lastSnap;
  if (l.version == version && sameBits(l.asked, p)) {
    ref = l.ref;
    if (l.ref) out = l.out;
    return l.ref != 0;
  }
  l = {version, p, 0, {}};
  Vec3 at;
  if (dtStatusFailed(query->findNearestPoly(fp(p), fp(kQueryExtents), &filter, &ref, fp(at))) ||
      !ref) {
    ref = 0;
    return false;
  }
  if (std::fabs(at.x - p.x) > kQueryExtents.x || std::fabs(at.z - p.z) > kQueryExtents.z ||
      std::fabs(at.y - p.y) > kQueryExtents.y) {
    ref = 0;
    return false;
  }
  l.ref = ref;
  l.out = at;
  out = at;
  return true;
}

NavWorld::Impl::~Impl() {
  destroyMesh();
}

void NavWorld::Impl::destroyMesh() {
  releaseAgentsFromCrowd();
  dtFreeCrowd(crowd);
  crowd = nullptr;
  dtFreeNavMeshQuery(query);
  query = nullptr;
  dtFreeNavMesh(mesh);
  mesh = nullptr;
  tileQueue.clear();
  tileQueued.clear();
  tilesX = tilesZ = 0;
  ++version;
}

void NavWorld::Impl::setCrowd(AgentRecord& r, int index) {
  r.crowd = index;
  if (r.agent) r.agent->inCrowd_ = index >= 0;
}

void NavWorld::Impl::releaseAgentsFromCrowd() {
  for (AgentRecord& r : agents) {
    if (r.crowd >= 0 && crowd) crowd->removeAgent(r.crowd);
    setCrowd(r, -1);
    r.hasPlan = false;
    r.wantsPlan = false;
    r.arrived = false;
  }
}

bool NavWorld::Impl::steers(const AgentRecord& r) {
  return r.agent->hasPath_ && !r.agent->isStopped && !r.arrived;
}

bool NavWorld::Impl::paramsGiven(const AgentRecord& r) {
  const NavMeshAgent& a = *r.agent;
  return r.speed == a.speed && r.accel == a.acceleration && r.radius == a.radius &&
         r.height == a.height && r.stopped == a.isStopped && r.steering == steers(r);
}

void NavWorld::Impl::updateAgentParams(AgentRecord& r, bool force) {
  const NavMeshAgent& a = *r.agent;
  const bool stopped = a.isStopped;
  const bool steering = steers(r);
  r.speed = a.speed;
  r.accel = a.acceleration;
  r.radius = a.radius;
  r.height = a.height;
  r.stopped = stopped;
  r.steering = steering;
  dtCrowdAgentParams p{};
  p.radius = std::clamp(std::isfinite(a.radius) ? a.radius : 0.5f, 0.05f, 2.f);
  p.height = std::isfinite(a.height) && a.height > 0 ? a.height : 2.f;
  p.maxAcceleration = std::isfinite(a.acceleration) ? std::max(a.acceleration, 0.f) : 8.f;
  p.maxSpeed = stopped || !std::isfinite(a.speed) ? 0.f : std::max(a.speed, 0.f);
  p.collisionQueryRange = p.radius * 8;  // walls and neighbours this near are steered round
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = 2;
  // One that stands still is only pushed aside: sampling velocities for it is wasted.
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS |
                  DT_CROWD_OPTIMIZE_TOPO | (steering ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  if (force)
    setCrowd(r, crowd->addAgent(fp(r.written), &p));
  else
    crowd->updateAgentParameters(r.crowd, &p);
}

bool NavWorld::Impl::joinCrowd(AgentRecord& r) {
  if (!crowd || r.crowd >= 0) return r.crowd >= 0;
  Vec3 at = r.transform->position();
  if (!at.isFinite()) return false;
  dtPolyRef ref = 0;
  Vec3 snapped;
  // Off the mesh it walks straight until it stands on it.
  if (!snap(at, ref, snapped)) return false;
  r.written = snapped;
  r.settled = false;
  r.turned = r.faced = false;  // whoever moved it may have turned it
  updateAgentParams(r, true);
  if (r.crowd < 0) {
    if (!crowdFullWarned) {
      crowdFullWarned = true;
      log::warning("Navigation crowd is full; further agents walk straight.");
    }
    return false;
  }
  Transform& t = *r.transform;
  t.setPosition(snapped);
  r.written = t.position();
  r.placed = t.worldVersion();
  r.sent = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
  r.hasPlan = false;
  r.arrived = false;
  r.wantsPlan = false;
  // Back in the crowd with a destination: plan for it again.
  if (r.agent->hasPath_ && snap(r.agent->destination_, r.targetRef, r.target)) r.wantsPlan = true;
  return true;
}

// ---------------------------------------------------------------- NavWorld

NavWorld::NavWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  useRecycledHeap();
  impl_->filter.setIncludeFlags(1);
  impl_->filter.setExcludeFlags(0);
  impl_->pathScratch.resize(Impl::kMaxPathPolys);
  impl_->cornerScratch.resize(Impl::kMaxPathPolys * 3);
  engine.addFrameStep(FramePhase::FixedStep, kNavStepOrder, *this,
                      [](EngineSystem& s, float dt) { static_cast<NavWorld&>(s).fixedStep(dt); });
}

NavWorld::~NavWorld() {
  for (AgentRecord& r : impl_->agents)
    if (r.agent) {
      r.agent->nav_ = nullptr;
      r.agent->slot_ = -1;
      r.agent->inCrowd_ = false;
    }
  if (impl_->watching)
    if (auto* physics = impl_->engine.findService<PhysicsWorld>())
      physics->watchStaticChanges(false);
}

void NavWorld::forgetBakedLevels() {
  nav_detail::forgetBuiltTiles();
}

bool NavWorld::bake() {
  Impl& w = *impl_;
  w.destroyMesh();
  if (!(settings.cellSize > 0.01f) || !(settings.cellHeight > 0.005f) ||
      !(settings.tileCells >= 8 && settings.tileCells <= 512) || !(settings.agentRadius >= 0) ||
      !(settings.agentHeight > 0) || !(settings.agentClimb >= 0) ||
      !(settings.maxSlope > 0 && settings.maxSlope < 90)) {
    log::warning("Navigation bake settings are out of range; nothing baked.");
    return false;
  }
  PhysicsWorld& physics = w.engine.service<PhysicsWorld>();
  if (!w.watching) {
    physics.watchStaticChanges(true);
    w.watching = true;
  }
  w.gatherSolids(settings);
  // Rebuilds in play gather the solids again; buildings that come back must not move the lists.
  w.solids.reserve(2 * w.solids.size() + 32);
  w.spareSolids.reserve(w.solids.capacity());
  w.changes.clear();
  physics.takeStaticChanges(w.changes);  // what led up to now is in the bake
  w.changes.clear();
  if (w.solids.empty()) return false;
  Vec3 lo = w.solids[0].lo, hi = w.solids[0].hi;
  for (const auto& s : w.solids) {
    lo = {std::min(lo.x, s.lo.x), std::min(lo.y, s.lo.y), std::min(lo.z, s.lo.z)};
    hi = {std::max(hi.x, s.hi.x), std::max(hi.y, s.hi.y), std::max(hi.z, s.hi.z)};
  }
  w.tileWorld = static_cast<float>(settings.tileCells) * settings.cellSize;
  w.origin = {lo.x, lo.y - 1, lo.z};
  w.extentHi = {hi.x, hi.y + settings.agentHeight + 1, hi.z};
  if ((w.extentHi.y - w.origin.y) / settings.cellHeight > RC_SPAN_MAX_HEIGHT - 1) {
    log::warning("Navigation bake: the level is too tall for the cell height; nothing baked.");
    return false;
  }
  w.tilesX = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / w.tileWorld)));
  w.tilesZ = std::max(1, static_cast<int>(std::ceil((hi.z - lo.z) / w.tileWorld)));
  const int tileBits = nextPow2Log(w.tilesX * w.tilesZ);
  if (tileBits > 14) {
    log::warning("Navigation bake: too many tiles for the level's size; nothing baked.");
    return false;
  }
  dtNavMeshParams params{};
  params.orig[0] = w.origin.x;
  params.orig[1] = w.origin.y;
  params.orig[2] = w.origin.z;
  params.tileWidth = params.tileHeight = w.tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << (22 - tileBits);
  w.mesh = dtAllocNavMesh();
  if (!w.mesh || dtStatusFailed(w.mesh->init(&params))) {
    w.destroyMesh();
    return false;
  }
  w.tileQueued.assign(static_cast<size_t>(w.tilesX * w.tilesZ), 0);
  w.tileQueue.reserve(w.tileQueued.size());
  // Tiles built before in this run from the same solids (every load of a scene, every test of
  // it) come from the tile cache: the bake is the costly part of a load.
  for (int z = 0; z < w.tilesZ; ++z)
    for (int x = 0; x < w.tilesX; ++x) w.buildTile(settings, x, z);
  nav_detail::fitTileBuildBlock();
  nav_detail::keepRoomForNewTiles();
  w.query = dtAllocNavMeshQuery();
  w.crowd = dtAllocCrowd();
  if (!w.query || dtStatusFailed(w.query->init(w.mesh, 4096)) || !w.crowd ||
      !w.crowd->init(Impl::kMaxAgents, 2.f, w.mesh)) {
    w.destroyMesh();
    return false;
  }
  w.crowd->getEditableFilter(0)->setIncludeFlags(1);
  dtObstacleAvoidanceParams avoid = *w.crowd->getObstacleAvoidanceParams(0);
  avoid.adaptiveDivs = 5;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 1;
  w.crowd->setObstacleAvoidanceParams(0, &avoid);
  ++w.version;
  if (polygonCount() == 0) {
    w.destroyMesh();
    return false;
  }
  for (AgentRecord& r : w.agents)
    if (r.agent) w.joinCrowd(r);
  return true;
}

void NavWorld::clear() {
  impl_->destroyMesh();
}

bool NavWorld::hasMesh() const {
  return impl_->mesh != nullptr;
}

int NavWorld::tileCount() const {
  const dtNavMesh* m = impl_->mesh;
  if (!m) return 0;
  int n = 0;
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    const dtMeshTile* t = m->getTile(i);
    if (t && t->header && t->header->polyCount > 0) ++n;
  }
  return n;
}

int NavWorld::polygonCount() const {
  const dtNavMesh* m = impl_->mesh;
  if (!m) return 0;
  int n = 0;
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    const dtMeshTile* t = m->getTile(i);
    if (t && t->header) n += t->header->polyCount;
  }
  return n;
}

int NavWorld::pendingTiles() const {
  return static_cast<int>(impl_->tileQueue.size());
}

void NavWorld::rebuildPendingTiles() {
  Impl& w = *impl_;
  if (!w.mesh) return;
  if (w.watching) {
    w.engine.service<PhysicsWorld>().staticSolids(w.colliderScratch);  // flushes new colliders
    w.engine.service<PhysicsWorld>().takeStaticChanges(w.changes);
  }
  for (const auto& c : w.changes) w.queueTilesUnder(settings, c.lo, c.hi, c.layer);
  w.changes.clear();
  if (w.tileQueue.empty()) return;
  w.gatherSolids(settings);
  for (int i : w.tileQueue) {
    w.tileQueued[i] = 0;
    w.buildTile(settings, i % w.tilesX, i / w.tilesX);
  }
  w.tileQueue.clear();
  nav_detail::fitTileBuildBlock();
}

uint32_t NavWorld::meshVersion() const {
  return impl_->version;
}

bool NavWorld::nearestPoint(Vec3 p, Vec3& out) const {
  const Impl& w = *impl_;
  if (!w.query || !p.isFinite()) return false;
  dtPolyRef ref = 0;
  Vec3 at;
  if (!w.snap(p, ref, at)) return false;
  out = at;
  return true;
}

bool NavWorld::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
  const Impl& w = *impl_;
  corners.clear();
  if (!w.query || !from.isFinite() || !to.isFinite()) return false;
  dtPolyRef a = 0, b = 0;
  Vec3 pa, pb;
  if (!w.snap(from, a, pa)) return false;
  if (!w.snap(to, b, pb)) return false;
  int n = 0;
  dtPolyRef* path = w.pathScratch.data();
  if (dtStatusFailed(
          w.query->findPath(a, b, fp(pa), fp(pb), &w.filter, path, &n, Impl::kMaxPathPolys)) ||
      n == 0)
    return false;
  Vec3 end = pb;
  if (path[n - 1] != b) w.query->closestPointOnPoly(path[n - 1], fp(pb), fp(end), nullptr);
  int nc = 0;
  float* cv = w.cornerScratch.data();
  w.query->findStraightPath(fp(pa), fp(end), path, n, cv, nullptr, nullptr, &nc,
                            Impl::kMaxPathPolys);
  for (int i = 0; i < nc; ++i) corners.push_back(vec(cv + 3 * i));
  return path[n - 1] == b && nc > 0;
}

float NavWorld::pathLength(Vec3 from, Vec3 to) const {
  std::vector<Vec3> corners;
  if (!findPath(from, to, corners)) return std::numeric_limits<float>::infinity();
  float len = 0;
  for (size_t i = 1; i < corners.size(); ++i) len += distance(corners[i - 1], corners[i]);
  return len;
}

bool NavWorld::raycast(Vec3 from, Vec3 to, NavRaycastHit* hit) const {
  const Impl& w = *impl_;
  if (!w.query || !from.isFinite() || !to.isFinite()) return false;
  dtPolyRef a = 0;
  Vec3 pa;
  if (!w.snap(from, a, pa)) {
    if (hit) *hit = {from, {}, 0};
    return true;  // nowhere to walk from
  }
  float t = 0;
  Vec3 normal;
  int n = 0;
  if (dtStatusFailed(w.query->raycast(a, fp(pa), fp(to), &w.filter, &t, fp(normal),
                                      w.pathScratch.data(), &n, Impl::kMaxPathPolys)))
    return false;
  if (t == FLT_MAX) return false;
  if (hit) *hit = {pa + (to - pa) * t, normal, t};
  return true;
}

void NavWorld::triangles(std::vector<Vec3>& out) const {
  out.clear();
  const dtNavMesh* m = impl_->mesh;
  if (!m) return;
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    const dtMeshTile* tile = m->getTile(i);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      const dtPolyDetail& pd = tile->detailMeshes[p];
      for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* t = &tile->detailTris[(pd.triBase + j) * 4];
        for (int k = 0; k < 3; ++k) {
          const float* v = t[k] < poly.vertCount
                               ? &tile->verts[poly.verts[t[k]] * 3]
                               : &tile->detailVerts[(pd.vertBase + t[k] - poly.vertCount) * 3];
          out.push_back(vec(v));
        }
      }
    }
  }
}

int NavWorld::agentCount() const {
  dtCrowd* c = impl_->crowd;
  if (!c) return 0;
  int n = 0;
  for (int i = 0; i < c->getAgentCount(); ++i)
    if (c->getAgent(i)->active) ++n;
  return n;
}

long long NavWorld::pathRequests() const {
  return impl_->requests;
}

void NavWorld::fixedStep(float dt) {
  Impl& w = *impl_;
  if (!w.mesh) return;
  // Colliders that came or went mark their tiles; a few tiles are rebuilt each step.
  if (w.watching) w.engine.service<PhysicsWorld>().takeStaticChanges(w.changes);
  for (const auto& c : w.changes) w.queueTilesUnder(settings, c.lo, c.hi, c.layer);
  w.changes.clear();
  if (!w.tileQueue.empty()) {
    const int n = std::min<int>(std::max(tilesPerStep, 1), static_cast<int>(w.tileQueue.size()));
    w.gatherSolids(settings);
    for (int k = 0; k < n; ++k) {
      const int i = w.tileQueue[k];
      w.tileQueued[i] = 0;
      w.buildTile(settings, i % w.tilesX, i / w.tilesX);
    }
    w.tileQueue.erase(w.tileQueue.begin(), w.tileQueue.begin() + n);
  }

  dtCrowd& crowd = *w.crowd;
  dtCrowdAgent* const crowdAgents = crowd.getEditableAgent(0);  // one array, indexed by r.crowd
  const int count = static_cast<int>(w.agents.size());
  bool planning = false;  // someone in the crowd wants a full path
  // The crowd reads its agents' parameters only when it steps (and the obstacles' push each step);
  // a stop is seen at once.
  const bool crowdSteps = w.crowdSkipped + 1 >= std::max(crowdStepEvery, 1);
  const bool paramsNow = crowdSteps || !w.obstacles.empty();
  for (AgentRecord& r : w.agents) {
    if (!r.agent) continue;
    if (r.crowd < 0 && !w.joinCrowd(r)) continue;
    // Moved by someone else: it goes there, keeping its destination.
    const Transform& t = *r.transform;
    if (t.worldVersion() != r.placed && distance(t.position(), r.written) > 1e-3f) {
      crowd.removeAgent(r.crowd);
      w.setCrowd(r, -1);
      if (!w.joinCrowd(r)) continue;
    }
    if ((paramsNow || r.stopped != r.agent->isStopped) && !w.paramsGiven(r))
      w.updateAgentParams(r, false);
    dtCrowdAgent* ag = crowdAgents + r.crowd;
    if (r.stopped) dtVset(ag->vel, 0, 0, 0);
    if (!r.agent->hasPath_ || r.wantsPlan) {
      planning |= r.wantsPlan;
      continue;
    }
    if (r.arrived) {
      if (flatDistance(r.written, r.target) > r.agent->stoppingDistance + 0.25f) {
        r.wantsPlan = true;
        planning = true;
      }
      continue;
    }
    // Small moves of the destination are followed along the corridor; far ones replan.
    if (distance(r.target, r.planned) > repathDistance) {
      r.wantsPlan = true;
      planning = true;
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
               distance(vec(ag->targetPos), r.target) > 1e-3f) {
      ag->corridor.moveTargetPosition(fp(r.target), w.query, crowd.getFilter(0));
      ag->targetRef = r.targetRef;
      dtVcopy(ag->targetPos, fp(r.target));
    }
  }
  // Full path requests, a few a step, taking turns.
  int budget = planning ? std::max(repathsPerStep, 1) : 0;
  for (int k = 0; k < count && budget > 0; ++k) {
    const int i = (w.nextPlan + k) % count;
    AgentRecord& r = w.agents[i];
    if (!r.agent || r.crowd < 0 || !r.wantsPlan) continue;
    r.wantsPlan = false;
    r.hasPlan = true;
    r.arrived = false;
    r.planned = r.target;
    crowd.requestMoveTarget(r.crowd, r.targetRef, fp(r.target));
    ++w.requests;
    --budget;
    w.nextPlan = (i + 1) % count;
  }

  w.crowdTime += dt;
  ++w.crowdSkipped;
  if (crowdSteps) {
    w.setAsideUntouched(w.crowdTime);
    crowd.update(w.crowdTime, nullptr);
    w.bringBackSetAside();
    w.crowdTime = 0;
    w.crowdSkipped = 0;
  }

  for (AgentRecord& r : w.agents) {
    if (!r.agent || r.crowd < 0) continue;
    dtCrowdAgent* ag = crowdAgents + r.crowd;
    NavMeshAgent& a = *r.agent;
    if (r.stopped) {
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
    }
    Vec3 pos = vec(ag->npos) + vec(ag->vel) * w.crowdTime;
    if (!w.obstacles.empty() && w.keepOut(*ag, pos)) r.settled = false;
    a.velocity_ = vec(ag->vel);
    // One standing still is not moved: a move would make its colliders and everything that
    // keeps its world pose work it out again.
    // Nor one we put exactly there last time: a world point seldom comes back from the parent's
    // frame bit for bit, and setting it again would only do that work once more.
    Transform& t = *r.transform;
    const bool untouched = t.worldVersion() == r.placed;
    if (!untouched) r.turned = false;  // whatever touched it (or a parent) may have turned it
    const bool move = !(untouched && pos == r.sent);
    const Vec3 at = !move || untouched ? r.written : t.position();
    const bool shift = move && !(pos == at);
    // The turn comes before the move: the move's read-back then works out the pose once for both.
    const Vec3 v = a.velocity_;
    if (a.updateRotation && v.x * v.x + v.z * v.z > 0.01f) {
      if (!sameBits(v, r.headingOf)) {
        r.headingOf = v;
        r.heading = std::atan2(v.x, v.z) * kRad2Deg;
      }
      // Nothing touched it since our last turn: it faces as that turn left it.
      const bool ours = r.turned;
      if (!(ours && r.faced && sameBits(r.facedTurn, r.turnedTo))) {
        r.facing = t.eulerAngles().y;
        r.faced = ours;
        r.facedTurn = r.turnedTo;
      }
      const float now = r.facing, want = r.heading;
      const float most = std::max(a.angularSpeed, 0.f) * dt;
      if (!(sameBits(now, r.turnFrom) && sameBits(want, r.turnWant) &&
            sameBits(most, r.turnMost))) {
        r.turnFrom = now;
        r.turnWant = want;
        r.turnMost = most;
        r.turn = Quat::euler(0, now + std::clamp(deltaAngle(now, want), -most, most), 0);
      }
      // The same turn again writes the same rotation; the move marks the transform changed.
      if (!(shift && ours && sameBits(r.turn, r.turnedTo))) t.setRotation(r.turn);
      r.turnedTo = r.turn;
      r.turned = true;
    }
    if (move) {
      if (shift) {
        t.setPosition(pos);
        r.written = t.position();
      } else {
        r.written = at;
      }
      r.sent = pos;
    }
    r.placed = t.worldVersion();
    // Arrival, once the end of the path is among the corners the crowd steers by.
    if (a.hasPath_ && !r.arrived && !r.wantsPlan && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      bool endInSight = ag->ncorners == 0;
      float left = 0;
      Vec3 from = pos;
      for (int c = 0; c < ag->ncorners; ++c) {
        const Vec3 corner = vec(&ag->cornerVerts[c * 3]);
        left += flatDistance(from, corner);
        from = corner;
        if (ag->cornerFlags[c] & DT_STRAIGHTPATH_END) endInSight = true;
      }
      if (ag->ncorners == 0) left = flatDistance(pos, vec(ag->targetPos));
      if (endInSight && left <= std::max(a.stoppingDistance, 0.f) + kArriveSlack) {
        r.arrived = true;
        crowd.resetMoveTarget(r.crowd);
        dtVcopy(ag->npos, fp(pos));  // it stops where it was last put, glide included
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        a.velocity_ = {};
      }
    }
  }
}

bool NavWorld::Impl::keepOut(dtCrowdAgent& ag, Vec3& pos) {
  bool moved = false;
  for (NavMeshObstacle* o : obstacles) {
    const Vec3 c = o->worldCenter();
    const float room = std::max(o->radius, 0.f) + ag.params.radius;
    Vec3 d{pos.x - c.x, 0, pos.z - c.z};
    const float len = d.length();
    if (!(len < room) || !c.isFinite()) continue;
    // Right under the centre: out the way it came from, or any way.
    Vec3 out = len > 1e-4f ? d / len : Vec3{-ag.vel[0], 0, -ag.vel[2]};
    if (out.sqrLength() < 1e-8f) out = {1, 0, 0};
    out = out.normalized();
    const Vec3 edge{c.x + out.x * room, pos.y, c.z + out.z * room};
    ag.corridor.movePosition(fp(edge), query, crowd->getFilter(0));
    dtVcopy(ag.npos, ag.corridor.getPos());
    pos = vec(ag.npos);
    moved = true;
    for (float* v : {ag.vel, ag.nvel, ag.dvel}) {
      const float in = v[0] * out.x + v[2] * out.z;
      if (in < 0) {
        v[0] -= in * out.x;
        v[2] -= in * out.z;
      }
    }
  }
  return moved;
}

void NavWorld::addObstacle(NavMeshObstacle& o) {
  auto& list = impl_->obstacles;
  if (std::find(list.begin(), list.end(), &o) == list.end()) list.push_back(&o);
}

void NavWorld::removeObstacle(NavMeshObstacle& o) {
  std::erase(impl_->obstacles, &o);
}

void NavWorld::componentDestroyed(Component& c) {
  if (auto* a = dynamic_cast<NavMeshAgent*>(&c)) removeAgent(*a);
}

void NavWorld::sceneLoaded() {
  impl_->destroyMesh();
  if (bakeOnSceneLoad) bake();
}

// ---------------------------------------------------------------- agents

void NavWorld::addAgent(NavMeshAgent& a) {
  Impl& w = *impl_;
  if (a.nav_ == this && a.slot_ >= 0) return;
  int id;
  if (!w.freeAgents.empty()) {
    id = w.freeAgents.back();
    w.freeAgents.pop_back();
  } else {
    id = static_cast<int>(w.agents.size());
    w.agents.emplace_back();
  }
  AgentRecord& r = w.agents[id];
  r = {};
  r.agent = &a;
  r.transform = &a.transform();
  r.target = a.destination_;
  a.nav_ = this;
  a.slot_ = id;
  a.inCrowd_ = false;
  w.joinCrowd(r);
}

void NavWorld::removeAgent(NavMeshAgent& a) {
  Impl& w = *impl_;
  if (a.nav_ != this || a.slot_ < 0) return;
  AgentRecord& r = w.agents[a.slot_];
  if (r.crowd >= 0 && w.crowd) w.crowd->removeAgent(r.crowd);
  r = {};
  w.freeAgents.push_back(a.slot_);
  a.nav_ = nullptr;
  a.slot_ = -1;
  a.inCrowd_ = false;
}

bool NavWorld::agentDestination(NavMeshAgent& a, Vec3 target) {
  Impl& w = *impl_;
  AgentRecord& r = w.agents[a.slot_];
  dtPolyRef ref = 0;
  Vec3 snapped;
  if (!w.snap(target, ref, snapped)) return false;
  const bool fresh = !a.hasPath_ || !r.hasPlan;
  r.target = snapped;
  r.targetRef = ref;
  a.destination_ = snapped;
  a.hasPath_ = true;
  if (fresh) {
    r.wantsPlan = true;
  } else if (r.arrived && flatDistance(r.written, snapped) > a.stoppingDistance + kArriveSlack) {
    r.wantsPlan = true;  // off again once the destination leaves its stopping distance
  }
  return true;
}

bool NavWorld::agentWarp(NavMeshAgent& a, Vec3 position) {
  Impl& w = *impl_;
  AgentRecord& r = w.agents[a.slot_];
  Vec3 snapped;
  if (!nearestPoint(position, snapped)) return false;
  if (r.crowd >= 0) w.crowd->removeAgent(r.crowd);
  w.setCrowd(r, -1);
  a.transform().setPosition(snapped);
  agentResetPath(a);
  w.joinCrowd(r);
  return true;
}

void NavWorld::agentResetPath(NavMeshAgent& a) {
  Impl& w = *impl_;
  AgentRecord& r = w.agents[a.slot_];
  a.hasPath_ = false;
  a.remaining_ = 0;
  a.velocity_ = {};
  r.wantsPlan = false;
  r.hasPlan = false;
  r.arrived = false;
  r.settled = false;
  if (r.crowd >= 0) {
    w.crowd->resetMoveTarget(r.crowd);
    dtCrowdAgent* ag = w.crowd->getEditableAgent(r.crowd);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
  }
}

float NavWorld::agentRemaining(const NavMeshAgent& a) const {
  const Impl& w = *impl_;
  const AgentRecord& r = w.agents[a.slot_];
  if (!a.hasPath_) return 0;
  const Vec3 at = r.written;
  if (r.arrived || r.wantsPlan || !r.hasPlan) return flatDistance(at, r.target);
  dtCrowdAgent* ag = w.crowd->getEditableAgent(r.crowd);
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return flatDistance(at, r.target);
  float* cv = w.cornerScratch.data();
  unsigned char flags[Impl::kMaxPathPolys];
  const int maxCorners = Impl::kMaxPathPolys / 4;
  const int n = ag->corridor.findCorners(cv, flags, w.pathScratch.data(), maxCorners, w.query,
                                         w.crowd->getFilter(0));
  float left = 0;
  Vec3 from = at;
  for (int i = 0; i < n; ++i) {
    const Vec3 c = vec(cv + 3 * i);
    left += flatDistance(from, c);
    from = c;
  }
  if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) left += flatDistance(from, r.target);
  return left;
}

}  // namespace engine
