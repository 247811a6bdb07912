#include "frontend/Kavrex_SubtitleTrack.h"

#include <gtest/gtest.h>

#include "kits/Timeline.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

using namespace engine;

namespace {

GameObject& hidden(Engine& eng) {
  GameObject& g = eng.createObject("Cut");
  g.setActive(false);
  return g;
}

struct SubtitleRig {
  Engine eng;
  GameObject& holder = hidden(eng);
  GameObject& label = eng.createObject("Subtitle");
  Text& text = label.addComponent<Text>();
  TimelinePlayer& player = holder.addComponent<TimelinePlayer>();
  Kavrex_SubtitleTrack& track = player.addTrack<Kavrex_SubtitleTrack>(&label);
  SubtitleRig() {
    player.playOnEnable = false;
    holder.setActive(true);
    text.text = "left over";
    text.color = {1, 0, 0, 1};
    // One blended line, a gap, then two lines that overlap from 4 to 5.
    track.addLine("First line", 1, 2, 0.5, 0.5);
    track.addLine("Second line", 3.5, 1.5, 0, 0);
    track.addLine("Third line", 4, 2, 1, 0);
  }
};

TEST(SubtitleTrackTest, ShowsTheLineUnderTheHeadFadedByItsWeightAndTheLaterOfTwoOverlapping) {
  SubtitleRig rig;
  const struct {
    double t;
    const char* line;
    float alpha;
  } cases[] = {
      {0.5, "", 0},                // before any clip
      {1.0, "First line", 0},      // the clip's first instant: weight 0, the text empty
      {1.25, "First line", 0.5f},  // blending in: the whole line at once, half opaque
      {2.0, "First line", 1},
      {2.75, "First line", 0.5f},  // blending out
      {3.2, "", 0},                // between clips
      {3.75, "Second line", 1},
      {4.5, "Third line", 0.5f},  // both under the head: the later input, at its own weight
      {5.5, "Third line", 1},
      {7.0, "", 0},
  };
  for (const auto& c : cases) {
    rig.player.setTime(c.t);
    const std::string expected = c.alpha > 0 ? c.line : "";
    EXPECT_EQ(rig.text.text, expected) << "t " << c.t;
    EXPECT_NEAR(rig.text.color.a, c.alpha, 1e-4) << "t " << c.t;
    // Whatever colour the text had, it is white while the track plays.
    EXPECT_EQ(rig.text.color.r, 1) << "t " << c.t;
    EXPECT_EQ(rig.text.color.g, 1) << "t " << c.t;
    EXPECT_EQ(rig.text.color.b, 1) << "t " << c.t;
  }
}

TEST(SubtitleTrackTest, EachClipCarriesItsOwnLineAndABindingThatIsNoTextIsLeftAlone) {
  Kavrex_SubtitleClip clip;
  clip.subtitleText = "Hello";
  auto b = clip.createBehaviour();
  auto* sb = dynamic_cast<Kavrex_SubtitleBehaviour*>(b.get());
  ASSERT_NE(sb, nullptr);
  EXPECT_EQ(sb->subtitleText, "Hello");
  clip.subtitleText = "Changed after";
  EXPECT_EQ(sb->subtitleText, "Hello") << "a copy, not a view";

  SubtitleRig rig;
  GameObject& plain = rig.eng.createObject("NoText");
  rig.player.setBinding(0, &plain);
  rig.player.setTime(2);
  EXPECT_EQ(rig.text.text, "left over");
  rig.player.setBinding(0, nullptr);
  rig.player.setTime(2);  // a missing binding does nothing either
  EXPECT_EQ(rig.text.text, "left over");
  EXPECT_EQ(rig.text.color.g, 0);
}

}  // namespace
