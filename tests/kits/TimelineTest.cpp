/*
 * Checks a timeline from the bottom up: the weight of a single clip over time, then what the
 * player hands to a track's mixer, then pose and activation tracks acting on scene objects. For
 * the middle part a recording track creates a mixer that copies its input into a Seen, which the
 * test reads afterwards. Time moves either by engine frames of 0.1 s after play() or by a direct
 * setTime(). Players are added to hidden objects, so that they can be set up before they are
 * enabled.
 */
#include "kits/Timeline.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

using namespace engine;

namespace {

constexpr float kFrame = 0.1f;

// Notes what the player hands the mixer on each frame.
struct Seen {
  // One inner list per mixed frame with one weight per clip, and bound also grows by one per
  // frame. hadBehaviour is flat instead, so with two clips it gains two entries a frame.
  std::vector<std::vector<float>> weights;
  std::vector<GameObject*> bound;
  std::vector<bool> hadBehaviour;
};

// Empty on purpose: its type alone lets the mixer's dynamic_cast tell that an input carries the
// behaviour its own clip created.
struct MarkBehaviour : ClipBehaviour {};
struct MarkClip : TimelineClip {
  std::unique_ptr<ClipBehaviour> createBehaviour() const override {
    return std::make_unique<MarkBehaviour>();
  }
};
struct RecordingMixer : TrackMixer {
  explicit RecordingMixer(Seen* s) : seen(s) {}
  void processFrame(double, const std::vector<MixerInput>& inputs, GameObject* b) override {
    std::vector<float> w;
    for (const MixerInput& in : inputs) {
      w.push_back(in.weight);
      seen->hadBehaviour.push_back(dynamic_cast<MarkBehaviour*>(in.behaviour) != nullptr);
    }
    seen->weights.push_back(w);
    seen->bound.push_back(b);
  }
  Seen* seen;
};
struct RecordingTrack : TimelineTrack {
  // Not owned. It has to be set before createMixer runs, because the mixer takes its own copy of
  // the pointer.
  Seen* seen = nullptr;
  std::unique_ptr<TrackMixer> createMixer(int) const override {
    return std::make_unique<RecordingMixer>(seen);
  }
};

TEST(TimelineClipTest, WeightRisesOverTheBlendInAndFallsOverTheBlendOut) {
  TimelineClip c;
  c.start = 1;
  c.duration = 4;
  c.blendIn = 1;
  c.blendOut = 2;
  // The clip runs from 1 to 5, rising until 2 and falling from 3. At 4.9 there is 0.1 left of a
  // blend-out of 2, which gives 0.05.
  const struct {
    double t;
    float weight;
  } cases[] = {{0.5, 0}, {1, 0},    {1.5, 0.5f},  {2, 1}, {2.9, 1},
               {3, 1},   {4, 0.5f}, {4.9, 0.05f}, {5, 0}, {7, 0}};
  for (const auto& k : cases) EXPECT_NEAR(c.weightAt(k.t), k.weight, 1e-5) << "t " << k.t;

  // Without blends the clip is whole from its first instant to just before its end.
  TimelineClip hard;
  hard.start = 2;
  hard.duration = 1;
  EXPECT_EQ(hard.weightAt(2), 1);
  EXPECT_EQ(hard.weightAt(2.999), 1);
  EXPECT_EQ(hard.weightAt(3), 0);
  // Blends longer than the clip meet in the middle instead of overshooting.
  TimelineClip squeezed;
  squeezed.duration = 1;
  squeezed.blendIn = squeezed.blendOut = 2;
  // Halfway through, both ramps stand at 0.5 / 2 = 0.25, so the weight may not exceed that,
  // whether the smaller ramp or their product is used.
  EXPECT_LE(squeezed.weightAt(0.5), 0.25f + 1e-6f);
  TimelineClip empty;
  empty.duration = 0;
  // A clip's end lies outside it, so one with no length has no weight even at its own start.
  EXPECT_EQ(empty.weightAt(0), 0);
}

GameObject& hiddenObject(Engine& eng, const char* name) {
  GameObject& g = eng.createObject(name);
  g.setActive(false);
  return g;
}

struct PlayerRig {
  Engine eng;
  Seen seen;
  GameObject& holder = hiddenObject(eng, "Cutscene");
  GameObject& target = eng.createObject("Target");
  TimelinePlayer& player = holder.addComponent<TimelinePlayer>();
  int stops = 0;
  PlayerRig() {
    // Cleared while the holder is still hidden; once it is active, playing on enable would already
    // have begun.
    player.playOnEnable = false;
    holder.setActive(true);
    auto& track = player.addTrack<RecordingTrack>(&target);
    track.seen = &seen;
    // The arguments are start, duration, blend-in and blend-out: this clip covers 0.2 to 0.6, the
    // next 0.5 to 1.0 with a fade-in of 0.2. The timeline therefore ends at 1.0.
    track.addClip<MarkClip>(0.2, 0.4);
    track.addClip<MarkClip>(0.5, 0.5, 0.2, 0);
    player.stopped.addListener([this] { ++stops; });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(kFrame);
  }
};

TEST(TimelinePlayerTest, HandsEachMixerOneInputPerClipInOrderWithItsWeightAndBinding) {
  PlayerRig rig;
  rig.frames(1);
  EXPECT_TRUE(rig.seen.weights.empty()) << "nothing is mixed before play";
  rig.player.play();
  rig.frames(6);  // heads at 0, 0.1 ... 0.6
  // Seven records from six frames, because play() itself applies the head at 0.
  ASSERT_EQ(rig.seen.weights.size(), 7u);
  for (const auto& w : rig.seen.weights) ASSERT_EQ(w.size(), 2u);
  for (GameObject* b : rig.seen.bound) EXPECT_EQ(b, &rig.target);
  for (bool had : rig.seen.hadBehaviour) EXPECT_TRUE(had);
  const float first[] = {0, 0, 1, 1, 1, 1, 0};
  // At 0.5 the second clip has begun but still weighs 0; at 0.6 it is 0.1 into its fade of 0.2,
  // hence one half.
  const float second[] = {0, 0, 0, 0, 0, 0, 0.5f};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(rig.seen.weights[i][0], first[i], 1e-4) << "frame " << i;
    EXPECT_NEAR(rig.seen.weights[i][1], second[i], 1e-4) << "frame " << i;
  }
  EXPECT_TRUE(rig.player.playing());
  EXPECT_EQ(rig.stops, 0);
}

TEST(TimelinePlayerTest, StopsOnceAtItsEndAndSkipOrStopRaiseItOnlyWhilePlaying) {
  {
    PlayerRig rig;
    rig.player.play();
    // Two seconds of frames on a one-second timeline, so the head would overshoot if it were not
    // held at the end.
    rig.frames(20);
    EXPECT_FALSE(rig.player.playing());
    EXPECT_EQ(rig.stops, 1) << "the end is reached once";
    EXPECT_DOUBLE_EQ(rig.player.time(), 1.0);
  }
  {
    PlayerRig rig;
    rig.player.play();
    rig.frames(2);
    // Skipping has to apply a moment just before the end: at exactly 1.0 the last clip would weigh
    // 0 and its final state would be lost.
    rig.player.skip();
    EXPECT_EQ(rig.stops, 1);
    // The last frame applied lies inside the last clip, near its end.
    EXPECT_NEAR(rig.seen.weights.back()[1], 1, 1e-3);
    rig.player.skip();
    rig.player.stop();
    rig.frames(20);
    EXPECT_EQ(rig.stops, 1) << "nothing more once stopped";
  }
  {
    PlayerRig rig;
    rig.player.stop();
    EXPECT_EQ(rig.stops, 0) << "stopping what never played raises nothing";
    rig.player.play();
    rig.holder.setActive(false);  // a hidden cutscene stops playing without finishing
    rig.frames(20);
    EXPECT_EQ(rig.stops, 0);
    EXPECT_FALSE(rig.player.playing());
  }
}

TEST(TimelinePlayerTest, PlaysWhenShownAndACopyDrivesTheCopiesOfItsBoundObjects) {
  Engine eng;
  GameObject& scene = eng.createObject("Scene");
  GameObject& cut = eng.createObject("Cut", &scene.transform());
  cut.setActive(false);
  GameObject& cam = eng.createObject("Cam", &scene.transform());
  auto& player = cut.addComponent<TimelinePlayer>();
  auto& pose = player.addTrack<PoseTrack>(&cam);
  auto& move = pose.addClip<PoseClip>(0, 1);
  // Without smoothing the move is linear, so after five frames, at 0.5 s, the camera is at x = 5
  // and turned by 45 degrees.
  move.smooth = false;
  move.toPosition = {10, 0, 0};
  move.toEuler = {0, 90, 0};

  // Showing the object starts playback, so the track and its clip have to be in place by now.
  cut.setActive(true);
  for (int i = 0; i < 5; ++i) eng.frame(kFrame);
  EXPECT_NEAR(cam.transform().position().x, 5, 1e-3);
  EXPECT_NEAR(cam.transform().forward().x, std::sin(45 * kDeg2Rad), 1e-3);

  GameObject& copy = eng.instantiate(scene, {0, 0, 0}, Quat::identity());
  auto* copiedPlayer = copy.transform().find("Cut")->gameObject().getComponent<TimelinePlayer>();
  GameObject& copiedCam = copy.transform().find("Cam")->gameObject();
  ASSERT_NE(copiedPlayer, nullptr);
  // The binding has to point at the camera inside the copy; if it kept the original one, both
  // players would move the same object.
  EXPECT_EQ(copiedPlayer->binding(0), &copiedCam);
  const float originalX = cam.transform().position().x;
  copiedPlayer->play();
  for (int i = 0; i < 2; ++i) eng.frame(kFrame);
  // The copy has its own head: two frames after its play() it is at x = 2, while the original goes
  // on from 5 to 7.
  EXPECT_NEAR(copiedCam.transform().position().x, 2, 1e-3);
  EXPECT_NEAR(cam.transform().position().x, originalX + 2, 1e-3) << "the original plays on";
}

TEST(TimelinePlayerTest, PoseClipsCrossFadeAndActivationShowsWhileAClipIsUnderTheHead) {
  Engine eng;
  GameObject& holder = hiddenObject(eng, "Cut");
  GameObject& cam = eng.createObject("Cam");
  GameObject& card = eng.createObject("Card");
  auto& player = holder.addComponent<TimelinePlayer>();
  player.playOnEnable = false;
  holder.setActive(true);
  auto& pose = player.addTrack<PoseTrack>(&cam);
  // Two holds that overlap from 1 to 2: the first fades out as the second is already whole.
  auto& a = pose.addClip<PoseClip>(0, 2, 0, 1);
  a.fromPosition = a.toPosition = {0, 0, 0};
  auto& b = pose.addClip<PoseClip>(1, 2);
  b.fromPosition = b.toPosition = {0, 10, 0};
  player.addTrack<ActivationTrack>(&card).addClip(0.5, 1.5);
  // Setting the time applies the tracks at once, with neither play() nor a frame.
  player.setTime(0.25);
  EXPECT_NEAR(cam.transform().position().y, 0, 1e-4);
  EXPECT_FALSE(card.activeSelf());
  player.setTime(1.5);  // a at 0.5, b at 1: two thirds of the way to b
  // The weights are divided by their sum: (0.5 * 0 + 1 * 10) / 1.5 is about 6.67.
  EXPECT_NEAR(cam.transform().position().y, 10 * 1.f / 1.5f, 1e-3);
  EXPECT_TRUE(card.activeSelf());
  // The first hold and the card's clip both ended at 2, so the second hold acts alone and the card
  // is hidden again.
  player.setTime(2.5);
  EXPECT_NEAR(cam.transform().position().y, 10, 1e-4);
  EXPECT_FALSE(card.activeSelf());
}

}  // namespace
