#include "combat/Kavrex_CameraConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;
constexpr float kRadius = 0.5f, kReach = 30;

// A view at the origin looking along +Z; its sweep goes along +X. One engine at a time, so the
// case table builds one of these per case and no fixture holds another.
struct AimAidScene {
  Engine eng;
  GameObject& view = eng.createObject("View");
  Kavrex_CameraConfig& aids = view.addComponent<Kavrex_CameraConfig>();

  AimAidScene() {
    view.tag = "MainCamera";
    view.addComponent<Camera>();
    aids.detectRadius = kRadius;
    aids.maxsphereDis = kReach;
    aids.toggleKey = key::J;
  }
  void wall(float x) {
    GameObject& g = eng.createObject("Wall");
    g.transform().setPosition({x + 1, 0, 0});
    g.addComponent<BoxCollider>().setSize({2, 4, 4});
  }
  void press() {
    eng.input().setKey(key::J, true);
    eng.frame(kFrame);
    eng.input().setKey(key::J, false);
    eng.frame(kFrame);
  }
  bool drawn() const {
    const GameObject* g = aids.aidObject();
    return g && g->activeInHierarchy() && aids.aidMesh() && !aids.aidMesh()->vertices().empty();
  }
  bool insetOn() {
    std::vector<Camera*> insets;
    Camera::insets(eng, insets);
    return insets.size() == 1 && insets[0] == aids.insetCamera();
  }
};

// Every corner of the drawing lies on the ray from the view to `length` or on the shell of the
// sphere at its end, and the ray reaches `length` exactly.
void expectRayAndSphere(const Mesh& mesh, float length) {
  const Vec3 end{length, 0, 0};
  bool reachesEnd = false, startsAtView = false;
  for (const Vec3& v : mesh.vertices()) {
    const float across = std::sqrt(v.y * v.y + v.z * v.z);
    const bool onRay =
        v.x >= -1e-4f && v.x <= length + 1e-4f && across <= Kavrex_CameraConfig::kRayWidth + 1e-4f;
    const float fromEnd = (v - end).length();
    const bool onShell = std::fabs(fromEnd - kRadius) <= Kavrex_CameraConfig::kWireWidth + 1e-4f;
    EXPECT_TRUE(onRay || onShell) << v.x << " " << v.y << " " << v.z;
    if (onRay && std::fabs(v.x - length) < 1e-3f) reachesEnd = true;
    if (onRay && std::fabs(v.x) < 1e-3f) startsAtView = true;
  }
  EXPECT_TRUE(reachesEnd) << length;
  EXPECT_TRUE(startsAtView);
}

TEST(CameraConfigSweepTest, DrawsARedRayToTheHitOrAGreenOneToItsReach) {
  struct Case {
    const char* what;
    float wallAt;  // face of a wall across the sweep; <= 0 for none
    bool hit;
    float length;  // where the sphere's centre stops
  };
  const Case cases[] = {
      {"a wall in reach", 9, true, 9 - kRadius},
      {"a wall close by", 2, true, 2 - kRadius},
      {"nothing in reach", 0, false, kReach},
      {"a wall past the reach", kReach + 5, false, kReach},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AimAidScene t;
    if (c.wallAt > 0) t.wall(c.wallAt);
    t.press();
    ASSERT_TRUE(t.drawn());
    float distance = 0;
    EXPECT_EQ(t.aids.sweep(distance), c.hit);
    EXPECT_NEAR(distance, c.length, 0.02f);
    expectRayAndSphere(*t.aids.aidMesh(), distance);
    const Color colour = t.aids.aidObject()->getComponent<MeshRenderer>()->color;
    EXPECT_EQ(colour, c.hit ? Kavrex_CameraConfig::kHitColor : Kavrex_CameraConfig::kMissColor);
  }
}

struct CameraConfigTest : ::testing::Test, AimAidScene {};

TEST_F(CameraConfigTest, TheKeyShowsAndHidesTheDrawingAndItsInsetView) {
  eng.frame(kFrame);
  EXPECT_FALSE(drawn());
  EXPECT_FALSE(insetOn());
  EXPECT_EQ(Camera::main(eng), view.getComponent<Camera>());
  press();
  EXPECT_TRUE(drawn());
  EXPECT_TRUE(insetOn());
  // The inset never takes over the screen.
  EXPECT_EQ(Camera::main(eng), view.getComponent<Camera>());
  // It looks down at the sweep's middle from behind the view.
  const Transform& inset = aids.insetCamera()->transform();
  EXPECT_GT(inset.position().y, 1);
  EXPECT_LT(inset.position().z, 0);
  const Vec3 toMiddle = (Vec3{kReach / 2, 0, 0} - inset.position()).normalized();
  EXPECT_GT(dot(inset.forward(), toMiddle), 0.999f);
  press();
  EXPECT_FALSE(drawn());
  EXPECT_FALSE(insetOn());
  press();
  EXPECT_TRUE(drawn());
  EXPECT_TRUE(insetOn());
  // Switched off with its object: nothing left on the screen.
  view.setActive(false);
  eng.frame(kFrame);
  EXPECT_FALSE(drawn());
  EXPECT_FALSE(insetOn());
}

TEST_F(CameraConfigTest, GoesWithTheViewWhenItIsDestroyed) {
  press();
  ASSERT_TRUE(aids.aidObject() && aids.insetCamera());
  Ref<GameObject> aid = aids.aidObject();
  Ref<GameObject> inset = &aids.insetCamera()->gameObject();
  eng.destroy(view);
  eng.frame(kFrame);
  eng.frame(kFrame);
  EXPECT_FALSE(aid);
  EXPECT_FALSE(inset);
  std::vector<Camera*> insets;
  Camera::insets(eng, insets);
  EXPECT_TRUE(insets.empty());
}

}  // namespace
