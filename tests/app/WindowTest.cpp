// The window client as a person meets it: the game drawn in a window, clicks reaching buttons,
// screenshots; and what happens on a machine without a display. The window tests need a display
// (tools/test.sh runs them under Xvfb) and skip without one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/render/PngTestImage.h"
#include "support/Process.h"

using testsupport::runProcess;
using testsupport::runShiftbot;
using testsupport::TempDir;

namespace {

bool haveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

TEST(WindowTest, WithoutADisplayItSaysHowToPlayHeadless) {
  TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--scene", "Gameplay"}}) {
    std::vector<std::string> argv{"/usr/bin/env",    "-u",
                                  "DISPLAY",         "-u",
                                  "WAYLAND_DISPLAY", "SHIFTBOT_STORE=" + dir.file("p.sqlite3"),
                                  SHIFTBOT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = runProcess(argv);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("shiftbot --headless"), std::string::npos) << r.err;
  }
  // A screenshot needs the window.
  auto shot = runShiftbot({"--headless", "--screenshot", dir.file("x.png")});
  EXPECT_EQ(shot.exitCode, 2);
  EXPECT_NE(shot.err.find("--screenshot needs the window"), std::string::npos) << shot.err;
}

TEST(WindowTest, ScriptedPointerPressesGoThroughTheInterface) {
  TempDir dir;
  const std::string script = dir.write("s.txt",
                                       "frames 2\n"
                                       "tap Canvas/PressButton\n"
                                       "expect text Canvas/PressButton/Text \"Pressed 1\"\n"
                                       "# the locked button takes no press\n"
                                       "mouse-click 1060 540\n"
                                       "expect text Canvas/PressButton/Text \"Pressed 1\"\n"
                                       "mouse-click 1060 640\n"
                                       "expect text Canvas/Score \"Score 2/10\"\n"
                                       "# off every widget\n"
                                       "mouse-click 640 360\n"
                                       "expect text Canvas/Score \"Score 2/10\"\n");
  auto r = runShiftbot({"--headless", "--scene", "WindowTest", "--script", script, "--store",
                        dir.file("p.sqlite3"), "--seed", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  const std::string bad = dir.write("bad.txt", "mouse-click 10\nmouse-click x 3\ntap\n");
  auto b = runShiftbot(
      {"--headless", "--scene", "WindowTest", "--script", bad, "--store", dir.file("p.sqlite3")});
  EXPECT_EQ(b.exitCode, 2);
  for (const char* line : {":1: ", ":2: mouse-click expects canvas coordinates", ":3: "})
    EXPECT_NE(b.err.find(bad + line), std::string::npos) << line << "\n" << b.err;
}

TEST(WindowTest, HeadlessRunsCanWriteTheirSoundAndTheirFrameTimes) {
  TempDir dir;
  const std::string wav = dir.file("mix.wav");
  auto r = runShiftbot({"--headless", "--scene", "WindowTest", "--seconds", "1", "--stats",
                        "--store", dir.file("p.sqlite3")},
                       {"SHIFTBOT_AUDIO=disk:" + wav});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("writing the sound to " + wav), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("stats: simulation"), std::string::npos) << r.out;
  std::ifstream in(wav, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 44u + 2 * 2 * 44100) << "one second of stereo sound at 44.1 kHz";
  // The scene's music is in it.
  int loud = 0;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
    const auto s = static_cast<int16_t>(static_cast<unsigned char>(bytes[i]) |
                                        static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (s > 500 || s < -500) ++loud;
  }
  EXPECT_GT(loud, 1000);
}

TEST(WindowTest, TheWindowShowsTheSceneAndTheInterfaceAndTakesClicks) {
  if (!haveDisplay()) GTEST_SKIP() << "no display (tools/test.sh provides one with Xvfb)";
  TempDir dir;
  const std::string shot = dir.file("shot.png");
  // The press goes in at the button's place on the screen, as the mouse makes it.
  const std::string script = dir.write("s.txt",
                                       "frames 5\n"
                                       "mouse-click 1060 640\n"
                                       "frames 5\n"
                                       "expect text Canvas/PressButton/Text \"Pressed 1\"\n"
                                       "expect text Canvas/Score \"Score 1/10\"\n"
                                       "seconds 0.5\n");
  // The OpenGL driver and D-Bus keep a few hundred bytes to the end, which a sanitizer build
  // would report as leaks once SDL has unloaded them: the leak check is off for this run only
  // (memory errors are still caught).
  auto r = runProcess({"/usr/bin/env", "LSAN_OPTIONS=detect_leaks=0", "SHIFTBOT_AUDIO=none",
                       SHIFTBOT_BINARY, "--scene", "WindowTest", "--script", script, "--screenshot",
                       shot, "--stats", "--store", dir.file("p.sqlite3"), "--seed", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("stats: draw submission"), std::string::npos) << r.out;
  auto img = testsupport::TestImage::load(shot);
  ASSERT_TRUE(img) << r.err;
  ASSERT_EQ(img->width, 1280);
  ASSERT_EQ(img->height, 720);

  // Not blank: sky, ground, shapes and widgets make many colours.
  std::set<int> colours;
  for (int y = 0; y < 720; y += 4)
    for (int x = 0; x < 1280; x += 4) {
      const auto p = img->at(x, y);
      colours.insert(p.r << 16 | p.g << 8 | p.b);
    }
  EXPECT_GT(colours.size(), 200u);

  auto whiteIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto p = img->at(x, y);
        if (p.r > 220 && p.g > 220 && p.b > 220) ++n;
      }
    return n;
  };
  // The white score text is drawn in its rectangle, over a sky that has no white of its own.
  EXPECT_GT(whiteIn(40, 24, 560, 88), 500);
  EXPECT_EQ(whiteIn(700, 10, 1260, 80), 0);

  // The red box stands in the middle of the view.
  const auto box = img->at(640, 380);
  EXPECT_GT(box.r, 100);
  EXPECT_GT(box.r, 3 * box.g);
  EXPECT_GT(box.r, 3 * box.b);

  // The locked button looks dimmer than the one that takes presses.
  const auto locked = img->at(910, 510), open = img->at(910, 610);
  EXPECT_LT(locked.r + locked.g + locked.b + 60, open.r + open.g + open.b);
  EXPECT_GT(open.b, 150);
}

}  // namespace
