/*
 * Checks where a sound is heard and how loudly: first the gain functions on their own, then the
 * same gains in mixed output, then fades and loops. SpatialMixTest puts a StereoOutput behind a
 * mixing backend, places looping speakers and a listener transform, and looks at what eng.frame()
 * wrote. Stereo samples come left, right, left, right, so a step of 2 through the list stays in
 * one ear. A frame of 1/60 s is 735 samples for each channel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixingAudioBackend.h"
#include "platform/core/Engine.h"

using namespace engine;

namespace {

class StereoOutput final : public AudioOutput {
 public:
  int64_t queuedSamples() const override { return -1; }
  int channels() const override { return channels_; }
  void write(std::span<const float> s) override {
    samples.insert(samples.end(), s.begin(), s.end());
  }
  int channels_ = 2;
  std::vector<float> samples;
};

TEST(SpatialGainsTest, PansByTheSideAndFallsWithDistance) {
  const Vec3 ear{0, 0, 0}, right{1, 0, 0};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Vec3 at;
    float left, right;
  };
  // Equal power: in the middle both ears at 1, hard right 0 and sqrt(2).
  const Case cases[] = {
      {"ahead, near", {0, 0, 3}, 1, 1},
      {"hard right, near", {3, 0, 0}, 0, std::sqrt(2.f)},
      {"hard left, near", {-3, 0, 0}, std::sqrt(2.f), 0},
      {"behind is the middle", {0, 0, -3}, 1, 1},
      {"on the listener", {0, 0, 0}, 1, 1},
      {"past the far distance", {0, 0, 200}, 0, 0},
      {"a broken position", {nan, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    // 4 and 90 are the distances where the sound starts to fall off and where it is silent, so the
    // sources 3 away test the sides alone.
    const StereoGains g = spatialGains(ear, right, c.at, 4, 90);
    EXPECT_NEAR(g.left, c.left, 1e-4f) << c.name;
    EXPECT_NEAR(g.right, c.right, 1e-4f) << c.name;
  }
  // Half right: both heard, the right louder; the same power as in the middle.
  const StereoGains half = spatialGains(ear, right, {2, 0, 2}, 4, 90);
  EXPECT_GT(half.right, half.left);
  EXPECT_GT(half.left, 0.1f);
  // Power is the sum of the squares: 1 + 1 in the middle and 0 + 2 hard to one side, so a sound
  // that crosses over keeps its loudness.
  EXPECT_NEAR(half.left * half.left + half.right * half.right, 2, 1e-3f);
  // The listener turned round hears the sides swapped.
  const StereoGains turned = spatialGains(ear, {-1, 0, 0}, {3, 0, 0}, 4, 90);
  EXPECT_NEAR(turned.left, std::sqrt(2.f), 1e-4f);
  EXPECT_NEAR(turned.right, 0, 1e-4f);
}

TEST(SpatialGainsTest, DistanceGainNeverRisesAndReachesSilenceWithoutAStep) {
  float before = distanceGain(0, 4, 90);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(distanceGain(4, 4, 90), 1);
  // 4/8 for the distance times (90 - 8) / (90 - 4) for the fade towards the far end, about 0.477.
  // By that formula the steepest step in the loop below, from 4 to 4.25, drops about 0.062, just
  // inside its limit of 0.07.
  EXPECT_NEAR(distanceGain(8, 4, 90), 0.5f * 82 / 86, 1e-5f);
  for (float d = 0; d <= 100; d += 0.25f) {
    const float g = distanceGain(d, 4, 90);
    EXPECT_LE(g, before + 1e-6f) << "at " << d;
    EXPECT_LE(before - g, 0.07f) << "a step at " << d;
    before = g;
  }
  EXPECT_EQ(distanceGain(90, 4, 90), 0);
  // Put straight into that formula, infinity would give zero times minus infinity, which is NaN,
  // so it needs an answer of its own.
  EXPECT_EQ(distanceGain(std::numeric_limits<float>::infinity(), 4, 90), 0);
  // Settings the wrong way round do not make a sound louder than its volume.
  EXPECT_LE(distanceGain(10, 50, 5), 1);
}

class SpatialMixTest : public ::testing::Test {
 protected:
  StereoOutput& install(int channels = 2) {
    auto out = std::make_unique<StereoOutput>();
    // Set before the backend takes the output, so that the backend never sees another number of
    // channels.
    out->channels_ = channels;
    StereoOutput& ref = *out;
    eng.service<AudioSystem>().addBackend(std::make_unique<MixingAudioBackend>(std::move(out)));
    return ref;
  }
  AudioSource& speaker(Vec3 at, bool spatial, float value = 0.25f) {
    GameObject& g = eng.createObject("speaker");
    g.transform().setPosition(at);
    AudioSource& s = g.addComponent<AudioSource>();
    s.playOnAwake = false;
    s.loop = true;
    s.spatial = spatial;
    s.clip = AudioClip::fromSamples("hum", std::vector<float>(4410, value));
    return s;
  }
  // The heading is in degrees about the y axis: at 0 the +x side is on the right, at 90 the
  // listener faces it. The transform is returned so that a test can turn the listener between
  // frames.
  Transform& ear(float heading) {
    GameObject& g = eng.createObject("ear");
    g.transform().setRotation(Quat::euler(0, heading, 0));
    eng.service<AudioSystem>().listener = &g.transform();
    return g.transform();
  }
  // Left and right of the last frame's last sample.
  static std::pair<float, float> last(const StereoOutput& o) {
    // Needs a stereo output that has been written to; on an empty list the index would wrap round.
    return {o.samples[o.samples.size() - 2], o.samples.back()};
  }
  Engine eng;
};

TEST_F(SpatialMixTest, APositionedSoundIsHeardFromItsSideAndAPlainOneInTheMiddle) {
  StereoOutput& out = install();
  Transform& listener = ear(0);
  AudioSource& right = speaker({3, 0, 0}, true);
  right.play();
  eng.frame(1.f / 60);
  auto [l, r] = last(out);
  EXPECT_NEAR(l, 0, 1e-4f);
  EXPECT_NEAR(r, 0.25f * std::sqrt(2.f), 1e-4f);
  // Turned to face it, it is in the middle.
  listener.setRotation(Quat::euler(0, 90, 0));
  eng.frame(1.f / 60);
  std::tie(l, r) = last(out);
  EXPECT_NEAR(l, 0.25f, 1e-3f);
  EXPECT_NEAR(r, 0.25f, 1e-3f);
  // Stopped so that the next sound is heard alone and not added to this one.
  right.stop();
  // Not positioned: both ears alike wherever it is.
  speaker({50, 0, 0}, false).play();
  eng.frame(1.f / 60);
  std::tie(l, r) = last(out);
  EXPECT_FLOAT_EQ(l, 0.25f);
  EXPECT_FLOAT_EQ(r, 0.25f);
}

TEST_F(SpatialMixTest, FarSoundsAreQuieterAlsoInMono) {
  StereoOutput& out = install(1);
  ear(0);
  AudioSource& far = speaker({0, 0, 40}, true);
  far.play();
  eng.frame(1.f / 60);
  // The gain is 4/40 * 50/86, about 0.058, which leaves about 0.0145 of 0.25. One channel has no
  // sides, but distance still counts.
  EXPECT_NEAR(out.samples.back(), 0.25f * distanceGain(40, 4, 90), 1e-4f);
  far.gameObject().transform().setPosition({0, 0, 95});
  eng.frame(1.f / 60);
  EXPECT_NEAR(out.samples.back(), 0, 1e-6f);
  // Without a listener nothing is positioned.
  eng.service<AudioSystem>().listener = {};
  eng.frame(1.f / 60);
  EXPECT_FLOAT_EQ(out.samples.back(), 0.25f);
}

TEST_F(SpatialMixTest, MusicFadesWhenTheListenerIsMutedInsteadOfStoppingDead) {
  StereoOutput& out = install();
  AudioSource& music = speaker({}, false, 0.5f);
  music.volume = 0.4f;  // a quiet change takes as long as a loud one
  music.fadeSeconds = 0.5f;
  music.play();
  eng.frame(1.f / 60);
  const size_t mark = out.samples.size();
  eng.setListenerVolume(0);
  // 45 frames are 0.75 s, so the list ends well past the 0.5 s fade.
  for (int i = 0; i < 45; ++i) eng.frame(1.f / 60);
  // From the mute on: no jump between neighbours, falling all the way, silent after 0.5 s.
  float prev = out.samples[mark - 1];
  // mark - 1 is the right ear's last sample before the mute, so the walk goes on from mark + 1 in
  // the same ear. An even fade from 0.2 loses about 0.00001 a sample, far below the limit of
  // 0.001.
  for (size_t i = mark + 1; i < out.samples.size(); i += 2) {
    EXPECT_LE(out.samples[i], prev + 1e-6f);
    EXPECT_LT(prev - out.samples[i], 0.001f) << "a step at " << i;
    prev = out.samples[i];
  }
  EXPECT_GT(out.samples[mark + 2 * 4410], 0.15f) << "a tenth of a second in it still sounds";
  // A fade at a fixed pace of full volume in 0.5 s would take the volume from 0.4 to 0 in 0.2 s
  // and be silent here.
  EXPECT_GT(out.samples[mark + 2 * 17640], 0.02f) << "and still at 0.4 s";
  EXPECT_EQ(out.samples.back(), 0);
  EXPECT_TRUE(music.isPlaying()) << "muted, not stopped: it comes back when unmuted";
  eng.setListenerVolume(1);
  for (int i = 0; i < 45; ++i) eng.frame(1.f / 60);
  EXPECT_FLOAT_EQ(out.samples.back(), 0.2f);
}

TEST_F(SpatialMixTest, FadeOutRampsDownThenStops) {
  StereoOutput& out = install();
  AudioSource& music = speaker({}, false, 0.5f);
  music.play();
  eng.frame(1.f / 60);
  music.fadeOut(0.25f);
  const size_t mark = out.samples.size();
  // Ten frames are two thirds of the 0.25 s, where an even ramp has about 0.167 left of 0.5. The
  // ten after them pass its end.
  for (int i = 0; i < 10; ++i) eng.frame(1.f / 60);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_GT(out.samples.back(), 0.1f);
  EXPECT_LT(out.samples.back(), 0.45f);
  for (int i = 0; i < 10; ++i) eng.frame(1.f / 60);
  EXPECT_FALSE(music.isPlaying());
  for (size_t i = mark + 2; i < out.samples.size(); i += 2)
    ASSERT_LE(out.samples[i], out.samples[i - 2] + 1e-6f) << "rises at " << i;
  EXPECT_EQ(out.samples.back(), 0);
}

// No backend is installed, so the engine's clock alone has to end the fade: 0.5 s is 30 frames,
// looked at after 20 and 40 or so. The clip loops, so it does not run out by itself.
TEST(FadeOutTest, EndsOnTheClockWithNothingMixing) {
  Engine eng;
  AudioSource& s = eng.createObject("music").addComponent<AudioSource>();
  s.playOnAwake = false;
  s.loop = true;
  s.clip = AudioClip::fromSamples("m", std::vector<float>(100, 0.1f));
  s.play();
  eng.frame(1.f / 60);
  s.fadeOut(0.5f);
  for (int i = 0; i < 20; ++i) eng.frame(1.f / 60);
  EXPECT_TRUE(s.isPlaying());
  for (int i = 0; i < 20; ++i) eng.frame(1.f / 60);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(SpatialMixTest, ALoopJoinsItsEndToItsStartSampleForSample) {
  StereoOutput& out = install(1);
  std::vector<float> ramp(1000);
  // Neighbours differ by 0.001, so a sample dropped, repeated or smoothed at a wrap shows up: 0
  // must follow straight after 0.999.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 1000;
  AudioSource& s = speaker({}, false);
  s.clip = AudioClip::fromSamples("ramp", ramp);
  s.play();
  for (int i = 0; i < 6; ++i) eng.frame(1.f / 60);  // 4410 samples: four wraps and more
  ASSERT_GE(out.samples.size(), 4410u);
  for (size_t i = 0; i < 4410; ++i) ASSERT_FLOAT_EQ(out.samples[i], ramp[i % 1000]) << i;
}

}  // namespace
