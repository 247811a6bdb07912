#include "combat/Kavrex_FieldOfView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/DrawRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

using namespace engine;

namespace {

constexpr int kTargetLayer = 8;
constexpr int kWallLayer = 9;

// An eye at the origin looking along +Z, its fan drawn by a renderer on the same object.
struct FieldOfViewTest : ::testing::Test {
  Engine eng;
  GameObject& eye = eng.createObject("Eye");
  Kavrex_FieldOfView* fov = nullptr;

  void make(float angle, float resolution, int iterations = 4, float radius = 10) {
    eye.addComponent<MeshRenderer>();
    auto& filter = eye.addComponent<MeshFilter>();
    fov = &eye.addComponent<Kavrex_FieldOfView>();
    fov->viewRadius = radius;
    fov->viewAngle = angle;
    fov->meshResolution = resolution;
    fov->edgeResolveIterations = iterations;
    fov->edgeDstThreshold = 0.5f;
    fov->targetMask = Physics::layerBit(kTargetLayer);
    fov->obstacleMask = Physics::layerBit(kWallLayer);
    fov->viewMeshFilter = &filter;
  }
  // A thin wall on the obstacle layer between two x values, its near face at z = 5.
  void wall(float x0, float x1) {
    GameObject& w = eng.createObject("Wall");
    w.layer = kWallLayer;
    w.transform().setPosition({(x0 + x1) / 2, 0, 5.1f});
    w.addComponent<BoxCollider>().setSize({x1 - x0, 4, 0.2f});
  }
  GameObject& target(Vec3 at) {
    GameObject& t = eng.createObject("Target");
    t.layer = kTargetLayer;
    t.transform().setPosition(at);
    t.addComponent<SphereCollider>();
    return t;
  }
  const Mesh& mesh() const { return *fov->viewMesh; }
  void frame() { eng.frame(1.f / 60); }
};

// A scene of its own for each case: one engine at a time.
TEST(FieldOfViewCaseTest, RayCountRoundsTheStepsHalfToEven) {
  struct Case {
    float angle, resolution;
    int rays;
  };
  const Case cases[] = {
      {90, 0.5f, 46},  // 45 steps of 2 degrees
      {90, 0.05f, 5},  // 4.5 steps round to 4
      {5, 0.5f, 3},    // 2.5 to 2
      {7, 0.5f, 5},    // 3.5 to 4
      {60, 1.f, 61},
  };
  for (const Case& c : cases) {
    Engine e;
    GameObject& g = e.createObject("Eye");
    auto& f = g.addComponent<Kavrex_FieldOfView>();
    f.viewRadius = 10;
    f.viewAngle = c.angle;
    f.meshResolution = c.resolution;
    e.frame(1.f / 60);
    EXPECT_EQ(f.lastRayCount(), c.rays) << c.angle << " x " << c.resolution;
    EXPECT_EQ(f.viewMesh->name, "View Mesh");
    EXPECT_EQ(f.viewMesh->vertices().size(), static_cast<size_t>(c.rays + 1));
  }
}

TEST_F(FieldOfViewTest, AClearViewIsARegularSectorOfStepCountTriangles) {
  make(90, 0.5f);
  eye.transform().setPosition({3, 0, -2});
  eye.transform().setEulerAngles({0, 30, 0});
  frame();
  ASSERT_EQ(mesh().vertices().size(), 47u);
  ASSERT_EQ(mesh().triangles().size(), 45u * 3);
  EXPECT_EQ(eye.getComponent<MeshRenderer>()->mesh.get(), fov->viewMesh.get());
  EXPECT_EQ(mesh().vertices()[0], Vec3::zero());
  for (size_t k = 1; k < mesh().vertices().size(); ++k) {
    const Vec3 v = mesh().vertices()[k];
    // In local space the fan spans -45..45 degrees round +Z, 2 degrees a ray.
    const float expected = (-45.f + 2.f * static_cast<float>(k - 1)) * 0.017453292f;
    EXPECT_TRUE(approx(v, Vec3{std::sin(expected), 0, std::cos(expected)} * 10, 1e-3f)) << k;
  }
  for (size_t t = 0; t < mesh().triangles().size(); t += 3) {
    EXPECT_EQ(mesh().triangles()[t], 0u);
    EXPECT_EQ(mesh().triangles()[t + 1], t / 3 + 1);
    EXPECT_EQ(mesh().triangles()[t + 2], t / 3 + 2);
  }
  for (const Vec3& n : mesh().normals()) EXPECT_TRUE(approx(n, Vec3::up(), 1e-4f));
}

// A scene of its own for each case: one engine at a time.
TEST(FieldOfViewCaseTest, AWallEdgeAddsUpToTwoRefinedPoints) {
  // The wall's corner at x = 0.5 lies between the rays at 5 and 7 degrees; its far end is outside
  // the view, so there is one edge.
  struct Case {
    int iterations;
    size_t extraPoints;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {4, 2}, {8, 2}};
  for (const Case& c : cases) {
    Engine e;
    GameObject& w = e.createObject("Wall");
    w.layer = kWallLayer;
    w.transform().setPosition({5.25f, 0, 5.1f});
    w.addComponent<BoxCollider>().setSize({9.5f, 4, 0.2f});
    GameObject& g = e.createObject("Eye");
    auto& f = g.addComponent<Kavrex_FieldOfView>();
    f.viewRadius = 10;
    f.viewAngle = 90;
    f.meshResolution = 0.5f;
    f.edgeResolveIterations = c.iterations;
    f.edgeDstThreshold = 0.5f;
    f.obstacleMask = Physics::layerBit(kWallLayer);
    e.frame(1.f / 60);
    EXPECT_EQ(f.viewPoints().size(), 46 + c.extraPoints) << c.iterations << " iterations";
    EXPECT_EQ(f.viewMesh->triangles().size(), (46 + c.extraPoints - 1) * 3);
    if (c.iterations >= 4) {
      // After the 5-degree ray (point 25): the last miss found, at full reach, then the first hit
      // on the wall just past its corner.
      const Vec3 miss = f.viewPoints()[26], onWall = f.viewPoints()[27];
      EXPECT_NEAR(miss.length(), 10, 1e-3f);
      EXPECT_GT(std::atan2(miss.x, miss.z), 0.0873f);  // past the 5-degree ray
      // On the wall's front face or the end face round its corner.
      EXPECT_GE(onWall.z, 5 - 1e-3f);
      EXPECT_LE(onWall.z, 5.2f + 1e-3f);
      EXPECT_NEAR(onWall.x, 0.5f, 0.05f);
    }
  }
}

// A scene of its own for each case: one engine at a time.
TEST(FieldOfViewCaseTest, NoWholeStepIsRefusedWithOneLineAndNoFan) {
  const std::pair<float, float> cases[] = {{90, 0}, {0, 0.5f}, {90, 0.005f}, {90, -1}};
  for (auto [angle, resolution] : cases) {
    Engine e;
    LogCapture log;
    GameObject& g = e.createObject("Guard");
    auto& f = g.addComponent<Kavrex_FieldOfView>();
    f.viewRadius = 10;
    f.viewAngle = angle;
    f.meshResolution = resolution;
    for (int i = 0; i < 3; ++i) e.frame(1.f / 60);
    EXPECT_EQ(log.count("gives no whole ray step"), 1) << angle << " x " << resolution;
    EXPECT_TRUE(log.contains(LogLevel::Error, "'Guard'"));
    EXPECT_TRUE(f.viewMesh->vertices().empty());
    EXPECT_EQ(f.lastRayCount(), 0);
  }
}

TEST_F(FieldOfViewTest, TargetsSeenInsideTheConeAndNotBehindWalls) {
  make(180, 0.5f);
  GameObject& ahead = target({0, 0, 4});
  GameObject& nearSide = target({-6, 0, 0.2f});  // 88 degrees off: inside
  target({6, 0, 0});                             // exactly half the angle: not seen
  target({0, 0, -4});                            // behind
  target({0, 0, 12});                            // out of reach
  GameObject& shadowed = target({2, 0, 8});
  wall(1, 3);
  frame();
  EXPECT_TRUE(fov->visibleTargets.empty());  // the first search is one delay after start
  for (int i = 0; i < 15; ++i) frame();
  ASSERT_EQ(fov->visibleTargets.size(), 2u);
  std::vector<GameObject*> seen;
  for (auto& t : fov->visibleTargets) seen.push_back(&t->gameObject());
  EXPECT_NE(std::find(seen.begin(), seen.end(), &ahead), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), &nearSide), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), &shadowed), seen.end());

  // Every 0.2 s: a target that walks out of the cone is dropped at the next search.
  ahead.transform().setPosition({0, 0, -4});
  for (int i = 0; i < 15; ++i) frame();
  EXPECT_EQ(fov->visibleTargets.size(), 1u);
}

TEST_F(FieldOfViewTest, DirFromAngleAddsTheHeadingUnlessGlobal) {
  make(90, 0.5f);
  eye.transform().setEulerAngles({0, 90, 0});
  EXPECT_TRUE(approx(fov->DirFromAngle(0, true), {0, 0, 1}, 1e-5f));
  EXPECT_TRUE(approx(fov->DirFromAngle(0, false), {1, 0, 0}, 1e-5f));
  EXPECT_TRUE(approx(fov->DirFromAngle(-90, false), {0, 0, 1}, 1e-5f));
}

}  // namespace

namespace {

TEST_F(FieldOfViewTest, AFanForTheEyeOnlyIsRebuiltWhileTheSceneIsDrawn) {
  make(90, 0.5f);
  fov->onlyWhileDrawn = true;
  frame();
  EXPECT_EQ(fov->lastRayCount(), 0);  // headless: no rays spent on it
  EXPECT_TRUE(mesh().vertices().empty());
  eng.service<DrawRegistry>().setDrawn(true);
  for (int i = 0; i < 8; ++i) frame();  // it asks again every few frames
  EXPECT_EQ(fov->lastRayCount(), 46);
  EXPECT_EQ(mesh().vertices().size(), 47u);
}

// Only the fan waits for a renderer: the search every 0.2 s goes on headless as drawn.
TEST_F(FieldOfViewTest, AConeForTheEyeOnlyLooksForTargetsWhetherDrawnOrNot) {
  make(90, 0.5f);
  fov->onlyWhileDrawn = true;
  target({0, 0, 4});
  for (int i = 0; i < 15; ++i) frame();
  EXPECT_EQ(fov->visibleTargets.size(), 1u) << "headless";
  eng.service<DrawRegistry>().setDrawn(true);
  for (int i = 0; i < 15; ++i) frame();
  EXPECT_EQ(fov->visibleTargets.size(), 1u) << "drawn";
}

}  // namespace
