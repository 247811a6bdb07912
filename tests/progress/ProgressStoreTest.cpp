#include "progress/ProgressStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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
