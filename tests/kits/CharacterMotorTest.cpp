#include "kits/CharacterMotor.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"

using namespace engine;

namespace {

// A floor slab, a slab tipped 20 degrees and a thin wall. A ground probe sweeps with the shapes
// the motor gathered; a lone sphere cast asks the engine's own sweeps. They must agree exactly,
// also where a sweep only just clears a box or only just reaches it.
struct CharacterMotorTest : ::testing::Test {
  Engine eng;
  CharacterMotor motor;

  void SetUp() override {
    box("Floor", {0, -0.5f, 0}, {}, {20, 1, 20});
    box("Tipped", {30, 1, 0}, Quat::euler(20, 0, 0), {6, 0.4f, 6});
    box("Wall", {-5, 1.5f, 0}, {}, {0.2f, 3, 8});  // its face at x = -4.9
  }
  void box(const std::string& name, Vec3 pos, Quat rot, Vec3 size) {
    GameObject& g = eng.createObject(name);
    g.transform().setPosition(pos);
    g.transform().setRotation(rot);
    g.addComponent<BoxCollider>().setSize(size);
  }
};

TEST_F(CharacterMotorTest, GatheredSweepsAgreeWithTheEnginesOwn) {
  const float r = motor.radius;
  const float wallFace = -4.9f;
  struct Case {
    const char* name;
    Vec3 feet;
    float distance;
    bool hit;
  } cases[] = {
      {"the floor within reach", {1, 0.3f, 2}, 0.5f, true},
      {"the floor just out of reach", {1, 0.56f, 2}, 0.5f, false},
      {"the floor just in reach", {1, 0.48f, 2}, 0.5f, true},
      {"the floor far below", {1, 3, 2}, 0.5f, false},
      {"the tipped slab", {30, 2, 0}, 1, true},
      {"above the tipped slab", {30, 4.5f, 0}, 1, false},
      {"down beside the wall, clear of it", {wallFace + r + 0.05f, 1.2f, 0}, 1.5f, true},
      {"down beside the wall, grazing it", {wallFace + r + 0.002f, 1.2f, 0}, 1.5f, true},
      {"down onto the wall's top", {-5, 3.3f, 0}, 0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float gathered = -1;
    Vec3 gatheredNormal{};
    const bool probed = motor.probeGround(c.feet, c.distance, gathered, gatheredNormal);
    const CharacterMotor::CastResult own = motor.castSphere(c.feet, 0, -Vec3::up(), c.distance);
    EXPECT_EQ(probed, c.hit);
    ASSERT_EQ(probed, own.hit);
    if (!probed) continue;
    EXPECT_EQ(gathered, own.distance);
    EXPECT_EQ(gatheredNormal, own.normal);
  }
}

}  // namespace
