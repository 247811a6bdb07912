// The window's mouse: captured, a move turns the view by the sensitivity and the invert-Y
// setting; free (any panel on top), it turns nothing and lights what it is over. Needs a display
// (tools/test.sh provides one with Xvfb) and skips without one. The window is opened in a run of
// its own: the OpenGL driver and D-Bus keep a few bytes to the end, which a sanitizer build would
// report as leaks (memory errors are still caught).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/drivers/SdlWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/PanelKeys.h"
#include "platform/ui/UiSystem.h"
#include "support/Process.h"

using namespace engine;

namespace {

TEST(SdlWindowLookTest, OnlyTheCapturedMouseTurnsTheView) {
  // Asking SDL about the display here would leave its D-Bus bytes in this run too.
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!wl || !*wl)) GTEST_SKIP() << "no display";
  auto r = testsupport::runProcess({"/usr/bin/env", "LSAN_OPTIONS=detect_leaks=0",
                                    std::filesystem::read_symlink("/proc/self/exe").string(),
                                    "--gtest_also_run_disabled_tests",
                                    "--gtest_filter=SdlWindowLookTest.DISABLED_InTheWindow"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

TEST(SdlWindowLookTest, DISABLED_InTheWindow) {
  Engine eng;
  std::string error;
  auto window = SdlWindow::open(eng, 1280, 720, error);
  ASSERT_TRUE(window) << error;
  auto& ui = eng.service<UiSystem>();
  GameObject& view = eng.createObject("View");
  auto& keys = view.addComponent<PanelKeys>();
  keys.locksPointer = true;
  GameObject& panel = eng.createObject("Panel");
  auto& ok = panel.addComponent<Button>();
  ok.rect = {540, 300, 200, 100};
  panel.addComponent<PanelKeys>().main = &ok;  // shown last: on top
  eng.frame(1.f / 60);

  auto move = [&](Vec2 pos, Vec2 rel) {
    window->pollEvents();
    window->mouseMotion(pos, rel);
    eng.frame(1.f / 60);
    return Vec2{eng.input().getAxis("Mouse X"), eng.input().getAxis("Mouse Y")};
  };
  // A panel is on top: the cursor is free, a move only points.
  Vec2 d = move({640, 350}, {40, 20});
  EXPECT_FALSE(window->pointerCaptured());
  EXPECT_EQ(d, (Vec2{0, 0}));
  EXPECT_TRUE(ok.hovered());

  panel.setActive(false);  // back to the game's view
  d = move({0, 0}, {40, 20});
  EXPECT_TRUE(window->pointerCaptured());
  EXPECT_NEAR(d.x, 4, 1e-4f);
  EXPECT_NEAR(d.y, -2, 1e-4f);
  EXPECT_FALSE(ok.hovered());

  window->setLook(2, true);
  d = move({0, 0}, {40, 20});
  EXPECT_NEAR(d.x, 8, 1e-4f);
  EXPECT_NEAR(d.y, 4, 1e-4f);
  window->setLook(1e9f, false);  // kept in range
  d = move({0, 0}, {1, 0});
  EXPECT_NEAR(d.x, 1, 1e-4f);
}

}  // namespace
