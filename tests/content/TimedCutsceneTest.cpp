/*
 * Runs a cutscene object through several showings in one engine, stepping a tenth of a second a
 * frame, so its one-second length is about ten frames. The finish count is never reset, so each
 * row expects the running total.
 */
#include "content/TimedCutscene.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

using namespace engine;

namespace {

constexpr float kFrame = 0.1f;

TEST(TimedCutsceneTest, EachShowingPlaysItsLengthThenHidesAndReportsOnceUnlessHiddenEarly) {
  Engine eng;
  GameObject& g = eng.createObject("Cutscene");
  g.setActive(false);
  auto& cut = g.addComponent<content::TimedCutscene>();
  cut.duration = 1;
  int finished = 0;
  cut.onFinished.addListener([&] { ++finished; });

  const struct {
    const char* name;
    int framesShown;
    bool hideEarly;
    int finishedAfter;
    bool shownAfter;
  } showings[] = {
      {"plays to its end", 12, false, 1, false},
      {"hidden before its end: no report", 5, true, 1, false},
      {"shown again: the whole length again", 9, false, 1, true},
      {"and then it ends", 3, false, 2, false},
  };
  for (const auto& s : showings) {
    SCOPED_TRACE(s.name);
    // The third row leaves the cutscene showing, so the fourth carries on with it: 9 + 3 = 12
    // frames, past the end.
    if (!g.activeSelf()) g.setActive(true);
    for (int i = 0; i < s.framesShown; ++i) eng.frame(kFrame);
    if (s.hideEarly) g.setActive(false);
    // Ten more frames while hidden would bring out a late report from the half second left over.
    for (int i = 0; i < 10 && s.hideEarly; ++i) eng.frame(kFrame);
    EXPECT_EQ(finished, s.finishedAfter);
    EXPECT_EQ(g.activeSelf(), s.shownAfter);
  }

  // Paused (time scale 0) it waits.
  g.setActive(true);
  eng.setTimeScale(0);
  for (int i = 0; i < 30; ++i) eng.frame(kFrame);
  EXPECT_TRUE(g.activeSelf());
  eng.setTimeScale(1);
  for (int i = 0; i < 12; ++i) eng.frame(kFrame);
  EXPECT_FALSE(g.activeSelf());
  EXPECT_EQ(finished, 3);
}

}  // namespace
