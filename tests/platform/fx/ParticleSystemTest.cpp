/*
 * Drives particle systems through engine frames of a fixed length and checks whether they play,
 * how far their time has run and how many particles are alive. The fixture builds each effect
 * while its object is hidden and then shows it, so that playing on awake starts with the test's
 * settings. Two parameterized suites cover the duration and the particle count frame by frame; the
 * remaining tests cover time scale, restarting, hiding and what a copied effect carries over.
 */
#include "platform/fx/ParticleSystem.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

// An eighth is exact in binary, so sums of steps hit limits such as 0.5 exactly, without rounding
// drift. At 8 particles a second it also means one particle a frame.
constexpr float kStep = 0.125f;

class ParticleSystemTest : public ::testing::Test {
 protected:
  // Configured while hidden, then shown: plays on awake with these settings.
  ParticleSystem& make(float duration, bool loop, bool playOnAwake = true) {
    GameObject& g = eng.createObject("effect");
    // Hidden before the component is added; otherwise it could start playing with its default
    // settings.
    g.setActive(false);
    ParticleSystem& p = g.addComponent<ParticleSystem>();
    p.duration = duration;
    p.loop = loop;
    p.playOnAwake = playOnAwake;
    g.setActive(true);
    return p;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(kStep);
  }
  Engine eng;
};

struct DurationCase {
  const char* name;
  float duration;
  bool loop;
  // Entry i is the state after frame i + 1, and the length of the list sets how many frames are
  // run.
  std::vector<bool> playingAfterEachFrame;
};
void PrintTo(const DurationCase& c, std::ostream* os) {
  *os << c.name;
}

class ParticleDurationTest : public ParticleSystemTest,
                             public ::testing::WithParamInterface<DurationCase> {};

TEST_P(ParticleDurationTest, PlaysForItsDurationUnlessLooping) {
  const DurationCase& c = GetParam();
  ParticleSystem& p = make(c.duration, c.loop);
  // Checked before the first frame: a one-shot effect of zero duration is not playing even then.
  EXPECT_EQ(p.isPlaying(), c.loop || c.duration > 0);
  std::vector<bool> seen;
  for (size_t i = 0; i < c.playingAfterEachFrame.size(); ++i) {
    frames(1);
    seen.push_back(p.isPlaying());
  }
  EXPECT_EQ(seen, c.playingAfterEachFrame);
}

// An effect ends on the frame where its time reaches the duration. Half a second is four steps, so
// it plays after three and has stopped after the fourth; 1.5 s is twelve steps, giving eleven true
// and then false. The looping case runs through three cycles.
INSTANTIATE_TEST_SUITE_P(
    Particle, ParticleDurationTest,
    ::testing::Values(DurationCase{"HalfSecond", 0.5f, false, {true, true, true, false, false}},
                      DurationCase{"Blast1_5s",
                                   1.5f,
                                   false,
                                   {true, true, true, true, true, true, true, true, true, true,
                                    true, false}},
                      DurationCase{"Looping", 0.25f, true, {true, true, true, true, true, true}},
                      DurationCase{"ZeroDuration", 0, false, {false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, DurationRunsOnScaledTime) {
  ParticleSystem& p = make(0.5f, false);
  // At scale 0 ten frames add no time. At scale 2 each frame adds 0.25, so the second one reaches
  // 0.5 and ends the effect.
  eng.setTimeScale(0);
  frames(10);
  EXPECT_TRUE(p.isPlaying());
  EXPECT_FLOAT_EQ(p.time(), 0);
  eng.setTimeScale(2);
  frames(1);
  EXPECT_FLOAT_EQ(p.time(), 0.25f);
  frames(1);
  EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticleSystemTest, PlayWhilePlayingKeepsGoingAndAfterTheEndRestarts) {
  ParticleSystem& p = make(0.5f, false);
  frames(2);
  p.play();
  // Two steps make 0.25, and play() did not set that back to zero. Two more steps reach the end,
  // and only then does play() start over.
  EXPECT_FLOAT_EQ(p.time(), 0.25f);
  frames(2);
  EXPECT_FALSE(p.isPlaying());
  p.play();
  EXPECT_TRUE(p.isPlaying());
  EXPECT_FLOAT_EQ(p.time(), 0);
}

TEST_F(ParticleSystemTest, StopEndsPlayingAndHidingClears) {
  ParticleSystem& p = make(5, true);
  p.rateOverTime = 8;
  frames(4);
  p.stop();
  EXPECT_FALSE(p.isPlaying());
  // Four frames of 0.125 s at 8 a second make four particles.
  EXPECT_EQ(p.particleCount(), 4);  // what is out lives on
  p.gameObject().setActive(false);
  EXPECT_EQ(p.particleCount(), 0);
  p.play();  // hidden: nothing
  EXPECT_FALSE(p.isPlaying());
  p.gameObject().setActive(true);  // shown again: plays on awake from the start
  EXPECT_TRUE(p.isPlaying());
  EXPECT_FLOAT_EQ(p.time(), 0);

  ParticleSystem& manual = make(1, false, false);
  EXPECT_FALSE(manual.isPlaying());
  manual.play();
  EXPECT_TRUE(manual.isPlaying());
}

struct CountCase {
  const char* name;
  bool loop;
  int burst;
  int frames;  // of 0.125 s
  // Number of frames run before stop() is called; -1 never equals the frame index, so the effect
  // is not stopped.
  int stopAfter;
  int expect;
};
void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.name;
}

class ParticleCountTest : public ParticleSystemTest,
                          public ::testing::WithParamInterface<CountCase> {};

// 8 per second for 1 s cycles, each particle lives 0.5 s.
TEST_P(ParticleCountTest, CountsWhatIsAlive) {
  const CountCase& c = GetParam();
  // Not played on awake, because the rate, lifetime and burst are set only afterwards and have to
  // be in place when play() starts the cycle.
  ParticleSystem& p = make(1, c.loop, false);
  p.rateOverTime = 8;
  p.startLifetime = 0.5f;
  p.burstCount = c.burst;
  p.play();
  for (int i = 0; i < c.frames; ++i) {
    if (i == c.stopAfter) p.stop();
    frames(1);
  }
  EXPECT_EQ(p.particleCount(), c.expect);
}

// A particle lives four frames and a cycle lasts eight. After ten frames without looping, the
// particles of frames 7 and 8 remain, so 2. With looping, four recent ones and the second cycle's
// burst of 5 make 9. Stopped after four frames, two more frames leave 2.
INSTANTIATE_TEST_SUITE_P(Particle, ParticleCountTest,
                         ::testing::Values(CountCase{"Rising", false, 0, 2, -1, 2},
                                           CountCase{"Steady", false, 0, 6, -1, 4},
                                           CountCase{"FadingAfterDuration", false, 0, 10, -1, 2},
                                           CountCase{"AllGone", false, 0, 13, -1, 0},
                                           CountCase{"BurstAtStart", false, 5, 2, -1, 7},
                                           CountCase{"BurstDiedOut", false, 5, 5, -1, 4},
                                           CountCase{"LoopBurstEachCycle", true, 5, 10, -1, 9},
                                           CountCase{"StoppedFades", true, 0, 6, 4, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, CountIsCappedAtMaxParticles) {
  ParticleSystem& p = make(5, true);
  // The first frame alone would emit 125, well over the limit of 50.
  p.rateOverTime = 1000;
  p.maxParticles = 50;
  frames(4);
  EXPECT_EQ(p.particleCount(), 50);
}

TEST_F(ParticleSystemTest, ACopyTakesTheSettingsAndPlaysOnItsOwn) {
  ParticleSystem& p = make(0.5f, false, false);
  p.startColor = {1, 0, 0, 1};
  GameObject& copy = eng.instantiate(p.gameObject());
  auto* cp = copy.getComponent<ParticleSystem>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->startColor, (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(cp->duration, 0.5f);
  EXPECT_FALSE(cp->isPlaying());
  cp->play();
  // Playing the copy must not start the original; the two share no play state.
  EXPECT_FALSE(p.isPlaying());
}

}  // namespace

// Pooled blasts are copies of a template: how their particles age (colour, growth, the pull
// down to the floor, chunks) must come with the copy and reach the renderer.
TEST_F(ParticleSystemTest, HowParticlesAgeIsCopiedAndHandedToTheRenderer) {
  ParticleSystem& p = make(1, false, false);
  p.endColor = {0.2f, 0.3f, 0.4f, 1};
  p.colorOverLifetime = true;
  p.sizeOverLifetime = 2.5f;
  p.gravity = 9.5f;
  p.floorY = 0.25f;
  p.chunks = true;
  GameObject& copy = eng.instantiate(p.gameObject());
  // The original and its copy go through the same checks. The numbers differ from field to field,
  // so a mix-up between two of them would show.
  for (const ParticleSystem* s : {&p, copy.getComponent<ParticleSystem>()}) {
    ASSERT_NE(s, nullptr);
    const ParticleEmission e = s->emission();
    EXPECT_TRUE(e.hasEndColor);
    EXPECT_EQ(e.endColor, (Color{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_FLOAT_EQ(e.sizeGrowth, 2.5f);
    EXPECT_FLOAT_EQ(e.gravity, 9.5f);
    EXPECT_FLOAT_EQ(e.floorY, 0.25f);
    EXPECT_TRUE(e.chunks);
  }
}
