/*
 * Checks what an Event does when its listener list changes during a call, and what a copied event
 * shares with its source. The parameterized suite invokes one event twice: the first call makes
 * the change from inside listener a, the second shows what the change left behind. The two plain
 * tests cover an event with an argument that gains a listener mid-call, and the separate lists of
 * a copy.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Event;

// What a listener does to its own event while it is being called.
struct ReentryCase {
  const char* name;
  std::function<void(Event<>&)> during;
  // Names heard in the first and in the second invoke; during runs again in the second if listener
  // a is still registered.
  std::vector<std::string> firstCall, secondCall;
};

class EventReentryTest : public testing::TestWithParam<ReentryCase> {};

TEST_P(EventReentryTest, ACallGoesOnWithTheListenersItBeganWith) {
  const ReentryCase& c = GetParam();
  Event<> ev;
  std::vector<std::string> heard;
  ev.addListener([&] {
    // Reads its own capture after the change: freed with the list, this is a use after free.
    const std::string who = "a";
    c.during(ev);
    heard.push_back(who);
  });
  ev.addListener([&] { heard.push_back("b"); });
  ev.invoke();
  EXPECT_EQ(heard, c.firstCall);
  heard.clear();
  ev.invoke();
  EXPECT_EQ(heard, c.secondCall);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EventReentryTest,
    testing::Values(
        ReentryCase{"Nothing", [](Event<>&) {}, {"a", "b"}, {"a", "b"}},
        ReentryCase{"Clears", [](Event<>& e) { e.removeAllListeners(); }, {"a", "b"}, {}},
        ReentryCase{"ReplacedWhole", [](Event<>& e) { e = Event<>{}; }, {"a", "b"}, {}},
        ReentryCase{"AddsOne",
                    [](Event<>& e) {
                      // The count is 2 only before the first addition, so the second invoke adds
                      // nothing. The new listener records nothing, which keeps both lists at a, b.
                      if (e.listenerCount() == 2) e.addListener([] {});
                    },
                    {"a", "b"},
                    {"a", "b"}}),
    [](const testing::TestParamInfo<ReentryCase>& i) { return std::string(i.param.name); });

TEST(EventTest, AListenerAddedDuringACallIsCalledFromTheNextOne) {
  Event<int> ev;
  std::vector<int> heard;
  ev.addListener([&](int v) {
    heard.push_back(v);
    // invoke(1) records 1 and adds the second listener; invoke(2) records 2, then 2 * 10 = 20.
    if (ev.listenerCount() == 1) ev.addListener([&](int w) { heard.push_back(w * 10); });
  });
  ev.invoke(1);
  ev.invoke(2);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 20}));
}

TEST(EventTest, ACopyHasListenersOfItsOwn) {
  Event<> original;
  int calls = 0;
  original.addListener([&] { ++calls; });
  Event<> copy = original;
  // The copy runs the listener it took over and this one: 1 + 1 + 100 = 102.
  copy.addListener([&] { calls += 100; });
  original.invoke();
  EXPECT_EQ(calls, 1);
  copy.invoke();
  EXPECT_EQ(calls, 102);
  copy.removeAllListeners();
  original.invoke();
  EXPECT_EQ(calls, 103);
  EXPECT_EQ(copy.listenerCount(), 0);
}

}  // namespace
