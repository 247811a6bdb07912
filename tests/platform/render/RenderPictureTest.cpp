// The lit picture the renderer makes in a real OpenGL context: shadows where the sun cannot
// reach and nowhere else, and a sky with its sun. Needs a display (tools/test.sh provides one with
// Xvfb); each picture is drawn in a child process, whose graphics driver never reaches the leak
// check at exit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/drivers/SdlWindow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PngWriter.h"
#include "platform/render/Renderer.h"

using namespace engine;

namespace {

constexpr int kW = 640, kH = 360;

struct Picture {
  std::vector<uint8_t> rgb;  // rows top to bottom
  int brightness(Vec2 p) const {
    const int x = std::clamp(static_cast<int>(p.x), 0, kW - 1);
    const int y = std::clamp(static_cast<int>(p.y), 0, kH - 1);
    const uint8_t* c = &rgb[(static_cast<size_t>(y) * kW + x) * 3];
    return c[0] + c[1] + c[2];
  }
  const uint8_t* at(Vec2 p) const {
    const int x = std::clamp(static_cast<int>(p.x), 0, kW - 1);
    const int y = std::clamp(static_cast<int>(p.y), 0, kH - 1);
    return &rgb[(static_cast<size_t>(y) * kW + x) * 3];
  }
};

bool haveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

// Builds the scene with `build` in a child process, draws three frames and hands back the last.
std::optional<Picture> draw(const std::function<void(Engine&)>& build, std::string& why) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Engine e;
    build(e);
    std::string error;
    auto window = SdlWindow::open(e, kW, kH, error);
    if (!window) _exit(3);
    Renderer r(e);
    if (!r.init(SdlWindow::glProcAddress, error)) _exit(4);
    r.setDrawableSize(kW, kH);
    r.setKeepFrames(true);
    for (int i = 0; i < 3; ++i) {
      e.frame(1.f / 60);
      window->swap();
    }
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!r.readLastFrame(rgb, w, h) || w != kW || h != kH) _exit(5);
    // Read back bottom to top; flip to rows top to bottom.
    for (int y = h - 1; y >= 0; --y) {
      const uint8_t* row = &rgb[static_cast<size_t>(y) * w * 3];
      for (size_t done = 0; done < static_cast<size_t>(w) * 3;) {
        const ssize_t n = write(fds[1], row + done, static_cast<size_t>(w) * 3 - done);
        if (n <= 0) _exit(6);
        done += static_cast<size_t>(n);
      }
    }
    _exit(0);
  }
  close(fds[1]);
  Picture pic;
  pic.rgb.reserve(static_cast<size_t>(kW) * kH * 3);
  uint8_t buf[65536];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    pic.rgb.insert(pic.rgb.end(), buf, buf + n);
  close(fds[0]);
  // RENDER_TEST_DUMP=FILE.png keeps the last picture drawn, to look at.
  if (const char* dump = std::getenv("RENDER_TEST_DUMP")) {
    std::string e;
    writePng(dump, kW, kH, pic.rgb, e);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      pic.rgb.size() != static_cast<size_t>(kW) * kH * 3) {
    why = "the drawing process ended with status " + std::to_string(status);
    return std::nullopt;
  }
  return pic;
}

Camera& camera(Engine& e, Vec3 at, Vec3 lookAt) {
  GameObject& g = e.createObject("Camera");
  g.tag = "MainCamera";
  g.transform().setPosition(at);
  g.transform().lookAt(lookAt);
  return g.addComponent<Camera>();
}

void sun(Engine& e, Vec3 euler) {
  GameObject& g = e.createObject("Sun");
  g.transform().setLocalEulerAngles(euler);
  g.addComponent<Light>();
}

void box(Engine& e, Vec3 at, Vec3 size, Color c) {
  GameObject& g = e.createObject("Box");
  g.transform().setPosition(at);
  g.transform().setLocalScale(size);
  g.addComponent<MeshRenderer>(PrimitiveType::Box, c);
}

// The sun 60 degrees up, shining towards +z; a grey ground and a slab held 3 m over it.
const Vec3 kSun{60, 0, 0};
const Vec3 kEye{0, 12, -14}, kLookAt{0, 0, 2};

void slabScene(Engine& e) {
  camera(e, kEye, kLookAt);
  sun(e, kSun);
  box(e, {0, -0.5f, 0}, {60, 1, 60}, {0.6f, 0.6f, 0.6f, 1});
  box(e, {0, 3, 0}, {2, 0.5f, 2}, {0.8f, 0.2f, 0.2f, 1});
}

Vec2 onScreen(Vec3 world) {
  Engine e;
  Camera& c = camera(e, kEye, kLookAt);
  const Vec3 p = c.worldToScreenPoint(world, {kW, kH});
  return {p.x, p.y};
}

TEST(RenderPictureTest, TheSunCastsAShadowAlongItsRaysAndLeavesLitGroundClean) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (tools/test.sh provides one with Xvfb)";
  std::string why;
  auto pic = draw(slabScene, why);
  ASSERT_TRUE(pic) << why;
  // The slab's underside is 2.75 m up: the sun at 60 degrees puts its shadow about 1.6 m
  // further along +z, not straight under it.
  const float reach = 2.75f / std::tan(60 * kDeg2Rad);
  const int shadow = pic->brightness(onScreen({0, 0, reach}));
  const int under = pic->brightness(onScreen({0, 0, -0.6f}));
  const int lit = pic->brightness(onScreen({6, 0, reach}));
  EXPECT_LT(shadow * 10, lit * 7) << "shadow " << shadow << ", lit ground " << lit;
  EXPECT_GT(under * 10, lit * 9) << "ground under the slab but out of its shadow: " << under;
  // Shadowed ground still gets the sky's light.
  EXPECT_GT(shadow * 10, lit * 2) << "shadow " << shadow;

  // Open ground in the sun is one even shade: no speckles or stripes of self-shadowing.
  std::vector<int> samples;
  for (float x = -9; x <= 9; x += 0.7f)
    for (float z = -6; z <= -2; z += 0.45f) samples.push_back(pic->brightness(onScreen({x, 0, z})));
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  EXPECT_LT(*hi - *lo, lit / 12) << "lit ground from " << *lo << " to " << *hi;
}

// A see-through fan built in code, lying on the ground: it tints what is under it and nothing
// beside it, and an object's pose places it.
TEST(RenderPictureTest, AProceduralMeshIsDrawnWhereItsObjectPutsIt) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (tools/test.sh provides one with Xvfb)";
  std::string why;
  auto pic = draw(
      [](Engine& e) {
        camera(e, kEye, kLookAt);
        sun(e, kSun);
        box(e, {0, -0.5f, 0}, {60, 1, 60}, {0.6f, 0.6f, 0.6f, 1});
        GameObject& g = e.createObject("Fan");
        g.transform().setPosition({-3, 0.02f, 0});
        auto& r = g.addComponent<MeshRenderer>();
        r.color = {1, 0, 0, 0.5f};
        auto mesh = std::make_shared<Mesh>();
        const std::vector<Vec3> v = {{0, 0, 0}, {-2, 0, 4}, {2, 0, 4}};
        mesh->setVertices(v);
        mesh->setTriangles(std::vector<int>{0, 1, 2});
        mesh->recalculateNormals();
        g.addComponent<MeshFilter>().setMesh(mesh);
      },
      why);
  ASSERT_TRUE(pic) << why;
  const uint8_t* inside = pic->at(onScreen({-3, 0, 3}));
  const uint8_t* beside = pic->at(onScreen({3, 0, 3}));
  EXPECT_GT(inside[0], inside[1] + 40)
      << "under the fan: " << int(inside[0]) << " " << int(inside[1]);
  EXPECT_LT(std::abs(beside[0] - beside[1]), 12)
      << "beside it: " << int(beside[0]) << " " << int(beside[1]);
}

TEST(RenderPictureTest, TheSkyPalesToTheHorizonAndShowsTheSun) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (tools/test.sh provides one with Xvfb)";
  // Looking level, away from the sun; then up towards it.
  std::string why;
  auto away = draw(
      [](Engine& e) {
        camera(e, {0, 1, 0}, {0, 1, 10});
        sun(e, kSun);
      },
      why);
  ASSERT_TRUE(away) << why;
  const uint8_t* top = away->at({kW / 2.f, 2});
  const uint8_t* horizon = away->at({kW / 2.f, kH / 2.f - 4});
  EXPECT_GT(horizon[0], top[0] + 15)
      << "horizon red " << int(horizon[0]) << ", top " << int(top[0]);
  EXPECT_GT(top[2], top[0] + 40) << "the sky overhead is blue";

  // The sun is up and behind -z: the light shines along +z.
  const Vec3 toSun{0, std::sin(60 * kDeg2Rad), -std::cos(60 * kDeg2Rad)};
  const Vec3 eye{0, 1, 0}, up = eye + Vec3{0, 0.8f, -1};
  const auto build = [&](Engine& e) {
    camera(e, eye, up);
    sun(e, kSun);
  };
  Vec2 sunAt, offSun;
  {
    // Gone before the picture is drawn: one engine at a time.
    Engine here;
    Camera& c = camera(here, eye, up);
    const Vec3 p = c.worldToScreenPoint(eye + toSun * 100, {kW, kH});
    const Vec3 q = c.worldToScreenPoint(eye + Vec3{0.7f, 0.5f, -1} * 100, {kW, kH});
    sunAt = {p.x, p.y};
    offSun = {q.x, q.y};
  }
  auto facing = draw(build, why);
  ASSERT_TRUE(facing) << why;
  ASSERT_TRUE(sunAt.x > 0 && sunAt.x < kW && sunAt.y > 0 && sunAt.y < kH);
  const uint8_t* disc = facing->at(sunAt);
  EXPECT_GT(std::min({disc[0], disc[1], disc[2]}), 235) << "the sun's disc";
  const uint8_t* sky = facing->at(offSun);
  EXPECT_LT(sky[0], 220) << "sky away from the sun";
}

}  // namespace

// A camera with a part-screen rectangle draws its own scene there, over the main picture and in
// front of what the main view had nearer, with its frame round it; nothing of it outside.
TEST(RenderPictureTest, AnInsetCameraDrawsOnlyIntoItsRectangle) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (tools/test.sh provides one with Xvfb)";
  // The right half of the top half; pixels in the same terms.
  const Rect rect{0.5f, 0.f, 0.5f, 0.5f};
  const float x0 = kW * rect.x, y1 = kH * rect.h;
  std::string why;
  auto pic = draw(
      [&](Engine& e) {
        // The main view: a green wall 2 m ahead fills the screen.
        camera(e, {0, 0, 0}, {0, 0, 1});
        sun(e, kSun);
        box(e, {0, 0, 3}, {40, 40, 2}, {0, 0.8f, 0, 1});
        // The inset: a red wall 20 m ahead of it, far from the main view's.
        GameObject& g = e.createObject("Inset");
        g.transform().setPosition({500, 0, 0});
        g.transform().lookAt({500, 0, 1});
        Camera& inset = g.addComponent<Camera>();
        inset.viewportRect = rect;
        inset.frameColor = {0, 0, 1, 1};
        box(e, {500, 0, 21}, {200, 200, 2}, {0.8f, 0, 0, 1});
      },
      why);
  ASSERT_TRUE(pic) << why;
  const auto red = [](const uint8_t* c) { return c[0] > c[1] + 60 && c[0] > c[2] + 60; };
  const auto green = [](const uint8_t* c) { return c[1] > c[0] + 60 && c[1] > c[2] + 60; };
  const auto blue = [](const uint8_t* c) { return c[2] > c[0] + 120 && c[2] > c[1] + 120; };
  struct Probe {
    Vec2 at;
    bool inset;
  };
  const Probe probes[] = {
      {{x0 + 20, 20}, true},           {{kW - 20.f, y1 - 20}, true},
      {{(x0 + kW) / 2, y1 / 2}, true}, {{x0 - 20, 20}, false},
      {{kW - 20.f, y1 + 20}, false},   {{20, kH - 20.f}, false},
      {{kW / 2.f, kH * 0.75f}, false},
  };
  for (const Probe& p : probes) {
    const uint8_t* c = pic->at(p.at);
    EXPECT_TRUE(p.inset ? red(c) : green(c))
        << p.at.x << "," << p.at.y << ": " << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
  }
  // The frame runs along the rectangle's edge, inside it.
  for (Vec2 at : {Vec2{x0 + 1, y1 / 2}, Vec2{(x0 + kW) / 2, y1 - 1.5f}}) {
    const uint8_t* c = pic->at(at);
    EXPECT_TRUE(blue(c)) << at.x << "," << at.y << ": " << int(c[0]) << " " << int(c[1]) << " "
                         << int(c[2]);
  }
}
