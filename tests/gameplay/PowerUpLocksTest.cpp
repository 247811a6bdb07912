/*
 * Checks how the power-up locks are kept in ProgressStore and shown as image fill amounts, where 1
 * is fully locked and 0 is open. A LockScene builds its own engine, hands the images to
 * Pellam_PowerUp_Locking_System and runs one frame; the tests then compare fills, visibility and
 * the stored values. The store lives outside the scene, so several sessions are played by letting
 * one LockScene end, calling restart() and building the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/Pellam_PowerUp_Locking_System.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueBackend.h"
#include "platform/ui/Image.h"
#include "progress/ProgressStore.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;
constexpr int kLocks = 3;

std::string slider(int i) {
  return "SliderLockedValue" + std::to_string(i);
}

// One visit of the gameplay scene: the lock display and its images, shown as the scene has them.
struct LockScene {
  explicit LockScene(int locks = kLocks, bool imagesShown = true) {
    GameObject& row = eng.createObject("PowerUps");
    locking = &row.addComponent<Pellam_PowerUp_Locking_System>();
    for (int i = 0; i < locks; ++i) {
      GameObject& g = eng.createObject("Lock" + std::to_string(i), &row.transform());
      g.setActive(imagesShown);
      auto& image = g.addComponent<Image>();
      image.fillMethod = Image::FillMethod::Radial360;
      locking->PowerBtnsLockImage.push_back(&image);
    }
    // The images are attached before this first frame, so the start-up done in it finds the list
    // complete.
    eng.frame(kFrame);
  }
  // Dereferences without a check, as do fills() and shown(), so none of them may be used on a lock
  // whose image was destroyed.
  Image& image(int i) { return *locking->PowerBtnsLockImage[i].get(); }
  std::vector<float> fills() {
    std::vector<float> out;
    for (auto& ref : locking->PowerBtnsLockImage) out.push_back(ref->fillAmount());
    return out;
  }
  std::vector<bool> shown() {
    std::vector<bool> out;
    for (auto& ref : locking->PowerBtnsLockImage) out.push_back(ref->gameObject().activeSelf());
    return out;
  }
  Engine eng;
  Pellam_PowerUp_Locking_System* locking;
};

// The default of -1 marks a missing key, since a stored lock value stays between 0 and 1.
std::vector<float> stored(int locks = kLocks) {
  std::vector<float> out;
  for (int i = 0; i < locks; ++i) out.push_back(ProgressStore::current().getFloat(slider(i), -1));
  return out;
}

class PowerUpLocksTest : public ::testing::Test {
 protected:
  // Replaces the current store before and after each test, so no test sees the saves of another.
  void SetUp() override { ProgressStore::install(nullptr); }
  void TearDown() override { ProgressStore::install(nullptr); }
  // Ends the run: what the store saved is all the next run starts from.
  static void restart() {
    auto backend = std::make_unique<MemoryKeyValueBackend>();
    for (const KeyValueEntry& e : ProgressStore::current().entries())
      backend->write(e.key, e.value);
    // Installed only after the copy is finished, because entries() reads from the store that this
    // call replaces.
    ProgressStore::install(std::move(backend));
  }
  static void finishTutorial() { ProgressStore::current().setInt("TutorialDone", 1); }
};

using Fills = std::vector<float>;
using Shown = std::vector<bool>;

TEST_F(PowerUpLocksTest, FirstStartLocksEverythingAndHidesTheLocks) {
  LockScene scene;
  EXPECT_EQ(stored(), Fills(kLocks, 1.f));
  // This mark is what keeps later starts from locking everything again.
  EXPECT_EQ(ProgressStore::current().getInt("Default"), 1);
  EXPECT_EQ(scene.fills(), Fills(kLocks, 1.f));
  EXPECT_EQ(scene.shown(), Shown(kLocks, false));
}

TEST_F(PowerUpLocksTest, LaterStartsBeforeTheTutorialRestoreFillsAndLeaveVisibilityAlone) {
  { LockScene tutorialRun; }
  // A value that neither locking nor a win of 0.5 produces, so finding it again proves it was read
  // from the store.
  ProgressStore::current().setFloat(slider(1), 0.25f);
  restart();
  {
    LockScene scene(kLocks, /*imagesShown=*/true);
    EXPECT_EQ(scene.fills(), (Fills{1.f, 0.25f, 1.f}));
    EXPECT_EQ(stored(), (Fills{1.f, 0.25f, 1.f}));  // not locked again
    EXPECT_EQ(scene.shown(), Shown(kLocks, true));
  }

  restart();
  // The same start with the images off: together with the block above it shows that visibility is
  // kept in both states, not set to one of them.
  LockScene hidden(kLocks, /*imagesShown=*/false);
  EXPECT_EQ(hidden.shown(), Shown(kLocks, false));
}

TEST_F(PowerUpLocksTest, LocksOpenByHalfPerCompletedLevelAcrossRuns) {
  {
    LockScene tutorialRun;
    EXPECT_EQ(tutorialRun.shown(), Shown(kLocks, false));
    finishTutorial();
  }
  restart();
  {
    LockScene firstLevel(kLocks, /*imagesShown=*/false);
    EXPECT_EQ(firstLevel.shown(), Shown(kLocks, true));
    EXPECT_EQ(firstLevel.fills(), Fills(kLocks, 1.f));
    firstLevel.locking->SetUnlockingValue(0.5f);
    EXPECT_EQ(firstLevel.fills(), Fills(kLocks, 0.5f));  // shows at once
    EXPECT_EQ(stored(), Fills(kLocks, 0.5f));            // and is stored at once
  }
  restart();
  {
    LockScene secondLevel(kLocks, false);
    EXPECT_EQ(secondLevel.shown(), Shown(kLocks, true));
    EXPECT_EQ(secondLevel.fills(), Fills(kLocks, 0.5f));
    // 1 - 0.5 - 0.5 = 0, so the second completed level opens the locks fully.
    secondLevel.locking->SetUnlockingValue(0.5f);
    EXPECT_EQ(secondLevel.fills(), Fills(kLocks, 0.f));
    EXPECT_EQ(stored(), Fills(kLocks, 0.f));
  }
  restart();
  {
    LockScene thirdLevel(kLocks, false);
    EXPECT_EQ(thirdLevel.fills(), Fills(kLocks, 0.f));
    thirdLevel.locking->SetUnlockingValue(0.5f);
    EXPECT_EQ(thirdLevel.fills(), Fills(kLocks, 0.f));
    EXPECT_EQ(stored(), Fills(kLocks, 0.f));  // never below 0
  }
  EXPECT_EQ(ProgressStore::current().getInt("Default"), 1);
}

TEST_F(PowerUpLocksTest, ALockAddedAfterTheFirstRunStartsOpen) {
  { LockScene firstRun(2); }
  finishTutorial();
  restart();
  LockScene scene(3, false);
  EXPECT_EQ(scene.fills(), (Fills{1.f, 1.f, 0.f}));
  // Reading the absent value as 0 did not write it.
  EXPECT_FALSE(ProgressStore::current().hasKey(slider(2)));
  scene.locking->SetUnlockingValue(0.5f);
  // The third value is 0 and not -1, so the call has now stored a key for the new lock as well,
  // held at 0.
  EXPECT_EQ(stored(3), (Fills{0.5f, 0.5f, 0.f}));
}

TEST_F(PowerUpLocksTest, OnlyTutorialDoneOfOneShowsTheLocks) {
  // The flag must equal 1; another nonzero value does not count as done.
  ProgressStore::current().setInt("TutorialDone", 2);
  LockScene scene(kLocks, true);
  EXPECT_EQ(scene.shown(), Shown(kLocks, false));  // hidden by the first run, not shown again
}

TEST_F(PowerUpLocksTest, ALockWhoseImageIsGoneStillOpensInTheStore) {
  finishTutorial();
  LockScene scene;
  scene.eng.destroy(scene.image(1).gameObject());
  scene.eng.frame(kFrame);
  scene.locking->SetUnlockingValue(0.5f);
  EXPECT_EQ(stored(), Fills(kLocks, 0.5f));
  // Only a surviving image is read here, as the reference at index 1 is empty.
  EXPECT_FLOAT_EQ(scene.image(0).fillAmount(), 0.5f);
}

class PowerUpBadValueTest : public PowerUpLocksTest, public ::testing::WithParamInterface<float> {};

TEST_P(PowerUpBadValueTest, IsRefusedAndLosesNothing) {
  log::setQuiet(true);
  finishTutorial();
  LockScene scene;
  // Starting from 0.5 reveals an error in either direction: accepting -0.5 would lead back to 1,
  // accepting infinity would end at 0.
  scene.locking->SetUnlockingValue(0.5f);
  LogCapture capture;
  scene.locking->SetUnlockingValue(GetParam());
  EXPECT_TRUE(capture.contains(LogLevel::Error, "refused unlocking value"));
  EXPECT_EQ(scene.fills(), Fills(kLocks, 0.5f));
  EXPECT_EQ(stored(), Fills(kLocks, 0.5f));
  log::setQuiet(false);
}

// NaN needs its own case because every ordered comparison with it is false, so a check for values
// below 0 alone would let it through.
INSTANTIATE_TEST_SUITE_P(Values, PowerUpBadValueTest,
                         ::testing::Values(-0.5f, std::nanf(""), INFINITY, -INFINITY));

}  // namespace
