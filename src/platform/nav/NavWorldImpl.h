#pragma once
// Private to nav/: the state behind NavWorld, shared by its sources (NavWorld.cpp: the service,
// queries and crowd; NavBake.cpp: level geometry and tiles; NavCrowdRest.cpp: who sits a crowd
// step out). Only nav/*.cpp include this.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <limits>
#include <vector>

#include "platform/nav/NavWorld.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

class Collider;

namespace nav_detail {

// A static solid as the bake sees it, in world space. Boxes (and the boxes round spheres and
// capsules) also fill their inside: a closed box rasterised by its faces alone would leave a
// floor inside a building with its roof for a ceiling.
struct Solid {
  Vec3 lo, hi;  // world bounds
  bool box = false;
  Vec3 centre{}, axis[3]{};          // box: centre and half-axes
  std::vector<float> verts;          // x, y, z each
  std::vector<int> tris;             // three vertex indices each
  std::vector<unsigned char> areas;  // per triangle: walkable or not
};

// Drops the tiles kept from earlier builds, so the next builds start from nothing.
void forgetBuiltTiles();
// After a bake: idle room in the recycled heap for twice as many new tile states as the tile
// cache holds (buildings falling in new ways), so a fight's new states take nothing from the heap.
void keepRoomForNewTiles();

struct AgentRecord {
  NavMeshAgent* agent = nullptr;
  Transform* transform = nullptr;  // the agent's, for good
  int crowd = -1;  // index in the crowd; -1 walks straight
  Vec3 target{};   // destination, on the mesh
  dtPolyRef targetRef = 0;
  Vec3 planned{};  // the destination of the last full path request
  bool wantsPlan = false;
  bool hasPlan = false;  // a full request went out for a destination near `target`
  bool arrived = false;
  Vec3 written{};  // where this world last put the transform
  // The crowd's position it was last put at; none after it joins the crowd.
  Vec3 sent{std::numeric_limits<float>::quiet_NaN(), 0, 0};
  // The transform's world version when `written` was read: while it holds, the transform stands
  // there (a position read through a parent is not free).
  uint32_t placed = 0;
  // Parameters as last given to the crowd.
  float speed = -1, accel = -1, radius = -1, height = -1;
  bool stopped = false;
  bool steering = false;  // going somewhere: it looks ahead for others in its way
  // The crowd's last step, with nothing touching it, left it exactly where it stood, on the mesh
  // of version `settledMesh`: stepped untouched again, it stays put (Impl::setAsideUntouched).
  bool settled = false;
  uint32_t settledMesh = 0;
  // Turning to face where it goes, without working out again what the last step did: the heading
  // of the velocity `headingOf`; the last turn given (`turnedTo`; `turned` while nothing else has
  // touched the transform since), the heading read back from the rotation that turn left
  // (`facing`, while `faced`, for `facedTurn`); the turn worked out last, from `turnFrom` toward
  // `turnWant` by at most `turnMost`.
  Vec3 headingOf{std::numeric_limits<float>::quiet_NaN(), 0, 0};
  float heading = 0;
  Quat turnedTo{}, facedTurn{};
  bool turned = false, faced = false;
  float facing = 0;
  float turnFrom = std::numeric_limits<float>::quiet_NaN(), turnWant = 0, turnMost = 0;
  Quat turn{};
};

// An agent as the crowd step's reach test sees it.
struct Body {
  AgentRecord* record;
  dtCrowdAgent* agent;
  Vec3 pos;        // before the step
  dtPolyRef poly;  // where its corridor starts, before the step
  float radius;
  float speed = 0;  // the most it can go
  Vec3 glide{};     // where its velocity now would carry it in the step (ground plane)
  // The most it can be off `glide` after the passes so far, and before the last of them.
  float drift = 0, drifted = 0;
  float push = 0;       // the most the pass under way pushes it
  int slot = 0;         // in the sweep
  bool still = false;   // stands with no target, no velocity and no avoidance
  bool pushed = false;  // something may reach it
  bool setAside = false;
};

struct SweepKey {
  float key;  // along the sweep's axis
  int body;
};

// Two bodies that may touch in the pass under way.
struct Touch {
  int a, b;
  float distance;  // between their glides
};

// While a tile builds, Recast's allocations come from one block that goes back whole when the
// build ends, so a tile rebuilt in play takes nothing from any heap. The block is made when a
// level is baked, twice what the biggest build so far asked for; a build that outgrows it in
// play takes the rest from the recycled heap.
struct TileBuildScope {
  TileBuildScope();
  ~TileBuildScope();
  TileBuildScope(const TileBuildScope&) = delete;
  TileBuildScope& operator=(const TileBuildScope&) = delete;
};
void fitTileBuildBlock();

}  // namespace nav_detail

struct NavWorld::Impl {
  explicit Impl(Engine& e) : engine(e) {}
  ~Impl();

  Engine& engine;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;  // for game code's queries
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  uint32_t version = 0;

  // The tile grid of the baked mesh.
  Vec3 origin{}, extentHi{};
  float tileWorld = 16;
  int tilesX = 0, tilesZ = 0;
  std::vector<unsigned char> tileQueued;
  std::vector<int> tileQueue;  // first in, first rebuilt
  std::vector<PhysicsWorld::StaticChange> changes;
  bool watching = false;

  std::vector<nav_detail::AgentRecord> agents;
  std::vector<int> freeAgents;
  std::vector<NavMeshObstacle*> obstacles;
  // An agent at `pos` inside an obstacle's circle goes back out to its edge along the mesh, and
  // loses the part of its velocity that points in; true when it moved the agent.
  bool keepOut(dtCrowdAgent& ag, Vec3& pos);
  int nextPlan = 0;  // round-robin start for path requests
  long long requests = 0;
  float crowdTime = 0;  // fixed time the crowd has not stepped yet
  int crowdSkipped = 0;
  bool crowdFullWarned = false;
  // Standing agents that nothing can reach sit the crowd's step out; see NavCrowdRest.cpp.
  std::vector<nav_detail::Body> bodies;
  std::vector<nav_detail::SweepKey> sweep;
  std::vector<nav_detail::Touch> touches;
  void setAsideUntouched(float dt);
  void bringBackSetAside();

  std::vector<Collider*> colliderScratch;
  std::vector<nav_detail::Solid> solids;
  std::vector<nav_detail::Solid> spareSolids;  // buffers of solids that went, for reuse

  static constexpr int kMaxAgents = 128;
  static constexpr int kMaxPathPolys = 256;
  mutable std::vector<dtPolyRef> pathScratch;
  mutable std::vector<float> cornerScratch;

  // The nearest point of the mesh within kQueryExtents of p (Detour's own search may give one
  // further off: it looks at polygons whose bounds reach the box).
  bool snap(Vec3 p, dtPolyRef& ref, Vec3& out) const;
  // The last point snapped, on the mesh as it was (a rebuilt tile or a new mesh moves `version`
  // on).
  struct LastSnap {
    uint32_t version = 0;
    Vec3 asked{};
    dtPolyRef ref = 0;  // 0: nothing near
    Vec3 out{};
  };
  mutable LastSnap lastSnap;

  // NavBake.cpp
  // The static solids the settings bake, in world space.
  void gatherSolids(const NavBakeSettings& s);
  // Builds one tile from `solids` and puts it into the mesh in place of the old one; a tile
  // built before from the same solids is taken from the tile cache.
  void buildTile(const NavBakeSettings& s, int tx, int tz);
  void queueTilesUnder(const NavBakeSettings& s, Vec3 lo, Vec3 hi, int layer);

  // Its index in the crowd (-1: out of it), as the agent also knows.
  static void setCrowd(nav_detail::AgentRecord& r, int index);
  void destroyMesh();
  void releaseAgentsFromCrowd();
  bool joinCrowd(nav_detail::AgentRecord& r);
  // Going somewhere, it looks ahead for others in its way.
  static bool steers(const nav_detail::AgentRecord& r);
  // The crowd has the agent's parameters as they are now.
  static bool paramsGiven(const nav_detail::AgentRecord& r);
  // Gives them (to a new crowd agent when `force`).
  void updateAgentParams(nav_detail::AgentRecord& r, bool force);
};

}  // namespace engine
