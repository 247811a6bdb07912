/*
 * Exercises the Application service: quality levels, frame pacing, system memory, opening links,
 * starting processes, quitting and the stored device id. Tests that touch the disk work in a
 * temporary directory made in SetUp and deleted in TearDown. Links go to a replaceable launcher,
 * which lets the tests record the argument list or fake a failure without opening anything.
 * Refused input is checked from two sides: the return value or the kept setting, and the warning
 * caught by a LogCapture, which must be alive when the call is made.
 */
#include "platform/app/Application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;
using engine::Application;
using engine::Engine;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Binary mode keeps line endings as they are on disk. A file that cannot be opened reads as an
// empty string, so a comparison fails rather than throws.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ApplicationTest : ::testing::Test {
  fs::path root;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep test processes that run side by side out of each other's
    // files.
    root = fs::temp_directory_path() /
           ("shiftbot-app-" + std::to_string(getpid()) + "-" + info->name());
    // Process ids are reused, so a run that was cut short may have left a directory of this name.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
};

TEST_F(ApplicationTest, QualityPresetsHaveNamesAndOnlyKnownLevelsApply) {
  Engine eng;
  auto& app = eng.service<Application>();
  const auto names = app.qualityNames();
  // The loop below indexes names[0] to names[3], so fewer than four must stop the test here.
  ASSERT_GE(names.size(), 4u);
  for (const auto& n : names) EXPECT_FALSE(n.empty());

  for (int level = 0; level < 4; ++level) {
    // The flag alternates between levels, so a value left over from the previous change would be
    // noticed.
    ASSERT_TRUE(app.setQualityLevel(level, level % 2 == 0));
    EXPECT_EQ(app.qualityLevel(), level);
    EXPECT_EQ(app.quality().name, names[level]);
    EXPECT_EQ(app.lastQualityChangeWasExpensive(), level % 2 == 0);
  }
  LogCapture log;
  // One below the range, the first index past the end, and one far outside. Each leaves level 3
  // from the loop above in place and logs one line, which makes the count 3.
  for (int bad : {-1, static_cast<int>(names.size()), 99}) {
    EXPECT_FALSE(app.setQualityLevel(bad));
    EXPECT_EQ(app.qualityLevel(), 3);
  }
  EXPECT_EQ(log.count("quality level"), 3);
}

TEST_F(ApplicationTest, FramePacingAndSleepSettingsKeepWhatWasAsked) {
  Engine eng;
  auto& app = eng.service<Application>();
  app.setTargetFrameRate(60);
  app.setVSyncCount(0);
  app.setSleepTimeout(Application::kNeverSleep);
  EXPECT_EQ(app.targetFrameRate(), 60);
  EXPECT_EQ(app.vSyncCount(), 0);
  EXPECT_FALSE(app.screenMaySleep());
  LogCapture log;
  // An unsupported count is refused with a warning and the earlier 0 stays; it is not clamped to
  // the nearest allowed value.
  app.setVSyncCount(9);
  EXPECT_EQ(app.vSyncCount(), 0);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "vertical sync"));
}

TEST_F(ApplicationTest, SystemMemoryComesFromMeminfoOrTheOverride) {
  // The result is the kB figure divided by 1024 and rounded down: 3584000 gives 3500 and 1023
  // gives 0. -1 means that no usable MemTotal line was found, so a missing line, a value that is
  // not a number and a unit other than kB differ from a true 0.
  struct Case {
    const char* text;
    int mb;
  } cases[] = {
      {"MemTotal:        3584000 kB\nMemFree:  100 kB\n", 3500},
      {"MemFree:  100 kB\nMemTotal: 1537024 kB\n", 1501},
      {"MemTotal: 1023 kB\n", 0},
      {"MemFree: 100 kB\n", -1},
      {"MemTotal: lots\n", -1},
      {"MemTotal: 100 MB\n", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Application::parseMemTotalMB(c.text), c.mb) << c.text;

  Engine eng;
  auto& app = eng.service<Application>();
  const fs::path file = root / "meminfo";
  // The temporary stream closes at the end of the statement, so the text is on file before the
  // service reads it.
  std::ofstream(file) << "MemTotal:        2560000 kB\n";
  app.setMemInfoPath(file);
  EXPECT_EQ(app.systemMemoryMB(), 2500);
  // An override wins over the file, and std::nullopt hands control back to it.
  app.overrideSystemMemoryMB(1500);
  EXPECT_EQ(app.systemMemoryMB(), 1500);
  app.overrideSystemMemoryMB(std::nullopt);
  EXPECT_EQ(app.systemMemoryMB(), 2500);

  LogCapture log;
  // An unreadable file reports 0 to callers, not the parser's -1, and a value read earlier from
  // another path is not kept.
  app.setMemInfoPath(root / "missing");
  EXPECT_EQ(app.systemMemoryMB(), 0);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "system memory unknown"));
}

TEST_F(ApplicationTest, OpensOnlyHttpAndHttpsAsOneArgument) {
  Engine eng;
  auto& app = eng.service<Application>();
  std::vector<std::vector<std::string>> launched;
  app.setLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  const char* good[] = {"http://example.com", "https://example.com/privacy?lang=en#top",
                        "HTTPS://EXAMPLE.COM/", "https://example.com:8443/a%20b"};
  for (const char* url : good) {
    SCOPED_TRACE(url);
    launched.clear();
    EXPECT_TRUE(app.openUrl(url));
    ASSERT_EQ(launched.size(), 1u);
    // The link must arrive unchanged as a single argument after the program name, with upper case,
    // query and escapes intact.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", url}));
  }

  // Refused are other schemes, line breaks, spaces, a leading dash, a missing host or scheme, and
  // overlong links. The explicit length 22 (20 characters, the NUL and the x) is needed because a
  // plain literal would end at the NUL and become a valid link.
  const std::string bad[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "https://example.com\nwarning: forged line",
      "https://example.com/ --new-window",
      "-https://example.com",
      "--help",
      "ftp://example.com",
      "http://",
      "https:///path",
      "example.com",
      "",
      std::string("https://example.com/\0x", 22),
      "https://" + std::string(3000, 'a') + ".com",
  };
  launched.clear();
  for (const std::string& url : bad) {
    // A new capture for each link, so a warning from an earlier one cannot satisfy the check.
    LogCapture log;
    EXPECT_FALSE(app.openUrl(url)) << url;
    EXPECT_TRUE(log.contains(LogLevel::Warning, "refused to open link")) << url;
    // The refused text may hold a line break, which must not reach the log as one.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos);
  }
  EXPECT_TRUE(launched.empty());
  EXPECT_EQ(app.openedUrls().size(), std::size(good));
}

TEST_F(ApplicationTest, ProcessesGetTheirArgumentsVerbatimWithoutAShell) {
  // The name is full of shell syntax. If a shell read it, the $(...) part would create `pwned`
  // instead of a file with this literal name.
  const fs::path odd = root / "a b;$(touch pwned)'\"&`x`";
  ASSERT_TRUE(Application::startProcess({"touch", odd.string()}));
  // The child runs on its own after startProcess returns, so wait for its file, up to 200 * 10 ms
  // = 2 s.
  for (int i = 0; i < 200 && !fs::exists(odd); ++i) usleep(10000);
  EXPECT_TRUE(fs::exists(odd));
  EXPECT_FALSE(fs::exists(root / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));

  LogCapture log;
  EXPECT_FALSE(Application::startProcess({"shiftbot-no-such-program-here"}));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "could not start"));
  EXPECT_FALSE(Application::startProcess({}));
}

TEST_F(ApplicationTest, FailedLaunchIsReportedNotClaimed) {
  Engine eng;
  auto& app = eng.service<Application>();
  app.setLauncher([](const std::vector<std::string>&) { return false; });
  LogCapture log;
  EXPECT_FALSE(app.openUrl("https://example.com"));
  // A launcher failure has its own message, distinct from the refusal given to a link that is not
  // allowed.
  EXPECT_TRUE(log.contains(LogLevel::Warning, "could not open link"));
}

TEST_F(ApplicationTest, QuitAsksTheEngineToStopAndReachabilityIsASetting) {
  Engine eng;
  auto& app = eng.service<Application>();
  EXPECT_TRUE(app.reachable());
  app.setInternetReachability(engine::NetworkReachability::NotReachable);
  EXPECT_FALSE(app.reachable());
  EXPECT_FALSE(eng.quitRequested);
  // Quitting only raises a flag on the engine; control returns here and the process goes on.
  app.quit();
  EXPECT_TRUE(eng.quitRequested);
}

TEST_F(ApplicationTest, DeviceIdIsKeptPerDataDirectory) {
  std::string first, again, other;
  // Captures across both engines, so the check below covers creating the id as well as reading it
  // back.
  LogCapture log;
  {
    // This engine is gone before the next one starts, so an equal id can only have come from the
    // directory.
    Engine eng;
    auto& app = eng.service<Application>();
    app.setDataDirectory(root / "a");  // made when missing
    first = app.deviceUniqueIdentifier();
    EXPECT_EQ(app.deviceUniqueIdentifier(), first);
  }
  {
    Engine eng;
    auto& app = eng.service<Application>();
    app.setDataDirectory(root / "a");
    again = app.deviceUniqueIdentifier();
    // Changing the directory on a live service must drop the id it already holds.
    app.setDataDirectory(root / "b");
    other = app.deviceUniqueIdentifier();
  }
  EXPECT_TRUE(Application::validDeviceId(first)) << first;
  EXPECT_EQ(again, first);
  EXPECT_NE(other, first);
  EXPECT_EQ(readFile(root / "a" / "device-id"), first + "\n");
  EXPECT_EQ(fs::status(root / "a" / "device-id").permissions() & fs::perms::others_read,
            fs::perms::none);
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.text.find(first), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(other), std::string::npos) << line.text;
  }
  // Nothing but the id file is left behind.
  int entries = 0;
  for (auto& e : fs::directory_iterator(root / "a")) entries += e.path().filename() != "" ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST_F(ApplicationTest, DeviceIdFileThatIsNotAnIdIsReplacedWithAWarning) {
  fs::create_directories(root / "a");
  std::ofstream(root / "a" / "device-id") << "not an id\n";
  Engine eng;
  auto& app = eng.service<Application>();
  app.setDataDirectory(root / "a");
  LogCapture log;
  const std::string id = app.deviceUniqueIdentifier();
  EXPECT_TRUE(Application::validDeviceId(id));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "is not a device id"));
  // The replacement is written back, so the next run finds a valid id.
  EXPECT_EQ(readFile(root / "a" / "device-id"), id + "\n");
}

TEST_F(ApplicationTest, DeviceIdWithoutAUsableFolderLastsForTheRun) {
  // A regular file in the middle of the path makes creating the folder fail whatever rights the
  // test runs with, which permission bits would not ensure.
  std::ofstream(root / "plain-file") << "x";
  Engine eng;
  auto& app = eng.service<Application>();
  LogCapture log;
  app.setDataDirectory(root / "plain-file" / "sub");  // cannot be a folder
  const std::string id = app.deviceUniqueIdentifier();
  EXPECT_TRUE(Application::validDeviceId(id));
  EXPECT_EQ(app.deviceUniqueIdentifier(), id);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "this run only"));

  app.setDataDirectory({});
  EXPECT_TRUE(Application::validDeviceId(app.deviceUniqueIdentifier()));
}

}  // namespace
