#include <cmath>
#include <limits>
#include <vector>

#include "NavTestSupport.h"
#include "platform/core/RecycledHeap.h"

namespace nav_test {
namespace {

class NavWorldTest : public NavFixture {};

TEST_F(NavWorldTest, BakeFindsTheGroundAndCarvesTheBuildingOut) {
  level();
  // A kerb the agents step up, and a block too high to step onto.
  box("Kerb", {18, 0.075f, 18}, {8, 0.15f, 8});
  box("Wall", {-18, 0.3f, 18}, {8, 0.6f, 8});
  ASSERT_TRUE(nav().bake());
  EXPECT_GT(nav().tileCount(), 1);

  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Vec3 query;
    bool onMesh;
    float height;  // of the mesh found there
  } cases[] = {
      {"open ground", {20, 0, -20}, true, 0},
      {"open ground, asked from above", {-20, 3, -20}, true, 0},
      {"inside the building, at its floor", {0, 0.1f, 0}, false, 0},
      {"inside the building, off its walls", {2.5f, 0.5f, 1}, false, 0},
      {"on the kerb", {18, 0.2f, 18}, true, 0.15f},
      {"beyond the ground", {45, 0, 0}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 at;
    ASSERT_EQ(nav().nearestPoint(c.query, at), c.onMesh);
    if (!c.onMesh) continue;
    EXPECT_NEAR(at.y, c.height, 0.08f);
    EXPECT_LT(flat(at, c.query), 0.01f);
  }
  // Walls keep an agent's radius off.
  Vec3 byWall;
  ASSERT_TRUE(nav().nearestPoint({6, 0, 0}, byWall));
  EXPECT_GE(byWall.x, kHalfBuilding + 0.45f);

  // Onto the kerb is a straight walk; onto the high block there is no way.
  EXPECT_NEAR(nav().pathLength({18, 0, 8}, {18, 0.15f, 18}), 10, 0.3f);
  EXPECT_EQ(nav().pathLength({-18, 0, 8}, {-18, 0.6f, 18}), inf);

  // Round the building, not through it.
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav().findPath({-15, 0, 0}, {15, 0, 0}, corners));
  ASSERT_GE(corners.size(), 3u);
  for (size_t i = 1; i < corners.size(); ++i) {
    const Vec3 mid = (corners[i - 1] + corners[i]) * 0.5f;
    EXPECT_GT(clearance(corners[i]), 0.25f);
    EXPECT_GT(clearance(mid), 0.25f);
  }
  EXPECT_GT(nav().pathLength({-15, 0, 0}, {15, 0, 0}), 31);
  NavRaycastHit hit;
  EXPECT_TRUE(nav().raycast({-15, 0, 0}, {15, 0, 0}, &hit));
  EXPECT_LT(hit.point.x, -kHalfBuilding);
  EXPECT_FALSE(nav().raycast({-15, 0, -12}, {15, 0, -12}));
}

TEST_F(NavWorldTest, BakeLeavesOutAgentsTriggersBodiesAndOtherLayers) {
  box("Ground", {0, -0.5f, 0}, {40, 1, 40});
  // Each of these stands where an agent could otherwise not walk.
  NavMeshAgent& walker = agent("Walker", {-10, 0, 10});
  GameObject& hitBox = eng.createObject("HitBox", &walker.transform());
  hitBox.transform().setLocalPosition({0, 1, 0});
  hitBox.addComponent<BoxCollider>().setSize({3, 2, 3});
  box("Trigger", {10, 1, 10}, {3, 2, 3}).setIsTrigger(true);
  BoxCollider& enemyLayer = box("OnLayer5", {10, 1, -10}, {3, 2, 3});
  enemyLayer.gameObject().layer = 5;
  nav().settings.layers = ~(LayerMask{1} << 5);
  ASSERT_TRUE(nav().bake());
  for (Vec3 p : {Vec3{-10, 0, 10}, Vec3{10, 0, 10}, Vec3{10, 0, -10}}) {
    Vec3 at;
    EXPECT_TRUE(nav().nearestPoint(p, at));
    EXPECT_LT(flat(at, p), 0.01f) << p.x << ", " << p.z;
  }
  // A change on a layer the bake leaves out rebuilds nothing.
  const uint32_t version = nav().meshVersion();
  enemyLayer.setEnabled(false);
  step(2);
  EXPECT_EQ(nav().meshVersion(), version);
}

TEST_F(NavWorldTest, MeshFollowsTheBuildingGoingAndComingBack) {
  level();
  nav().tilesPerStep = 1;
  ASSERT_TRUE(nav().bake());
  const Vec3 west{-15, 0, 0}, east{15, 0, 0};
  const float around = nav().pathLength(west, east);
  ASSERT_GT(around, 31);
  const uint32_t before = nav().meshVersion();
  // The rebuilds below take Recast's memory from the block the bake made for them.
  if (engine::recycled::kInUse) {
    EXPECT_GT(NavWorld::tileBuildBlockBytes(), 0u);
  }

  // The same point asked right before and right after each rebuild: a kept answer must not
  // outlive the tiles it came from.
  Vec3 floor;
  EXPECT_FALSE(nav().nearestPoint({0, 0, 0}, floor));
  building->setEnabled(false);  // it falls
  step();
  // Only the tiles under it, a tile a step.
  const int queued = nav().pendingTiles();
  EXPECT_GT(nav().meshVersion(), before);
  EXPECT_GE(queued, 0);
  EXPECT_LT(queued + 1, nav().tileCount());
  step(queued + 1);
  EXPECT_EQ(nav().pendingTiles(), 0);
  EXPECT_TRUE(nav().nearestPoint({0, 0, 0}, floor));
  EXPECT_NEAR(nav().pathLength(west, east), 30, 0.3f);
  EXPECT_FALSE(nav().raycast(west, east));
  EXPECT_TRUE(nav().nearestPoint({0, 0, 0}, floor));

  building->setEnabled(true);  // it stands again
  step(2);
  EXPECT_GT(nav().pendingTiles(), 0);
  nav().rebuildPendingTiles();
  EXPECT_EQ(nav().pendingTiles(), 0);
  EXPECT_FALSE(nav().nearestPoint({0, 0, 0}, floor));
  EXPECT_NEAR(nav().pathLength(west, east), around, 0.3f);
  EXPECT_TRUE(nav().raycast(west, east));
  EXPECT_FALSE(nav().nearestPoint({0, 0, 0}, floor));
}

// A level baked before in the run comes back from the kept tiles just as it was baked; a level
// that differs is baked afresh, and the kept tiles do not leak into it.
TEST_F(NavWorldTest, ALevelBakedBeforeComesBackTheSameAndAnotherIsBakedAfresh) {
  level();
  const Vec3 west{-15, 0, 0}, east{15, 0, 0};
  ASSERT_TRUE(nav().bake());
  const int polygons = nav().polygonCount();
  const float around = nav().pathLength(west, east);
  ASSERT_TRUE(nav().bake());  // the same level again
  EXPECT_EQ(nav().polygonCount(), polygons);
  EXPECT_FLOAT_EQ(nav().pathLength(west, east), around);
  EXPECT_TRUE(nav().raycast(west, east));

  building->transform().setPosition({0, 5, 20});  // another level: the way across is open
  ASSERT_TRUE(nav().bake());
  EXPECT_NEAR(nav().pathLength(west, east), 30, 0.3f);
  EXPECT_FALSE(nav().raycast(west, east));
}

TEST_F(NavWorldTest, BadInputGetsAClearFalse) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<Vec3> corners{{1, 2, 3}};
  // Nothing to bake yet: no mesh, and every query says no.
  EXPECT_FALSE(nav().bake());
  EXPECT_FALSE(nav().hasMesh());
  EXPECT_FALSE(nav().findPath({0, 0, 0}, {1, 0, 0}, corners));
  EXPECT_TRUE(corners.empty());

  level();
  ASSERT_TRUE(nav().bake());
  struct Case {
    const char* name;
    Vec3 from, to;
  } cases[] = {
      {"not a number", {nan, 0, 0}, {10, 0, -10}},
      {"infinite end", {-10, 0, -10}, {inf, 0, 0}},
      {"end off the mesh", {-10, 0, -10}, {200, 0, 200}},
      {"start inside the building", {0, 0, 0}, {10, 0, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(nav().findPath(c.from, c.to, corners));
    EXPECT_EQ(nav().pathLength(c.from, c.to), inf);
  }
  Vec3 at{7, 7, 7};
  EXPECT_FALSE(nav().nearestPoint({nan, 0, 0}, at));
  EXPECT_FALSE(nav().nearestPoint({200, 0, 200}, at));
  EXPECT_EQ(at, (Vec3{7, 7, 7}));
  EXPECT_FALSE(nav().raycast({nan, 0, 0}, {1, 0, 0}));

  nav().settings.cellSize = 0;
  EXPECT_FALSE(nav().bake());
  EXPECT_FALSE(nav().hasMesh());
}

}  // namespace
}  // namespace nav_test
