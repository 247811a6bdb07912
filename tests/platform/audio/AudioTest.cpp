/*
 * Checks which sounds start, how loud they are, when they end and which samples a mixer receives.
 * AudioSource components start and stop voices in the AudioSystem, whose built-in recorder keeps a
 * record of each start; the tests read that record, the list of live voices and isPlaying(). Other
 * back ends are added to observe events or to pull samples through mix(). Engine frames move clip
 * time along, while direct calls to mix() move the sample cursor without a frame. Many expected
 * values rest on the frame length of 0.125 s.
 */
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

constexpr float kStep = 0.125f;

class AudioTest : public ::testing::Test {
 protected:
  AudioSource& source(std::string name = "speaker") {
    AudioSource& s = eng.createObject(std::move(name)).addComponent<AudioSource>();
    // Switched off so that the records hold only what a test starts itself.
    s.playOnAwake = false;
    return s;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(kStep);
  }
  AudioSystem& audio() { return eng.service<AudioSystem>(); }
  Engine eng;
};

struct VolumeCase {
  const char* name;
  float volume;
  float listener;
  bool mute;
  bool ignoreListener;
  // The volume limited to 1, times the listener volume unless the source ignores it, and 0 when
  // muted. For HalfListener that is 0.8 * 0.5 = 0.4.
  float expect;
};
void PrintTo(const VolumeCase& c, std::ostream* os) {
  *os << c.name;
}

class AudioVolumeTest : public AudioTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(AudioVolumeTest, RecordsTheEffectiveVolumeAtTheStart) {
  const VolumeCase& c = GetParam();
  AudioSource& s = source();
  s.clip = AudioClip::create("Gameplay", 10);
  s.volume = c.volume;
  s.mute = c.mute;
  s.ignoreListenerVolume = c.ignoreListener;
  // Set before play(), because the recorded volume is the one in force at the start.
  eng.setListenerVolume(c.listener);
  s.play();
  ASSERT_EQ(audio().played().size(), 1u);
  const PlayedSound& p = audio().played()[0];
  EXPECT_EQ(p.clipName(), "Gameplay");
  EXPECT_FLOAT_EQ(p.volume, c.expect);
  EXPECT_EQ(p.sourceId, s.instanceId());
  EXPECT_TRUE(s.isPlaying());  // muted or silent, it still plays
  // Changing the listener later does not rewrite what was recorded.
  eng.setListenerVolume(1);
  EXPECT_FLOAT_EQ(audio().played()[0].volume, c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Audio, AudioVolumeTest,
    ::testing::Values(VolumeCase{"Full", 1, 1, false, false, 1},
                      VolumeCase{"MusicAtPointThree", 0.3f, 1, false, false, 0.3f},
                      VolumeCase{"HalfListener", 0.8f, 0.5f, false, false, 0.4f},
                      VolumeCase{"PausedListener", 1, 0, false, false, 0},
                      VolumeCase{"ExemptFromListener", 0.6f, 0, false, true, 0.6f},
                      VolumeCase{"Muted", 1, 1, true, false, 0},
                      VolumeCase{"VolumeClampedToOne", 1.5f, 1, false, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioTest, NonLoopingClipEndsAfterItsLengthInUnscaledTime) {
  AudioSource& s = source();
  s.clip = AudioClip::create("Click", 0.5f);
  eng.setTimeScale(0);  // a paused game still hears its sounds end
  frames(1);
  s.play();
  std::vector<bool> playing;
  for (int i = 0; i < 5; ++i) {
    frames(1);
    playing.push_back(s.isPlaying());
  }
  // Four frames of 0.125 s make up the 0.5 s, so the clip is already over when the fourth returns.
  // The time scale is 0 throughout, so scaled time would leave it playing for good.
  EXPECT_EQ(playing, (std::vector<bool>{true, true, true, false, false}));
  EXPECT_TRUE(audio().voices().empty());
}

TEST_F(AudioTest, PlayRestartsFromTheStartAndEachStartIsRecorded) {
  AudioSource& s = source();
  s.clip = AudioClip::create("Gameplay", 0.5f);
  s.play();
  frames(3);
  s.play();  // restarted: a full 0.5 s from here
  // Six frames, 0.75 s, have passed since the first play(), longer than the clip. It still sounds
  // only because the second call began it again; one more frame completes the new 0.5 s.
  frames(3);
  EXPECT_TRUE(s.isPlaying());
  frames(1);
  EXPECT_FALSE(s.isPlaying());
  const auto& p = audio().played();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].frame, 0);
  EXPECT_EQ(p[1].frame, 3);
  EXPECT_DOUBLE_EQ(p[1].time, 3 * kStep);
  EXPECT_EQ(audio().recorder().count("Gameplay"), 2);
}

TEST_F(AudioTest, LoopingClipPlaysUntilStopped) {
  AudioSource& s = source();
  s.clip = AudioClip::create("Menu", 0.25f);
  s.loop = true;
  s.play();
  // 2.5 s, ten times the length of the clip.
  frames(20);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_TRUE(audio().played()[0].loop);
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(audio().voices().empty());
}

TEST_F(AudioTest, PlayOnAwakePlaysOnEveryActivationAndHidingStops) {
  GameObject& g = eng.createObject("enemy");
  // Deactivated before the component is added, so the clip can be set before the first activation
  // looks for it.
  g.setActive(false);
  AudioSource& s = g.addComponent<AudioSource>();
  s.clip = AudioClip::create("Hit", 5);
  AudioSource& quiet = g.addComponent<AudioSource>();
  quiet.clip = AudioClip::create("Quiet", 5);
  quiet.playOnAwake = false;
  EXPECT_TRUE(audio().played().empty());
  g.setActive(true);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_FALSE(quiet.isPlaying());
  g.setActive(false);
  EXPECT_FALSE(s.isPlaying());
  // Showing the object again starts the clip afresh and adds a second record, rather than resuming
  // the first.
  g.setActive(true);
  EXPECT_EQ(audio().recorder().count("Hit"), 2);
  EXPECT_FALSE(audio().recorder().wasPlayed("Quiet"));
}

TEST_F(AudioTest, OneShotsLayerOverThePlayingClipAndStopCutsThem) {
  AudioSource& s = source();
  s.clip = AudioClip::create("Engine", 5);
  s.volume = 0.5f;
  auto shot = AudioClip::create("Shot", 0.25f);
  s.playOneShot(shot, 0.5f);
  EXPECT_FALSE(s.isPlaying());  // one-shots are not the source's clip
  s.play();
  s.playOneShot(shot);
  // In order of starting: the one-shot at 0.5 * 0.5 = 0.25, the clip, then the one-shot with no
  // scale given, at the source's own 0.5.
  ASSERT_EQ(audio().played().size(), 3u);
  EXPECT_TRUE(audio().played()[0].oneShot);
  EXPECT_FLOAT_EQ(audio().played()[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(audio().played()[2].volume, 0.5f);
  EXPECT_EQ(audio().voices().size(), 3u);
  frames(2);  // the one-shots have run out; the clip plays on
  EXPECT_EQ(audio().voices().size(), 1u);
  EXPECT_TRUE(s.isPlaying());
  s.playOneShot(shot);
  // Stopping ends the one-shots of the source too, not just its clip.
  s.stop();
  EXPECT_TRUE(audio().voices().empty());
}

TEST_F(AudioTest, PlayingWhatCannotPlayIsLoggedAndRecordsNothing) {
  LogCapture log;
  AudioSource& noClip = source("silent");
  noClip.play();
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Audio source on 'silent' has no clip"));
  noClip.playOneShot(nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "playOneShot on 'silent' was given no clip"));
  AudioSource& hidden = source("hidden");
  hidden.clip = AudioClip::create("Voice", 1);
  // The clip is valid here, so the inactive object is the sole reason for refusal. play() and
  // playOneShot() each log it, hence the count of 2.
  hidden.gameObject().setActive(false);
  hidden.play();
  hidden.playOneShot(hidden.clip);
  EXPECT_EQ(log.count("Audio source on 'hidden' can't play"), 2);
  EXPECT_TRUE(audio().played().empty());
  EXPECT_FALSE(hidden.isPlaying());
}

// Sees what the system tells a back end, and pulls four samples each frame like a mixer.
struct ProbeBackend : AudioBackend {
  std::vector<std::string> events;
  std::vector<float> lastMix = std::vector<float>(4);
  int updates = 0;
  void voiceStarted(const AudioVoice& v, float volume) override {
    // std::to_string gives six decimals, so the first four characters turn 0.5 into "0.50".
    events.push_back("start " + v.clip->name + " " + std::to_string(volume).substr(0, 4));
  }
  void voiceStopped(const AudioVoice& v) override { events.push_back("stop " + v.clip->name); }
  void update(AudioSystem& sys, float) override {
    ++updates;
    sys.mix(lastMix);
  }
};

TEST_F(AudioTest, BackEndsHearStartsStopsEndsAndFrames) {
  // The system takes ownership through the unique_ptr; the raw pointer is kept to read the results
  // and stays valid while the back end is registered.
  auto* probe = new ProbeBackend;
  audio().addBackend(std::unique_ptr<AudioBackend>(probe));
  AudioSource& s = source();
  s.clip = AudioClip::create("Complete", 0.25f);
  s.volume = 0.5f;
  s.play();
  // A restart is reported as a stop followed by a start, never as two starts in a row.
  s.play();  // cuts the first
  frames(2);
  AudioSource& gone = source("gone");
  gone.clip = AudioClip::create("Loop", 1);
  gone.loop = true;
  gone.play();
  // Destroying the object must stop its looping voice, which would not end by itself.
  eng.destroy(gone.gameObject());
  frames(1);
  EXPECT_EQ(probe->events,
            (std::vector<std::string>{"start Complete 0.50", "stop Complete", "start Complete 0.50",
                                      "stop Complete", "start Loop 1.00", "stop Loop"}));
  EXPECT_EQ(probe->updates, 3);
  EXPECT_TRUE(audio().voices().empty());
  audio().removeBackend(audio().recorder());  // the recorder stays
  // Two starts of Complete and one of Loop; the attempt to remove the recorder has lost none of
  // them.
  EXPECT_EQ(audio().played().size(), 3u);
}

// Pulls a frame's length of samples each frame, like a mixer writing a file.
struct FrameMixer : AudioBackend {
  std::vector<float> heard;
  std::vector<std::string> events;
  void voiceStopped(const AudioVoice& v) override { events.push_back("stop " + v.clip->name); }
  void update(AudioSystem& sys, float dt) override {
    // Rounded rather than truncated, since 0.1f is not exact and a product just below a whole
    // number would lose a sample.
    std::vector<float> chunk(static_cast<size_t>(std::lround(dt * AudioClip::kSampleRate)));
    sys.mix(chunk);
    heard.insert(heard.end(), chunk.begin(), chunk.end());
    // Logged after mixing, so a stop that follows an "update" came after that frame's samples were
    // pulled.
    events.push_back("update");
  }
};

TEST(AudioBackEndTest, HearsTheFrameInWhichAClipEnds) {
  constexpr float kFrame = 0.1f;  // 4410 samples
  struct Case {
    const char* name;
    size_t samples;
    // Frames needed to cover the clip, rounded up: 11025 / 4410 = 2.5 gives 3.
    int framesSounding;
  };
  const Case cases[] = {
      {"UnderAFrame", 100, 1},
      {"ExactlyTwoFrames", 8820, 2},
      {"TwoAndAHalfFrames", 11025, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    auto* mixer = new FrameMixer;
    e.service<AudioSystem>().addBackend(std::unique_ptr<AudioBackend>(mixer));
    AudioSource& s = e.createObject("speaker").addComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = AudioClip::fromSamples("Jingle", std::vector<float>(c.samples, 0.5f));
    s.play();
    for (int i = 0; i < 5; ++i) e.frame(kFrame);
    // The clip is a constant 0.5 at full volume and silence is 0, so counting 0.5 counts the
    // clip's samples: none lost at the end, none repeated.
    EXPECT_EQ(std::count(mixer->heard.begin(), mixer->heard.end(), 0.5f),
              static_cast<std::ptrdiff_t>(c.samples))
        << "every sample of the clip reaches the mixer";
    // Five frames and one stop make six events. For three sounding frames the list is update,
    // update, update, stop, update, update.
    std::vector<std::string> expected(static_cast<size_t>(c.framesSounding), "update");
    expected.push_back("stop Jingle");
    expected.resize(6, "update");
    EXPECT_EQ(mixer->events, expected) << "stopped after the frame it ends in is mixed";
    EXPECT_TRUE(e.service<AudioSystem>().voices().empty());
  }
}

TEST_F(AudioTest, MixerPullsSamplesAtTheCurrentVolume) {
  AudioSource& s = source();
  s.clip = AudioClip::fromSamples("Tone", {1, 0.5f, -1});
  EXPECT_FLOAT_EQ(s.clip->length, 3.f / AudioClip::kSampleRate);
  s.loop = true;
  s.volume = 0.5f;
  s.play();
  // Filled with 9 so that a sample mix() failed to write would stand out.
  std::vector<float> out(4, 9.f);
  audio().mix(out);
  // Samples 1, 0.5 and -1 at volume 0.5, then the first again, because the fourth output wraps to
  // the start of the loop.
  EXPECT_EQ(out, (std::vector<float>{0.5f, 0.25f, -0.5f, 0.5f}));
  audio().mix(out);  // the cursor moved on and wraps round the loop
  EXPECT_EQ(out, (std::vector<float>{0.25f, -0.5f, 0.5f, 0.25f}));
  eng.setListenerVolume(0);  // pausing mutes what is already playing
  audio().mix(out);
  EXPECT_EQ(out, (std::vector<float>(4, 0.f)));
  eng.setListenerVolume(1);
  // Twelve samples have been pulled from a clip of three by now, so once looping is off it is past
  // its end and adds nothing. What remains is the blip: 0.25 * 0.5 = 0.125 twice, then silence.
  s.loop = false;  // a clip that does not loop falls silent at its end
  s.playOneShot(AudioClip::fromSamples("Blip", {0.25f, 0.25f}));
  audio().mix(out);
  EXPECT_EQ(out, (std::vector<float>{0.125f, 0.125f, 0, 0}));  // 0.25 x the source's 0.5
}

// A looping clip plays at its source's pitch, read between samples, and goes on from where it
// was when the pitch changes; a clip that does not loop ignores it and lasts its length.
TEST_F(AudioTest, ALoopPlaysAtItsPitch) {
  AudioSource& s = source();
  // The value of each sample equals its index, so the output shows the read position directly.
  s.clip = AudioClip::fromSamples("Ramp", {0, 1, 2, 3});
  s.loop = true;
  s.pitch = 2;
  s.play();
  std::vector<float> out(4, 9.f);
  audio().mix(out);
  // Steps of 2 read positions 0, 2, 4 and 6, which wrap to 0, 2, 0, 2 and leave the cursor at the
  // start.
  EXPECT_EQ(out, (std::vector<float>{0, 2, 0, 2}));
  s.pitch = 0.5f;
  audio().mix(out);
  // Half steps fall between samples and are interpolated: 0.5 lies midway between 0 and 1. The
  // cursor ends at 2, where the next mix takes over.
  EXPECT_EQ(out, (std::vector<float>{0, 0.5f, 1, 1.5f}));
  s.pitch = 1;
  audio().mix(out);
  EXPECT_EQ(out, (std::vector<float>{2, 3, 0, 1}));
  s.pitch = std::numeric_limits<float>::quiet_NaN();  // a broken pitch plays at 1
  audio().mix(out);
  EXPECT_EQ(out, (std::vector<float>{2, 3, 0, 1}));
  s.loop = false;
  s.pitch = 2;
  // Starts over from 0; without looping the pitch of 2 is ignored, so all four samples come out in
  // order.
  s.play();
  audio().mix(out);
  EXPECT_EQ(out, (std::vector<float>{0, 1, 2, 3}));
}

TEST_F(AudioTest, LongRunsKeepRecentRecordsAndWholeRunCounts) {
  // Six starts go into room for four, so the two oldest records are dropped. The counts cover the
  // whole run and still say 5 and 1.
  audio().recorder().setCapacity(4);
  AudioSource& s = source();
  auto a = AudioClip::create("A", 0.01f);
  auto b = AudioClip::create("B", 0.01f);
  // One-shots layer instead of cutting one another, so a single source can make all the records.
  for (int i = 0; i < 5; ++i) s.playOneShot(a);
  s.playOneShot(b);
  const RecordingAudioBackend& rec = audio().recorder();
  EXPECT_EQ(rec.count("A"), 5);
  EXPECT_EQ(rec.count("B"), 1);
  EXPECT_EQ(rec.dropped(), 2);
  ASSERT_EQ(rec.records().size(), 4u);
  EXPECT_EQ(rec.records().back().clipName(), "B");
  // Three of the five A records are still held, so the lookup finds one; a name that was not
  // played gives null.
  ASSERT_NE(rec.last("A"), nullptr);
  EXPECT_EQ(rec.last("C"), nullptr);
}

}  // namespace
