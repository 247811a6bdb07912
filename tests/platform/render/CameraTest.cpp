/*
 * Checks how the main camera, the inset cameras and the main light are picked from a scene, and
 * how camera settings turn into pixels. Tests create their own Engine, add objects in the order
 * that matters, then query Camera::main, Camera::insets or Light::main, or ask one camera for its
 * projection or pixel rectangle. Among objects with the same parent, scene order here is creation
 * order, so the sequence of table entries and helper calls is part of the test. No frame is run
 * between a change and the next query, so answers must reflect the current settings at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

using namespace engine;

namespace {

// A scene of cameras described in a line each: name, tag, depth, whether the object and the
// camera are switched on, and an optional parent.
struct CameraSpec {
  // Only the name is required, so a table entry can stop at the last value it cares about: {"B",
  // true, 9} is a tagged, active, enabled camera of depth 9 without a parent.
  CameraSpec(std::string n, bool t = false, float d = 0, bool active = true, bool on = true,
             std::string p = "")
      : name(std::move(n)),
        tagged(t),
        depth(d),
        objectActive(active),
        enabled(on),
        parent(std::move(p)) {}
  std::string name;
  bool tagged;
  float depth;
  bool objectActive;
  bool enabled;
  std::string parent;  // "Off": under an inactive root; "On": under an active one
};

struct MainCameraCase {
  const char* what;
  std::vector<CameraSpec> cameras;
  const char* expect;  // name of the main camera, or "" for none
};

// GoogleTest finds this by argument-dependent lookup and prints the description of a failing case
// instead of the struct's raw bytes, so it has to stay in the struct's namespace.
void PrintTo(const MainCameraCase& c, std::ostream* os) {
  *os << c.what;
}

class MainCameraTest : public ::testing::TestWithParam<MainCameraCase> {};

TEST_P(MainCameraTest, ChoosesTheMainCamera) {
  const MainCameraCase& c = GetParam();
  Engine eng;
  GameObject& off = eng.createObject("Off");
  // Switched off before any camera is put under it, so its children start out hidden.
  off.setActive(false);
  GameObject& on = eng.createObject("On");
  for (const CameraSpec& s : c.cameras) {
    Transform* parent = s.parent == "Off"  ? &off.transform()
                        : s.parent == "On" ? &on.transform()
                                           : nullptr;
    GameObject& g = eng.createObject(s.name, parent);
    if (s.tagged) g.tag = "MainCamera";
    Camera& cam = g.addComponent<Camera>();
    cam.depth = s.depth;
    cam.setEnabled(s.enabled);
    // Comes last, so a camera outside "Off" has already been added to an active object and must
    // drop out when that object is switched off.
    g.setActive(s.objectActive);
  }
  Camera* main = Camera::main(eng);
  if (std::string(c.expect).empty()) {
    EXPECT_EQ(main, nullptr);
  } else {
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->gameObject().name, c.expect);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainCameraTest,
    ::testing::Values(
        MainCameraCase{"none", {}, ""},
        MainCameraCase{
            "tagged beats a higher depth", {{"High", false, 5}, {"Tagged", true, -1}}, "Tagged"},
        MainCameraCase{"first tagged in scene order", {{"A", true}, {"B", true, 9}}, "A"},
        MainCameraCase{"inactive tagged falls back to highest depth",
                       {{"Tagged", true, 0, false}, {"Low", false, 1}, {"High", false, 3}},
                       "High"},
        MainCameraCase{"disabled tagged camera falls back",
                       {{"Tagged", true, 0, true, false}, {"Other", false, 0}},
                       "Other"},
        MainCameraCase{
            "tagged under an inactive parent is skipped",
            {{"Hidden", true, 0, true, true, "Off"}, {"Child", true, 0, true, true, "On"}},
            "Child"},
        MainCameraCase{
            "equal depths keep the first", {{"First", false, 2}, {"Second", false, 2}}, "First"},
        MainCameraCase{
            "all cameras off", {{"A", true, 0, false}, {"B", false, 0, true, false}}, ""}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "all cameras off" becomes
      // all_cameras_off. Two descriptions must not turn into the same name. The cast keeps isalnum
      // defined for negative chars.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(CameraProjectionTest, ScreenPointsFollowTheAxes) {
  Engine eng;
  GameObject& g = eng.createObject("Cam");
  g.transform().setPosition({0, 2, -10});
  Camera& cam = g.addComponent<Camera>();
  const Vec2 screen{1280, 720};
  // Straight ahead: the middle of the screen, at its distance.
  const Vec3 ahead = cam.worldToScreenPoint({0, 2, 0}, screen);
  EXPECT_NEAR(ahead.x, 640, 0.01f);
  EXPECT_NEAR(ahead.y, 360, 0.01f);
  EXPECT_NEAR(ahead.z, 10, 1e-4f);
  // Right and up in the world: right and up on the screen (pixels count downwards).
  const Vec3 upRight = cam.worldToScreenPoint({1, 3, 0}, screen);
  EXPECT_GT(upRight.x, 640);
  EXPECT_LT(upRight.y, 360);
  // The top edge of the view is half the field of view above the axis.
  const float top = 10 * std::tan(30 * kDeg2Rad);
  // Needs a default vertical field of view of 60 degrees: 10 * tan(30) is about 5.77, so the point
  // at y = 7.77 lands on pixel row 0.
  EXPECT_NEAR(cam.worldToScreenPoint({0, 2 + top, 0}, screen).y, 0, 0.05f);
  // Behind the camera: negative distance.
  EXPECT_LT(cam.worldToScreenPoint({0, 2, -20}, screen).z, 0);

  // Turned to look along +X, a point on +X is ahead.
  g.transform().setEulerAngles({0, 90, 0});
  // A yaw of 90 turns the view from +Z to +X, and this point lies 10 along +X from the camera at
  // (0, 2, -10).
  const Vec3 turned = cam.worldToScreenPoint({10, 2, -10}, screen);
  EXPECT_NEAR(turned.x, 640, 0.05f);
  EXPECT_NEAR(turned.z, 10, 1e-3f);
}

// Asked one after another of the same camera, so each answer must follow the field of view and
// screen shape it is asked with, not those of the ask before.
TEST(CameraProjectionTest, ScreenEdgesFollowTheFieldOfViewAndScreenOfEachAsk) {
  Engine eng;
  Camera& cam = eng.createObject("Cam").addComponent<Camera>();
  struct Case {
    float fieldOfView;
    Vec2 screen;
  };
  // Neighbouring cases change the angle alone, the screen alone, both, nothing, and then return to
  // the first, so a projection wrongly kept from an earlier ask would show.
  const Case cases[] = {{60, {1280, 720}}, {90, {1280, 720}}, {90, {720, 720}},
                        {30, {400, 800}},  {30, {400, 800}},  {60, {1280, 720}}};
  for (const Case& c : cases) {
    cam.fieldOfView = c.fieldOfView;
    // Half the view's height and width at distance 10: for 90 degrees on 1280 x 720, up is 10 and
    // side about 17.8, and that point must land in the top right corner.
    const float up = 10 * std::tan(c.fieldOfView * 0.5f * kDeg2Rad);
    const float side = up * c.screen.x / c.screen.y;
    const Vec3 topRight = cam.worldToScreenPoint({side, up, 10}, c.screen);
    EXPECT_NEAR(topRight.x, c.screen.x, 0.05f) << c.fieldOfView << " " << c.screen.x;
    EXPECT_NEAR(topRight.y, 0, 0.05f) << c.fieldOfView << " " << c.screen.x;
  }
}

TEST(CameraProjectionTest, BadSettingsStillGiveAUsableProjection) {
  Engine eng;
  Camera& cam = eng.createObject("Cam").addComponent<Camera>();
  cam.fieldOfView = NAN;
  cam.nearClipPlane = -1;
  cam.farClipPlane = 0;
  for (float aspect : {0.f, -2.f, NAN, 16.f / 9}) {
    const Mat4 p = cam.projectionMatrix(aspect);
    for (float v : p.m) EXPECT_TRUE(std::isfinite(v)) << aspect;
    // The first element scales x; a negative aspect let through would turn it negative and mirror
    // the picture.
    EXPECT_GT(p.m[0], 0) << aspect;
  }
}

TEST(LightTest, TheFirstActiveLightLightsTheScene) {
  Engine eng;
  EXPECT_EQ(Light::main(eng), nullptr);
  const Light::Setup fallback = Light::setup(nullptr);
  EXPECT_LT(fallback.direction.y, 0) << "the default sun shines downwards";
  EXPECT_GT(fallback.ambient.x, 0);

  GameObject& off = eng.createObject("Off");
  // Added first, so it would win by scene order if inactive lights counted.
  off.addComponent<Light>();
  off.setActive(false);
  GameObject& sun = eng.createObject("Sun");
  sun.transform().setEulerAngles({90, 0, 0});  // straight down
  Light& light = sun.addComponent<Light>();
  light.color = {1, 0.5f, 0.25f, 1};
  light.intensity = 2;
  ASSERT_EQ(Light::main(eng), &light);
  const Light::Setup s = Light::setup(&light);
  EXPECT_TRUE(approx(s.direction, {0, -1, 0}, 1e-4f));
  EXPECT_TRUE(approx(s.color, {2, 1, 0.5f}));
  light.intensity = NAN;
  // An intensity that is not a number counts as 1, leaving the plain colour.
  EXPECT_TRUE(approx(Light::setup(&light).color, {1, 0.5f, 0.25f}));
}

}  // namespace

TEST(CameraInsetTest, InsetsAreNeverMainAndGoInDepthOrder) {
  Engine eng;
  auto add = [&](const char* name, bool tagged, float depth, Rect rect) -> Camera& {
    GameObject& g = eng.createObject(name);
    if (tagged) g.tag = "MainCamera";
    Camera& c = g.addComponent<Camera>();
    c.depth = depth;
    c.viewportRect = rect;
    return c;
  };
  // Tagged, first in the scene and of the highest depth: still only an inset.
  Camera& corner = add("Corner", true, 9, {0.7f, 0, 0.3f, 0.3f});
  std::vector<Camera*> insets{&corner};  // cleared, not appended to
  Camera::insets(eng, insets);
  EXPECT_EQ(Camera::main(eng), nullptr);
  ASSERT_EQ(insets.size(), 1u);
  Camera& full = add("Full", false, 0, {0, 0, 1, 1});
  Camera& low = add("Low", false, -2, {0, 0, 0.2f, 0.2f});
  Camera& later = add("Later", false, 9, {0.4f, 0.4f, 0.2f, 0.2f});
  // Untagged and only of depth 0, yet main, because it alone covers the whole screen.
  EXPECT_EQ(Camera::main(eng), &full);
  Camera::insets(eng, insets);
  // Lowest depth first; corner and later tie at 9 and keep their scene order.
  EXPECT_EQ(insets, (std::vector<Camera*>{&low, &corner, &later}));
  low.gameObject().setActive(false);
  later.setEnabled(false);
  Camera::insets(eng, insets);
  EXPECT_EQ(insets, (std::vector<Camera*>{&corner}));
}

TEST(CameraInsetTest, TheRectangleInPixelsIsCutToTheScreen) {
  struct Case {
    const char* what;
    Rect rect;
    bool inset;
    Rect pixels;  // on 1280 x 720
  };
  // Fractions are multiplied by the screen size, then cut: 0.75 * 1280 = 960, and a width of 640
  // would end at 1600, so 320 remain. Rectangles with nothing on the screen still count as insets,
  // which keeps such cameras from becoming main.
  const Case cases[] = {
      {"whole screen", {0, 0, 1, 1}, false, {0, 0, 1280, 720}},
      {"larger than the screen", {-0.5f, -0.5f, 2, 2}, false, {0, 0, 1280, 720}},
      {"top right quarter", {0.5f, 0, 0.5f, 0.5f}, true, {640, 0, 640, 360}},
      {"whole pixels", {0.1f, 0.1f, 0.2f, 0.2f}, true, {128, 72, 256, 144}},
      {"half off the right edge", {0.75f, 0.5f, 0.5f, 0.25f}, true, {960, 360, 320, 180}},
      {"off the screen", {1.2f, 0, 0.3f, 0.3f}, true, {}},
      {"no width", {0.2f, 0.2f, 0, 0.3f}, true, {}},
      {"turned inside out", {0.5f, 0.5f, -0.2f, 0.2f}, true, {}},
      {"not a number", {NAN, 0, 0.3f, 0.3f}, true, {}},
  };
  Engine eng;
  Camera& cam = eng.createObject("Cam").addComponent<Camera>();
  for (const Case& c : cases) {
    cam.viewportRect = c.rect;
    EXPECT_EQ(cam.isInset(), c.inset) << c.what;
    const Rect p = cam.pixelRect({1280, 720});
    EXPECT_EQ(p, c.pixels) << c.what << ": " << p.x << " " << p.y << " " << p.w << " " << p.h;
  }
}
