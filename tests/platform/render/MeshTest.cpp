/*
 * Checks how a Mesh guards its triangle list against its vertices, and the normals and bounding
 * radius it derives from them. Both tests start from the same flat unit square, whose first corner
 * is the origin.
 */
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"

using namespace engine;

namespace {

const std::vector<Vec3> kQuad = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};

TEST(MeshTest, BadTrianglesAreRefusedWithALineAndLeaveNone) {
  struct Case {
    const char* name;
    std::vector<int> triangles;
    const char* says;
  };
  const Case cases[] = {
      {"not whole triangles", {0, 1, 2, 0}, "not a multiple of three"},
      {"past the vertices", {0, 1, 4}, "index 4 is outside its 4 vertices"},
      {"negative", {0, -1, 2}, "index -1 is outside"},
  };
  for (const Case& c : cases) {
    Mesh m;
    m.name = "Fan";
    m.setVertices(kQuad);
    // A good list goes in first, so the empty list below proves that a refused call also drops the
    // earlier triangles.
    ASSERT_TRUE(m.setTriangles(std::vector<int>{0, 1, 2}));
    LogCapture log;
    EXPECT_FALSE(m.setTriangles(c.triangles)) << c.name;
    EXPECT_TRUE(m.triangles().empty()) << c.name;
    EXPECT_TRUE(log.contains(LogLevel::Error, c.says)) << c.name;
    EXPECT_TRUE(log.contains("'Fan'")) << c.name;
    EXPECT_EQ(m.vertices().size(), 4u) << c.name;  // the vertices stay
  }
}

TEST(MeshTest, NormalsFollowTheWindingAndFewerVerticesDropStaleTriangles) {
  Mesh m;
  m.setVertices(kQuad);
  ASSERT_TRUE(m.setTriangles(std::vector<int>{0, 1, 2, 0, 2, 3}));
  m.recalculateNormals();
  ASSERT_EQ(m.normals().size(), 4u);
  for (const Vec3& n : m.normals()) EXPECT_TRUE(approx(n, Vec3::up(), 1e-6f));
  // Measured from the origin, not the square's middle: the far corner (1, 0, 1) gives the square
  // root of 2.
  EXPECT_NEAR(m.boundingRadius(), 1.41421f, 1e-4f);

  // Turned the other way round, they point down.
  ASSERT_TRUE(m.setTriangles(std::vector<int>{0, 2, 1}));
  m.recalculateNormals();
  EXPECT_TRUE(approx(m.normals()[1], Vec3{0, -1, 0}, 1e-6f));
  EXPECT_TRUE(approx(m.normals()[3], Vec3::up(), 1e-6f));  // on no triangle

  // Triangles that would read past a shorter vertex list go.
  m.setVertices(std::vector<Vec3>{{0, 0, 0}, {0, 0, 1}});
  EXPECT_TRUE(m.triangles().empty());
  m.clear();
  EXPECT_TRUE(m.vertices().empty());
  EXPECT_EQ(m.boundingRadius(), 0);
}

}  // namespace
