#pragma once
// The engine's navigation service: a tiled navigation mesh baked from the scene's static solid
// colliders, the path queries game code asks of it, and the crowd its agents walk in.
//
// - bake() reads every static solid collider on the bake layers (no body, not a trigger, not on
//   an object that walks as an agent) and builds the mesh over their bounds: tops an agent can
//   stand on, with everything an agent of the settings' height and radius cannot pass carved
//   out (boxes carve as solids, so the inside of a building is no floor).
// - After that, a static solid that enters or leaves physics (a building's collider switched off
//   when it falls, on again when it stands) marks the tiles under it; they are rebuilt a few a
//   fixed step (tilesPerStep), and the crowd's paths over them are kept or replanned by Detour.
//   Moving a static collider does not count: switch it off and on.
// - Each fixed step, before physics, the crowd moves its agents; see NavMeshAgent.
// - A scene load drops the mesh, and bakes the new scene's when bakeOnSceneLoad is set.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;

struct NavBakeSettings {
  float cellSize = 0.25f;    // metres across a cell of the voxel grid
  float cellHeight = 0.05f;  // metres a voxel is tall
  float agentRadius = 0.5f;  // walls keep this far off
  float agentHeight = 2;     // clearance under ceilings
  float agentClimb = 0.35f;  // a step up or down an agent takes (kerbs)
  float maxSlope = 45;       // degrees; steeper tops are not walkable
  int tileCells = 64;        // cells along a tile's side
  LayerMask layers = ~LayerMask{0};
};

struct NavRaycastHit {
  Vec3 point;          // where the walk along the mesh stops
  Vec3 normal;         // of the mesh edge it hit, in the ground plane
  float fraction = 1;  // of the way from start to end
};

class NavWorld final : public EngineSystem {
 public:
  explicit NavWorld(Engine& engine);
  ~NavWorld() override;
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  NavBakeSettings settings;
  // Bake the new scene's mesh as soon as it is built.
  bool bakeOnSceneLoad = false;
  // Budgets per fixed step: tiles rebuilt, and full path requests among the agents (an agent
  // whose destination drifted less than repathDistance from the one it planned for follows it
  // along its corridor instead).
  int tilesPerStep = 2;
  int repathsPerStep = 4;
  // The crowd steers every this many fixed steps; between, agents glide on their velocity.
  int crowdStepEvery = 3;
  float repathDistance = 1;

  // Builds the mesh from the static solids now; the agents join the crowd. False (and no mesh)
  // when there is nothing walkable. A level or a tile built before in this run from the same
  // solids takes what was kept from then: the same solids give the same tiles.
  bool bake();
  // The next bake of a level baked before, and the next rebuild of a tile built before, build
  // again instead of taking what was kept.
  static void forgetBakedLevels();
  void clear();
  bool hasMesh() const;
  int tileCount() const;  // tiles holding polygons
  int polygonCount() const;
  // Tiles waiting to be rebuilt; rebuildPendingTiles() does them all now.
  int pendingTiles() const;
  void rebuildPendingTiles();
  // Goes up each time the mesh changes (a bake, a rebuilt tile, a clear).
  uint32_t meshVersion() const;

  // Queries snap their points to the mesh within `kQueryExtents` of them.
  static constexpr Vec3 kQueryExtents{2, 4, 2};
  // The corners of the shortest path from `from` to `to` (both ends included). False when
  // either end is off the mesh, a point is not finite, or no path leads to `to` (then `corners`
  // still ends at the nearest point reached).
  bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
  // Length of the path findPath would give; infinity without one.
  float pathLength(Vec3 from, Vec3 to) const;
  // The nearest point of the mesh within kQueryExtents of `p`.
  bool nearestPoint(Vec3 p, Vec3& out) const;
  // Walks the mesh from `from` straight toward `to`: true when an edge of the mesh stops it.
  bool raycast(Vec3 from, Vec3 to, NavRaycastHit* hit = nullptr) const;
  // The mesh's triangles, three corners each, in world space (the debug view).
  void triangles(std::vector<Vec3>& out) const;

  int agentCount() const;  // in the crowd now
  // Full path requests handed to the crowd so far.
  long long pathRequests() const;
  // Bytes of the block tile builds take Recast's memory from (made at bake time; 0 before).
  static size_t tileBuildBlockBytes();

  void fixedStep(float dt);
  void componentDestroyed(Component& c) override;
  void sceneLoaded() override;

 private:
  friend class NavMeshAgent;
  friend class NavMeshObstacle;
  void addObstacle(NavMeshObstacle& o);
  void removeObstacle(NavMeshObstacle& o);
  void addAgent(NavMeshAgent& a);
  void removeAgent(NavMeshAgent& a);
  bool agentDestination(NavMeshAgent& a, Vec3 target);
  bool agentWarp(NavMeshAgent& a, Vec3 position);
  void agentResetPath(NavMeshAgent& a);
  float agentRemaining(const NavMeshAgent& a) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
