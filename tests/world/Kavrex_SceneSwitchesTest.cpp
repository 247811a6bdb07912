/*
 * Exercises three components that act when their object is shown or hidden: one shows the model
 * whose number is stored, one runs lists of calls, and one hides its object after a wait. Each
 * object is switched off before its component is added, so that fields and listeners are in place
 * by the first activation. Time passes only by stepping frames, 60 to the second.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueBackend.h"
#include "progress/ProgressStore.h"
#include "world/Kavrex_EnableAndDisable.h"
#include "world/Kavrex_Enabler.h"
#include "world/Kavrex_ObjectDisabler.h"

using namespace engine;

namespace {

struct SwitchesTest : ::testing::Test {
  Engine eng;
  void SetUp() override {
    log::setQuiet(true);
    // The store is reached through ProgressStore::current() and not through the engine, so a new
    // one for each test keeps a saved RoboId from carrying over.
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
  }
  void TearDown() override { log::setQuiet(false); }
  void run(float s) {
    // Rounds to whole frames, so 0.9 s gives 54 even if the float product lands slightly below
    // that and would be cut to 53.
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) eng.frame(1.f / 60);
  }
};

TEST_F(SwitchesTest, EnablerShowsOnlyTheStoredRobotAlsoAfterBeingShownAgain) {
  struct Case {
    bool stored;
    int roboId;
    int shown;  // -1: none, with an error
  };
  // The first row saves nothing and expects model 0. It has to stay first, because the store is
  // not emptied between rows. 3 and -1 lie just outside the valid indices 0 to 2.
  for (Case c : {Case{false, 0, 0}, Case{true, 2, 2}, Case{true, 3, -1}, Case{true, -1, -1}}) {
    SCOPED_TRACE(c.roboId);
    if (c.stored) ProgressStore::current().setInt("RoboId", c.roboId);
    GameObject& holder = eng.createObject("Robots");
    holder.setActive(false);
    auto& en = holder.addComponent<Kavrex_Enabler>();
    std::vector<GameObject*> models;
    for (int i = 0; i < 3; ++i) {
      models.push_back(&eng.createObject("Model" + std::to_string(i)));
      en.objects.push_back(models.back());
    }
    // A k of -1 matches no index, so only(-1) demands that all three models are hidden.
    auto only = [&](int k) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(models[i]->activeSelf(), i == k) << i;
    };
    LogCapture logs;
    holder.setActive(true);
    eng.frame(1.f / 60);
    only(c.shown);
    EXPECT_EQ(logs.contains(LogLevel::Error, "RoboId"), c.shown < 0);
    // Shows all the models so that the second activation has something to undo; otherwise the
    // state left by the first would pass the check.
    for (GameObject* m : models) m->setActive(true);
    holder.setActive(false);
    holder.setActive(true);
    // No frame has run since the activation, so the choice must be made within setActive itself.
    only(c.shown);
    eng.destroy(holder);
    for (GameObject* m : models) eng.destroy(*m);
    eng.frame(1.f / 60);
  }
}

TEST_F(SwitchesTest, EnableAndDisableRunTheirListsInOrderAndStopAtAFailingCall) {
  GameObject& g = eng.createObject("Door");
  g.setActive(false);
  auto& ed = g.addComponent<Kavrex_EnableAndDisable>();
  std::vector<std::string> calls;
  ed.onEnable.addListener([&] { calls.push_back("open"); });
  ed.onEnable.addListener([&] { calls.push_back("light"); });
  ed.Ondisable.addListener([&] { calls.push_back("close"); });
  // The throw ends this list: "close" has already run, "dark" is not reached, and the error goes
  // to the log instead of out of setActive.
  ed.Ondisable.addListener([&]() { throw std::runtime_error("lamp missing"); });
  ed.Ondisable.addListener([&] { calls.push_back("dark"); });
  LogCapture logs;
  g.setActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"open", "light"}));
  g.setActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"open", "light", "close"}));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "lamp missing"));
  // It goes on working: the next activation runs its list again.
  g.setActive(true);
  // Three calls were recorded before; "open" and "light" make five.
  EXPECT_EQ(calls.size(), 5u);
  eng.destroy(g);  // its last hiding still sees `calls`
  eng.frame(1.f / 60);
}

TEST_F(SwitchesTest, ObjectDisablerHidesItsObjectAfterEachActivationsOwnWait) {
  GameObject& g = eng.createObject("Flash");
  g.setActive(false);
  g.addComponent<Kavrex_ObjectDisabler>().timer = 1;
  g.setActive(true);
  // 0.9 s and 1.1 s bracket the one-second timer.
  run(0.9f);
  EXPECT_TRUE(g.activeSelf());
  run(0.2f);
  EXPECT_FALSE(g.activeSelf());

  // Hidden before its time, it does not hide itself later; shown again, it waits afresh.
  g.setActive(true);
  run(0.5f);
  g.setActive(false);
  run(0.3f);
  // 0.8 s have passed since the first showing. A wait left over from it would hide the object 0.2
  // s from now, well before the check at 0.9 s.
  g.setActive(true);
  run(0.9f);  // 1.7 s after the first showing of this round
  EXPECT_TRUE(g.activeSelf());
  run(0.2f);
  EXPECT_FALSE(g.activeSelf());
}

TEST_F(SwitchesTest, ObjectDisablerWaitsInGameTime) {
  GameObject& g = eng.createObject("Flash");
  g.setActive(false);
  g.addComponent<Kavrex_ObjectDisabler>().timer = 0.5f;
  eng.setTimeScale(0);
  g.setActive(true);
  // Two seconds of frames are four times the timer, but at time scale zero none of it counts as
  // game time.
  run(2);
  EXPECT_TRUE(g.activeSelf());
  eng.setTimeScale(1);
  run(0.6f);
  EXPECT_FALSE(g.activeSelf());
}

}  // namespace
