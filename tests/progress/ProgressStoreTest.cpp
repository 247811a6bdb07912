#include "progress/ProgressStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>

#include "platform/core/Log.h"
#include "platform/drivers/SqliteKeyValueBackend.h"
#include "platform/storage/KeyValueBackend.h"
#include "support/Process.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::MemoryKeyValueBackend;
using engine::StoredValue;

namespace {

// A store over a memory backend that the test can still look into and break.
struct MemoryStore {
  MemoryKeyValueBackend* backend = new MemoryKeyValueBackend;
  ProgressStore store{std::unique_ptr<engine::KeyValueBackend>(backend)};
};

TEST(ProgressStoreTest, ReadsGiveTheDefaultUntilWrittenAndKeysAreCaseSensitive) {
  MemoryStore s;
  EXPECT_EQ(s.store.getInt("TotalLevelUnlockedCarMode", 1), 1);
  EXPECT_EQ(s.store.getInt("TotalCoins"), 0);
  EXPECT_EQ(s.store.getFloat("Music"), 0.f);
  EXPECT_FALSE(s.store.hasKey("TotalCoins"));

  s.store.setInt("TotalCoins", 250);
  s.store.setFloat("Music", 0.75f);
  EXPECT_EQ(s.store.getInt("TotalCoins", 9), 250);
  EXPECT_EQ(s.store.getFloat("Music", 9.f), 0.75f);
  EXPECT_TRUE(s.store.hasKey("TotalCoins"));
  EXPECT_FALSE(s.store.hasKey("totalcoins"));
  EXPECT_EQ(s.store.getInt("totalcoins", -1), -1);

  s.store.setInt("TotalCoins", -40);
  EXPECT_EQ(s.store.getInt("TotalCoins"), -40);
  // Written through at once.
  EXPECT_EQ(s.backend->contents().at("TotalCoins"), StoredValue::ofInt(-40));
  EXPECT_EQ(s.backend->contents().at("Music"), StoredValue::ofFloat(0.75f));
  EXPECT_TRUE(s.store.allSaved());
}

TEST(ProgressStoreTest, ReadingWithTheOtherTypeGivesTheDefaultAndKeepsTheValue) {
  MemoryStore s;
  s.store.setInt("Sound", 3);
  EXPECT_EQ(s.store.getFloat("Sound", 0.25f), 0.25f);
  EXPECT_EQ(s.store.getInt("Sound", 0), 3);
  s.store.setFloat("SliderLockedValue0", 1.f);
  EXPECT_EQ(s.store.getInt("SliderLockedValue0", 7), 7);
  EXPECT_EQ(s.store.getFloat("SliderLockedValue0"), 1.f);
  EXPECT_EQ(s.backend->contents().at("Sound"), StoredValue::ofInt(3));

  // A write replaces value and type.
  s.store.setFloat("Sound", 0.5f);
  EXPECT_EQ(s.store.getInt("Sound", -1), -1);
  EXPECT_EQ(s.store.getFloat("Sound"), 0.5f);
  EXPECT_EQ(s.backend->contents().at("Sound"), StoredValue::ofFloat(0.5f));
}

TEST(ProgressStoreTest, StartsFromTheBackendAndListsEntriesSorted) {
  auto backend = std::make_unique<MemoryKeyValueBackend>();
  backend->write("b", StoredValue::ofInt(2));
  backend->write("a", StoredValue::ofFloat(1.5f));
  backend->write("C", StoredValue::ofInt(3));
  ProgressStore store(std::move(backend));
  EXPECT_EQ(store.getInt("b"), 2);
  EXPECT_EQ(store.getFloat("a"), 1.5f);
  const auto entries = store.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "C");
  EXPECT_EQ(entries[1].key, "a");
  EXPECT_EQ(entries[2].key, "b");
  EXPECT_EQ(entries[1].value, StoredValue::ofFloat(1.5f));
}

TEST(ProgressStoreTest, RefusesNonFiniteFloatsAndKeepsTheOldValue) {
  MemoryStore s;
  s.store.setFloat("Music", 0.5f);
  LogCapture capture;
  s.store.setFloat("Music", std::nanf(""));
  s.store.setFloat("Sound", -INFINITY);
  EXPECT_EQ(s.store.getFloat("Music"), 0.5f);
  EXPECT_FALSE(s.store.hasKey("Sound"));
  EXPECT_EQ(s.backend->contents().at("Music"), StoredValue::ofFloat(0.5f));
  EXPECT_EQ(capture.count("\"Music\""), 1);
  EXPECT_EQ(capture.count("\"Sound\""), 1);
}

TEST(ProgressStoreTest, FailedWritesLogOnceKeepValuesAndAreSavedWhenWritingWorksAgain) {
  engine::log::setQuiet(true);
  MemoryStore s;
  s.store.setInt("TotalCoins", 10);
  s.backend->setFailWrites(true);
  LogCapture capture;
  s.store.setInt("TotalCoins", 20);
  s.store.setInt("TOUCH", 1);
  s.store.setFloat("Music", 0.5f);
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(capture.contains(LogLevel::Error, "memory"));
  EXPECT_EQ(s.store.getInt("TotalCoins"), 20);
  EXPECT_EQ(s.store.getInt("TOUCH"), 1);
  EXPECT_EQ(s.store.getFloat("Music"), 0.5f);
  EXPECT_FALSE(s.store.allSaved());
  EXPECT_EQ(s.backend->contents().at("TotalCoins"), StoredValue::ofInt(10));

  s.backend->setFailWrites(false);
  s.store.setInt("Mode", 2);
  EXPECT_TRUE(s.store.allSaved());
  const std::map<std::string, StoredValue, std::less<>> expected = {
      {"Mode", StoredValue::ofInt(2)},
      {"TOUCH", StoredValue::ofInt(1)},
      {"TotalCoins", StoredValue::ofInt(20)},
      {"Music", StoredValue::ofFloat(0.5f)}};
  EXPECT_EQ(s.backend->contents(), expected);
  EXPECT_EQ(capture.count("works again"), 1);
  engine::log::setQuiet(false);
}

TEST(ProgressStoreTest, AnUnreadableBackendLogsOnceAndTheGameGoesOnInMemory) {
  engine::log::setQuiet(true);
  auto backend = std::make_unique<MemoryKeyValueBackend>();
  backend->setFailLoad(true);
  backend->setFailWrites(true);
  LogCapture capture;
  ProgressStore store(std::move(backend));
  store.setInt("TutorialDone", 1);
  store.setInt("TotalCoins", 300);
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
  EXPECT_EQ(store.getInt("TutorialDone"), 1);
  EXPECT_EQ(store.getInt("TotalCoins"), 300);
  EXPECT_FALSE(store.allSaved());
  engine::log::setQuiet(false);
}

TEST(ProgressStoreTest, ABatchSavesEverythingInOneCommitWhenTheOutermostEnds) {
  MemoryStore s;
  s.store.setInt("TotalCoins", 1000);
  const int before = s.backend->commits();
  {
    ProgressStore::Batch outer(s.store);
    EXPECT_EQ(s.store.addInt("TotalCoins", 550), 1550);
    {
      ProgressStore::Batch inner(s.store);
      s.store.setFloat("SliderLockedValue0", 0.5f);
      s.store.addInt("TotalLevelUnlockedCarrerMode", 1, 1);
    }
    s.store.setInt("SelectedLvlCarrerMode1", 1);
    // Reads see the writes at once; the file sees none of them yet.
    EXPECT_EQ(s.store.getInt("TotalCoins"), 1550);
    EXPECT_EQ(s.store.getFloat("SliderLockedValue0"), 0.5f);
    EXPECT_EQ(s.store.getInt("TotalLevelUnlockedCarrerMode", 1), 2);
    EXPECT_EQ(s.backend->commits(), before);
    EXPECT_EQ(s.backend->contents().at("TotalCoins"), StoredValue::ofInt(1000));
    EXPECT_FALSE(s.store.allSaved());
  }
  EXPECT_EQ(s.backend->commits(), before + 1);
  const std::map<std::string, StoredValue, std::less<>> expected = {
      {"SelectedLvlCarrerMode1", StoredValue::ofInt(1)},
      {"SliderLockedValue0", StoredValue::ofFloat(0.5f)},
      {"TotalCoins", StoredValue::ofInt(1550)},
      {"TotalLevelUnlockedCarrerMode", StoredValue::ofInt(2)}};
  EXPECT_EQ(s.backend->contents(), expected);
  EXPECT_TRUE(s.store.allSaved());
}

TEST(ProgressStoreTest, AFailedBatchLogsOnceStaysInMemoryAndIsSavedWholeLater) {
  engine::log::setQuiet(true);
  MemoryStore s;
  s.store.setInt("TotalCoins", 1000);
  s.backend->setFailWrites(true);
  LogCapture capture;
  {
    ProgressStore::Batch batch(s.store);
    s.store.addInt("TotalCoins", 550);
    s.store.setInt("SelectedLvlCarrerMode1", 1);
  }
  s.store.setInt("TOUCH", 3);  // still failing: no second line
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
  EXPECT_NE(capture.lines()[0].text.find("\"SelectedLvlCarrerMode1\""), std::string::npos);
  EXPECT_EQ(s.store.getInt("TotalCoins"), 1550);
  EXPECT_EQ(s.backend->contents().size(), 1u);
  EXPECT_FALSE(s.store.allSaved());

  s.backend->setFailWrites(false);
  const int before = s.backend->commits();
  s.store.setInt("Mode", 1);
  EXPECT_EQ(s.backend->commits(), before + 1);
  EXPECT_EQ(s.backend->contents().size(), 4u);
  EXPECT_EQ(s.backend->contents().at("TotalCoins"), StoredValue::ofInt(1550));
  EXPECT_EQ(s.backend->contents().at("SelectedLvlCarrerMode1"), StoredValue::ofInt(1));
  EXPECT_TRUE(s.store.allSaved());
  EXPECT_EQ(capture.count("works again"), 1);
  engine::log::setQuiet(false);
}

TEST(ProgressStoreTest, AddIntHoldsAtThe32BitLimits) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    bool stored;
    std::int32_t start;  // the stored value, or the read's default
    std::int32_t delta;
    std::int32_t result;
  };
  for (const Case c : {Case{true, 1000, 550, 1550}, Case{true, 2147483600, 550, kMax},
                       Case{true, kMax, 1, kMax}, Case{true, kMax, kMax, kMax},
                       Case{true, -5, -kMax, kMin}, Case{true, kMin, -1, kMin},
                       Case{true, kMin, kMax, -1}, Case{false, 1, 1, 2},
                       Case{false, kMax, 1, kMax}}) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.delta));
    MemoryStore s;
    if (c.stored) s.store.setInt("K", c.start);
    EXPECT_EQ(s.store.addInt("K", c.delta, c.stored ? 0 : c.start), c.result);
    EXPECT_EQ(s.store.getInt("K"), c.result);
    EXPECT_EQ(s.backend->contents().at("K"), StoredValue::ofInt(c.result));
  }
}

TEST(ProgressStoreTest, AReadOnlyBackendIsReadAndSaysOnceThatNothingWillBeSaved) {
  engine::log::setQuiet(true);
  auto* backend = new MemoryKeyValueBackend;
  backend->write("TutorialDone", StoredValue::ofInt(1));
  backend->write("TotalCoins", StoredValue::ofInt(1000));
  backend->setReadOnly("another game is running on X");
  LogCapture capture;
  ProgressStore store{std::unique_ptr<engine::KeyValueBackend>(backend)};
  EXPECT_EQ(store.getInt("TutorialDone"), 1);
  EXPECT_EQ(store.getInt("TotalCoins"), 1000);
  store.addInt("TotalCoins", 550);
  store.setInt("Mode", 2);
  EXPECT_EQ(store.getInt("TotalCoins"), 1550);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
  EXPECT_NE(capture.lines()[0].text.find("another game is running on X"), std::string::npos);
  EXPECT_NE(capture.lines()[0].text.find("cannot be saved"), std::string::npos);
  EXPECT_EQ(backend->contents().at("TotalCoins"), StoredValue::ofInt(1000));
  EXPECT_FALSE(backend->contents().contains("Mode"));
  EXPECT_FALSE(store.allSaved());
  engine::log::setQuiet(false);
}

TEST(ProgressStoreTest, InstallReplacesTheCurrentStore) {
  auto* backend = new MemoryKeyValueBackend;
  ProgressStore& installed =
      ProgressStore::install(std::unique_ptr<engine::KeyValueBackend>(backend));
  EXPECT_EQ(&ProgressStore::current(), &installed);
  ProgressStore::current().setInt("RoboId", 2);
  EXPECT_EQ(backend->contents().at("RoboId"), StoredValue::ofInt(2));

  ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
  EXPECT_FALSE(ProgressStore::current().hasKey("RoboId"));
}

// The store over its real file.
class ProgressStoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::log::setQuiet(true); }
  void TearDown() override { engine::log::setQuiet(false); }
  std::unique_ptr<engine::KeyValueBackend> backend(const fs::path& path) {
    return std::make_unique<engine::SqliteKeyValueBackend>(path);
  }

  testsupport::TempDir temp_;
  fs::path dir_ = temp_.path();
  fs::path path_ = dir_ / "progress.sqlite3";
};

TEST_F(ProgressStoreFileTest, ValuesSurviveANewStoreOnTheSameFile) {
  {
    ProgressStore store(backend(path_));
    store.setInt("TotalCoins", 1200);
    store.setInt("TotalLevelUnlockedCarMode", 4);
    store.setFloat("SliderLockedValue2", 0.5f);
    store.setInt("TotalCoins", 1300);
  }
  LogCapture capture;
  ProgressStore store(backend(path_));
  EXPECT_EQ(store.getInt("TotalCoins"), 1300);
  EXPECT_EQ(store.getInt("TotalLevelUnlockedCarMode", 1), 4);
  EXPECT_EQ(store.getFloat("SliderLockedValue2"), 0.5f);
  EXPECT_EQ(store.entries().size(), 3u);
  EXPECT_TRUE(store.allSaved());
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ProgressStoreFileTest, AStoreWhoseFolderCannotExistLogsOnceAndKeepsValues) {
  std::ofstream(dir_ / "not-a-folder") << "x";
  const fs::path path = dir_ / "not-a-folder" / "progress.sqlite3";
  LogCapture capture;
  ProgressStore store(backend(path));
  for (int i = 0; i < 5; ++i) store.setInt("TOUCH", i);
  store.setFloat("Music", 0.25f);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
  EXPECT_NE(capture.lines()[0].text.find(path.string()), std::string::npos);
  EXPECT_EQ(store.getInt("TOUCH"), 4);
  EXPECT_EQ(store.getFloat("Music"), 0.25f);
}

}  // namespace
