// The mode grid that draws itself from the progress count alone.
#include "frontend/Kavrex_ModeSelection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/anim/Tweens.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueBackend.h"
#include "platform/ui/Button.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

using namespace engine;

namespace {

// Each case gets a new store and a new engine, so nothing carries over from the count before. The
// store is filled before the grid exists, and the grid's lists before the first frame, after which
// its drawing is checked.
TEST(Kavrex_ModeSelection, OpensTheCountedModesAndPulsesTheOthersOffers) {
  struct Case {
    int stored;  // "TotalModesUnlocked"; 0: not stored
    int open;
  };
  // With four modes, a missing count still opens one, 5 is held to 4, and a negative count opens
  // none.
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{5, 4}, Case{-2, 0}}) {
    SCOPED_TRACE(c.stored);
    log::setQuiet(true);
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
    if (c.stored) ProgressStore::current().setInt(progresskeys::kTotalModesUnlocked, c.stored);
    // Adverts do not count here.
    ProgressStore::current().setInt(progresskeys::modeUnlocked(2), 1);
    Engine eng;
    auto& grid = eng.createObject("Grid").addComponent<Kavrex_ModeSelection>();
    for (int i = 0; i < 4; ++i) {
      GameObject& b = eng.createObject("Mode" + std::to_string(i));
      b.addComponent<Button>();
      // Four children are needed because the checks below reach for child 1 and child 3.
      for (int k = 0; k < 4; ++k) eng.createObject("Child" + std::to_string(k), &b.transform());
      grid.Modes.push_back(&b);
      grid.ModesLock.push_back(&eng.createObject("Lock" + std::to_string(i)));
    }
    eng.frame(1.f / 60);
    auto& tweens = eng.service<Tweens>();
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      GameObject& b = *grid.Modes[i];
      // Modes open from the front: a count of 3 opens 0, 1 and 2. With a count of 1, mode 2 must
      // stay locked although its own unlock entry is set.
      const bool open = i < c.open;
      EXPECT_EQ(b.getComponent<Button>()->interactable, open);
      EXPECT_EQ(grid.ModesLock[i]->activeSelf(), !open);
      EXPECT_EQ(b.transform().child(1)->gameObject().activeSelf(), open);
      EXPECT_EQ(tweens.isTweening(b.transform()), open);
      // Child 3 of modes 1 to 3 shows and pulses whatever their state; mode 0's stays hidden.
      EXPECT_EQ(b.transform().child(3)->gameObject().activeSelf(), i > 0);
      EXPECT_EQ(tweens.isTweening(*b.transform().child(3)), i > 0);
    }
    log::setQuiet(false);
  }
}

}  // namespace
