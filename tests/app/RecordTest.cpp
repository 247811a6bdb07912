// A session written with --record is a scenario script that replays to where the session ended:
// the same score, the same store and the same log, from a store that started empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

#include "app/Recorder.h"
#include "app/Scenario.h"
#include "platform/core/Engine.h"
#include "progress/ProgressStore.h"
#include "support/Process.h"

using testsupport::readFile;
using testsupport::runShiftbot;
using testsupport::levelOneStore;
using testsupport::TempDir;

namespace {

// The game's log, without what only the recording run says and the autopilot's own narration.
std::string logOf(const std::string& err) {
  std::istringstream in(err);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.find("Session recorded") == std::string::npos &&
        line.find("Autopilot: ") == std::string::npos)
      out += line + "\n";
  return out;
}

struct Session {
  const char* name;
  std::vector<std::string> args;  // besides --headless, --store and --record
  const char* script;             // written to s.txt when set
};

TEST(Record, HeadlessSessionsReplayToTheSameEnd) {
  const Session sessions[] = {
      // Every kind of script input, and a click that runs a frame of its own.
      {"scripted",
       {"--scene", "Gameplay", "--seed", "3"},
       "frames 2\n"
       "click Canvas/ObjectivePanel/OK\n"
       "axis Vertical 1\n"
       "seconds 1\n"
       "mouse-click 640 360\n"
       "touch-move 40\n"
       "key down a\n"
       "seconds 4\n"
       "key up a\n"
       "axis Horizontal -0.5\n"
       "frames 30\n"},
      // The autopilot's own keys, mouse turns and presses; it clears the level.
      {"autopilot",
       {"--scene", "Gameplay", "--seed", "7", "--autopilot", "--seconds", "90"},
       nullptr},
  };
  for (const Session& s : sessions) {
    SCOPED_TRACE(s.name);
    TempDir dir;
    const std::string played = levelOneStore(dir, "played.sqlite3");
    std::vector<std::string> args{"--headless", "--store", played, "--record", dir.file("r.txt")};
    args.insert(args.end(), s.args.begin(), s.args.end());
    if (s.script) {
      args.push_back("--script");
      args.push_back(dir.write("s.txt", s.script));
    }
    auto run = runShiftbot(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string recording = readFile(dir.file("r.txt"));
    std::smatch score;
    ASSERT_TRUE(std::regex_search(recording, score, std::regex("\nexpect score ([0-9]+)\n")))
        << recording;
    if (std::string(s.name) == "autopilot") {
      EXPECT_GE(std::stoi(score[1]), 500) << "the level was not cleared: " << recording.size();
    }

    // A fresh store: what the session started from comes from the recording.
    const std::string replayed = dir.file("replayed.sqlite3");
    auto replay = runShiftbot({"--headless", "--script", dir.file("r.txt"), "--store", replayed});
    ASSERT_EQ(replay.exitCode, 0) << replay.err << "\n" << replay.out;
    EXPECT_EQ(runShiftbot({"progress", "dump", "--store", replayed}).out,
              runShiftbot({"progress", "dump", "--store", played}).out);
    EXPECT_EQ(logOf(replay.err), logOf(run.err));
  }
}

// The recording's own end expectations catch a replay that went elsewhere.
TEST(Record, AReplayThatEndsElsewhereFails) {
  TempDir dir;
  const std::string played = levelOneStore(dir, "played.sqlite3");
  auto run = runShiftbot({"--headless", "--scene", "Gameplay", "--seed", "7", "--autopilot",
                          "--seconds", "90", "--store", played, "--record", dir.file("r.txt")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string recording = readFile(dir.file("r.txt"));
  // Without the first click nothing after it happens as it did.
  const size_t click = recording.find("\nclick ");
  ASSERT_NE(click, std::string::npos) << recording;
  recording.insert(click + 1, "#");
  dir.write("edited.txt", recording);
  auto replay = runShiftbot(
      {"--headless", "--script", dir.file("edited.txt"), "--store", dir.file("other.sqlite3")});
  EXPECT_EQ(replay.exitCode, 1) << replay.err;
  EXPECT_NE(replay.err.find("expect "), std::string::npos) << replay.err;
}

TEST(Record, HeaderLinesAndBadUsesAreRefused) {
  TempDir dir;
  const std::string store = dir.file("p.sqlite3");
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"seed after play", "frames 1\nseed 4\n", {"--store", store}, "goes before every other line"},
      {"two seeds", "seed 4\nseed 5\n", {"--store", store}, "a second seed line"},
      {"seed not a number", "seed -4\n", {"--store", store}, "expects a whole number"},
      {"bad stored type", "store Mode text 1\n", {"--store", store}, "expects int or float"},
      {"stored int too big", "store Mode int 99999999999\n", {"--store", store}, "32-bit"},
      {"stored float not finite", "store X float inf\n", {"--store", store}, "finite"},
      {"a seed that disagrees", "seed 4\n", {"--seed", "5", "--store", store}, "disagrees"},
      {"a scene that disagrees",
       "scene Gameplay\n",
       {"--scene", "0", "--store", store},
       "disagrees"},
      {"stored values on no named store", "store Mode int 1\n", {}, "name the store"},
      {"a pointer out of range",
       "pointer down 11 1 1\n",
       {"--store", store},
       "pointer from 0 to 10"},
      {"a pointer at no number", "pointer move 1 x 1\n", {"--store", store}, "canvas coordinates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"--headless", "--script", dir.write("s.txt", c.script)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = runShiftbot(args, {"SHIFTBOT_STORE="});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A refused script never opens the store.
  EXPECT_FALSE(std::filesystem::exists(store));

  auto same = runShiftbot(
      {"--headless", "--script", dir.write("t.txt", "frames 1\n"), "--record", dir.file("t.txt")});
  EXPECT_EQ(same.exitCode, 2);
  EXPECT_NE(same.err.find("would overwrite the script"), std::string::npos) << same.err;
  EXPECT_EQ(readFile(dir.file("t.txt")), "frames 1\n");

  auto nowhere = runShiftbot({"--headless", "--seconds", "1", "--store", store, "--record",
                              dir.file("no/such/folder/r.txt")});
  EXPECT_EQ(nowhere.exitCode, 2);
  EXPECT_NE(nowhere.err.find("cannot write the recording"), std::string::npos) << nowhere.err;
}

// Header lines set the seed, the first scene and the store before anything runs.
TEST(Record, HeaderLinesStartTheSession) {
  TempDir dir;
  const std::string store = dir.file("p.sqlite3");
  auto r = runShiftbot({"--headless", "--store", store, "--script",
                        dir.write("s.txt",
                                  "seed 42\nscene Gameplay\nstore TotalCoins int 77\n"
                                  "store HandEdited float 0.25\n"
                                  "expect store TotalCoins 77\nframes 1\n")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Seed 42; starting at scene 3 \"Gameplay\""), std::string::npos) << r.err;
  EXPECT_EQ(runShiftbot({"progress", "get", "HandEdited", "--store", store}).out, "0.25\n");
}

// A back end's one-frame look motion is the axis for that frame and back to its level on the
// next; levels and keys land before the frame they were fed in for.
TEST(Record, InputTapLinesLandOnTheirFrames) {
  TempDir dir;
  ProgressStore::install(nullptr);
  engine::Engine eng;
  {
    app::Recorder rec;
    std::string error;
    ASSERT_TRUE(rec.open(dir.file("r.txt"), error)) << error;
    rec.atFrame(5);
    rec.axisDelta("Mouse X", 0.25f);
    rec.axisDelta("Mouse X", 0.5f);
    rec.key(32, true);
    rec.atFrame(6);
    rec.axis("Vertical", 1);
    rec.atFrame(7);
    rec.atFrame(10);
    rec.axisDelta("Mouse X", 0.1f);
    rec.finish(20, eng);  // the frames after it come in one step
  }
  const std::string text = readFile(dir.file("r.txt"));
  const std::string want =
      "frames 5\n"
      "key down 32\n"
      "axis \"Mouse X\" 0.75\n"
      "frames 1\n"
      "axis \"Mouse X\" 0\n"
      "axis Vertical 1\n"
      "frames 4\n"
      "axis \"Mouse X\" 0.1\n"
      "frames 1\n"
      "axis \"Mouse X\" 0\n"
      "frames 9\n";
  EXPECT_EQ(text.substr(0, want.size()), want) << text;
}

// Pointer lines press what they land on, down then up, as the window's mouse does; one that
// lands on nothing presses nothing.
TEST(Record, PointerLinesPressWhatTheyLandOn) {
  TempDir dir;
  const std::string store = levelOneStore(dir, "p.sqlite3");
  auto r = runShiftbot({"--headless", "--scene", "Gameplay", "--seed", "1", "--store", store,
                        "--script",
                        dir.write("s.txt",
                                  "frames 2\n"
                                  "pointer down 0 100 700\n"
                                  "frames 1\n"
                                  "pointer up 0 100 700\n"
                                  "frames 2\n"
                                  "expect panel objective\n"
                                  "pointer down 0 640 495\n"
                                  "frames 1\n"
                                  "pointer move 0 641 496\n"
                                  "pointer up 0 641 496\n"
                                  "frames 2\n"
                                  "expect panel none\n")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

// A script's input lines are copied at the frame they ran; a line that runs frames itself
// (mouse-click, tap) takes them with it, so the replay runs no frame more or less.
TEST(Record, ScriptLinesKeepTheirFrames) {
  TempDir dir;
  ProgressStore::install(nullptr);
  engine::Engine eng;
  app::Recorder rec;
  std::string error;
  ASSERT_TRUE(rec.open(dir.file("r.txt"), error)) << error;
  long long frames = 0;
  auto runFrames = [&](long long n) {
    for (long long i = 0; i < n; ++i) {
      eng.frame(1.f / 60);
      rec.atFrame(++frames);
    }
  };
  const std::string script =
      "frames 2\n"
      "mouse-click 10 10\n"
      "key down a\n"
      "expect log nothing here # not input: not copied\n"
      "frames 3\n"
      "axis \"Mouse X\" 0.5\n";
  app::ParsedScenario parsed = app::parseScenario(script + "frames 1\n", "s.txt");
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0];
  parsed.lines.erase(parsed.lines.begin() + 3);  // the expectation would fail here
  std::ostringstream out, err;
  std::vector<std::string> log;
  app::ScenarioContext ctx{eng, runFrames, 60, out, &log, &rec, [&] { return frames; }};
  ASSERT_EQ(app::runScenario(parsed, "s.txt", ctx, err), 0) << err.str();
  rec.finish(frames, eng);
  const std::string text = readFile(dir.file("r.txt"));
  const std::string want =
      "frames 2\n"
      "mouse-click 10 10\n"
      "key down a\n"
      "frames 3\n"
      "axis \"Mouse X\" 0.5\n"
      "frames 1\n"
      "# where the session ended\n";
  EXPECT_EQ(text.substr(0, want.size()), want) << text;
  EXPECT_EQ(frames, 7);
}

TEST(Record, NumbersAndWordsReadBackTheSame) {
  for (float v : {0.1f, -0.5f, 1e-7f, 3.4028235e38f, 0.3333333f}) {
    const std::string s = app::Recorder::number(v);
    EXPECT_EQ(std::stof(s), v) << s;
  }
  EXPECT_EQ(app::Recorder::word("Canvas/OK"), "Canvas/OK");
  EXPECT_EQ(app::Recorder::word("Mouse X"), "\"Mouse X\"");
  EXPECT_EQ(app::Recorder::word("a\"b#c"), "\"a\\\"b#c\"");
  EXPECT_EQ(app::Recorder::word(""), "\"\"");
}

}  // namespace
