// The window's remembered size: where it is kept, what is read back, and what is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "app/WindowSettings.h"
#include "platform/drivers/SdlWindow.h"
#include "support/Process.h"

using app::WindowSettings;

namespace {

TEST(WindowSettingsTest, LivesBesideTheStoreOrInTheStateFolder) {
  std::map<std::string, std::string> vars{{"HOME", "/home/p"}};
  // Looks in `vars` by reference, so each change to the map below holds for the next call.
  auto env = [&](const char* n) -> std::optional<std::string> {
    auto it = vars.find(n);
    return it == vars.end() ? std::nullopt : std::optional(it->second);
  };
  // A named store decides the folder by itself, although HOME is set.
  EXPECT_EQ(WindowSettings::path(std::string("/tmp/x/p.sqlite3"), env), "/tmp/x/window.txt");
  EXPECT_EQ(WindowSettings::path(std::nullopt, env), "/home/p/.local/state/shiftbot/window.txt");
  vars["XDG_STATE_HOME"] = "/s";
  EXPECT_EQ(WindowSettings::path(std::nullopt, env), "/s/shiftbot/window.txt");
  vars["XDG_STATE_HOME"] = "relative";  // meant to be absolute: ignored
  EXPECT_EQ(WindowSettings::path(std::nullopt, env), "/home/p/.local/state/shiftbot/window.txt");
  // Without a store, XDG_STATE_HOME or HOME there is no place for the file, and the answer is
  // nullopt, not a guessed path.
  vars.clear();
  EXPECT_EQ(WindowSettings::path(std::nullopt, env), std::nullopt);
}

TEST(WindowSettingsTest, ReadsWhatItWroteAndRefusesWhatItDidNot) {
  WindowSettings s;
  s.width = 1680;
  s.height = 720;
  s.fullscreen = true;
  std::string warning;
  // Width 1680 and fullscreen differ from the defaults, so they can only have come through the
  // text.
  const WindowSettings back = WindowSettings::parse(s.text(), warning);
  EXPECT_EQ(warning, "");
  EXPECT_EQ(back.width, 1680);
  EXPECT_EQ(back.height, 720);
  EXPECT_TRUE(back.fullscreen);
  // A refused line discards the whole text. Numbers must be plain digits: an exponent, a sign or a
  // trailing space is refused, and so is a width of 12 or one too long for an integer.
  for (const char* bad : {"width 12\n", "width 1e3\n", "height -720\n", "fullscreen 2\n",
                          "size 3\n", "width 1280 \n", "width 99999999999999999999\n"}) {
    std::string w;
    const WindowSettings d = WindowSettings::parse(bad, w);
    EXPECT_NE(w, "") << bad;
    EXPECT_EQ(d.width, 1280) << bad;  // the defaults, whole
    EXPECT_EQ(d.height, 720) << bad;
    EXPECT_FALSE(d.fullscreen) << bad;
  }

  testsupport::TempDir dir;
  // Neither folder exists yet, so save has to create both.
  const std::string file = dir.file("deep/er/window.txt");
  std::string error;
  ASSERT_TRUE(s.save(file, error)) << error;
  std::string w;
  EXPECT_EQ(WindowSettings::load(file, w).width, 1680);
  // The unnamed stream closes at the end of this statement, so the text is on disk before load
  // reads it.
  std::ofstream(file) << "garbage";
  const WindowSettings d = WindowSettings::load(file, w);
  EXPECT_EQ(d.width, 1280);
  EXPECT_NE(w.find(file), std::string::npos);
}

TEST(WindowSettingsTest, MouseLookFollowsSensitivityAndInvertY) {
  using engine::SdlWindow;
  using engine::Vec2;
  // Motion is first scaled from window pixels to a 1280-wide canvas, then multiplied by 0.1 and
  // the sensitivity. At 2560 wide, 20 pixels are 10 units and give 1; at 960 wide, 10 pixels are
  // 10 / 0.75 = 13.33 units and give 1.333. Window y grows downwards, so y changes sign unless
  // inverted.
  const struct {
    Vec2 rel, window;
    float sensitivity;
    bool invert;
    Vec2 want;
  } cases[] = {
      {{10, 10}, {1280, 720}, 1, false, {1, -1}},  // 0.1 a canvas unit, up positive
      {{10, 10}, {1280, 720}, 2, false, {2, -2}},
      {{10, 10}, {1280, 720}, 1, true, {1, 1}},     // turned over
      {{20, 20}, {2560, 1440}, 1, false, {1, -1}},  // the same hand movement at twice the size
      {{10, 0}, {960, 720}, 1, false, {1.f / 0.75f, 0}},
  };
  for (const auto& c : cases) {
    const Vec2 d = SdlWindow::lookDelta(c.rel, c.window, c.sensitivity, c.invert);
    EXPECT_NEAR(d.x, c.want.x, 1e-4f) << c.window.x << " " << c.sensitivity;
    EXPECT_NEAR(d.y, c.want.y, 1e-4f) << c.window.x << " " << c.sensitivity;
  }
}

}  // namespace
