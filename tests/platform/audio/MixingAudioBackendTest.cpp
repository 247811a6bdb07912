/*
 * Checks mixed sound sample by sample, and the WAV files it can be written to. The fixture hands a
 * fake output to a mixing backend inside an Engine; a test starts sources and calls eng.frame(),
 * which makes the backend write into the fake's sample list. At 44100 samples a second a frame of
 * 1/60 s is 735 mono samples, so an index such as 735 or 1470 marks the start of a frame. The
 * later tests write real files in a temporary directory and read their bytes back through readWav.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixingAudioBackend.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/drivers/AudioOutputs.h"
#include "support/Process.h"

using namespace engine;

namespace {

// A device that keeps what it is given and reports a queue the test sets.
class FakeOutput final : public AudioOutput {
 public:
  explicit FakeOutput(int64_t queued) : queued_(queued) {}
  int64_t queuedSamples() const override { return queued_; }
  void write(std::span<const float> s) override {
    samples.insert(samples.end(), s.begin(), s.end());
  }
  int64_t queued_;
  std::vector<float> samples;
};

// A flat clip makes a mixed sample equal to the gains times the value, and lets a test count
// samples by value.
std::shared_ptr<AudioClip> constant(const char* name, float value, size_t n) {
  return AudioClip::fromSamples(name, std::vector<float>(n, value));
}

class MixingAudioBackendTest : public ::testing::Test {
 protected:
  // A queued value of -1 stands for an output without a queue, which gets the length of each
  // frame; from zero up, the backend tops the queue up instead. The reference is taken before the
  // move, because the backend owns the output from then on.
  FakeOutput& install(int64_t queued) {
    auto out = std::make_unique<FakeOutput>(queued);
    FakeOutput& ref = *out;
    eng.service<AudioSystem>().addBackend(std::make_unique<MixingAudioBackend>(std::move(out)));
    return ref;
  }
  // playOnAwake is off so that a sound begins where the test calls play(), and sample indexes can
  // be worked out from there.
  AudioSource& source(std::shared_ptr<AudioClip> clip, float volume = 1, bool loop = true) {
    AudioSource& s = eng.createObject("speaker").addComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = std::move(clip);
    s.volume = volume;
    s.loop = loop;
    return s;
  }
  Engine eng;
};

TEST_F(MixingAudioBackendTest, AFileGetsExactlyTheFramesLengthOfSound) {
  FakeOutput& out = install(-1);
  // 1.f / 60 is not exact, so dropping the fraction of a sample in each frame could end short of
  // 44100.
  for (int i = 0; i < 60; ++i) eng.frame(1.f / 60);
  EXPECT_EQ(out.samples.size(), 44100u) << "one second of frames, one second of sound";
  for (int i = 0; i < 3; ++i) eng.frame(0.1f);
  EXPECT_EQ(out.samples.size(), 44100u + 3 * 4410u);
}

TEST_F(MixingAudioBackendTest, ADeviceIsKeptALittleAhead) {
  FakeOutput& out = install(0);
  eng.frame(1.f / 60);
  EXPECT_EQ(out.samples.size(), static_cast<size_t>(MixingAudioBackend::kDeviceLeadSamples));
  // Full enough: nothing more until it has played some.
  out.queued_ = MixingAudioBackend::kDeviceLeadSamples + 100;
  eng.frame(1.f / 60);
  EXPECT_EQ(out.samples.size(), static_cast<size_t>(MixingAudioBackend::kDeviceLeadSamples));
  // 300 below the lead gets exactly 300 more, though the frame lasts 735 samples: the queue
  // decides the amount, not the frame time.
  out.queued_ = MixingAudioBackend::kDeviceLeadSamples - 300;
  eng.frame(1.f / 60);
  EXPECT_EQ(out.samples.size(), static_cast<size_t>(MixingAudioBackend::kDeviceLeadSamples) + 300);
}

TEST_F(MixingAudioBackendTest, MixesVolumesClipsLoudSumsAndFollowsTheListener) {
  FakeOutput& out = install(-1);
  source(constant("a", 0.5f, 1000), 0.5f).play();  // 0.25
  eng.frame(1.f / 60);
  ASSERT_EQ(out.samples.size(), 735u);
  EXPECT_FLOAT_EQ(out.samples[0], 0.25f);
  EXPECT_FLOAT_EQ(out.samples[734], 0.25f) << "the clip loops";

  source(constant("b", 0.9f, 1000)).play();  // 0.25 + 0.9 is clipped
  eng.frame(1.f / 60);
  // The sum of 1.15 is over full scale and must be held at 1. Index 735 is the first sample of the
  // second frame, where the new source begins.
  EXPECT_FLOAT_EQ(out.samples[735], 1.f);

  eng.setListenerVolume(0);  // the pause mutes everything
  eng.frame(1.f / 60);
  // Two frames came before, so 1470 is the first muted sample. It is already zero, as these
  // sources set no fade.
  for (size_t i = 1470; i < out.samples.size(); ++i) ASSERT_EQ(out.samples[i], 0.f) << i;
}

TEST_F(MixingAudioBackendTest, ASoundIsHeardWholeUnlessStopped) {
  FakeOutput& out = install(-1);
  // Shorter than a frame: it ends within the frame and is still heard to its end.
  source(constant("click", -0.5f, 100), 1, false).play();
  eng.frame(1.f / 60);
  ASSERT_EQ(out.samples.size(), 735u);
  EXPECT_FLOAT_EQ(out.samples[0], -0.5f);
  EXPECT_FLOAT_EQ(out.samples[99], -0.5f);
  EXPECT_FLOAT_EQ(out.samples[100], 0.f);

  // A 0.1 s shot over several frames: every one of its samples comes out, then silence.
  out.samples.clear();
  source(constant("shot", 0.25f, 4410), 1, false).play();
  // 4410 samples are six frames, so eight frames leave two of silence. 0.25 has an exact binary
  // form, which lets the count compare with ==.
  for (int i = 0; i < 8; ++i) eng.frame(1.f / 60);
  const auto heard = std::count(out.samples.begin(), out.samples.end(), 0.25f);
  EXPECT_EQ(heard, 4410);
  EXPECT_FLOAT_EQ(out.samples[4409], 0.25f);
  EXPECT_FLOAT_EQ(out.samples[4410], 0.f);

  // Stopped halfway: cut off there.
  out.samples.clear();
  AudioSource& music = source(constant("music", 0.5f, 44100), 1, false);
  music.play();
  eng.frame(1.f / 60);
  music.stop();
  eng.frame(1.f / 60);
  ASSERT_EQ(out.samples.size(), 1470u);
  EXPECT_FLOAT_EQ(out.samples[734], 0.5f);
  EXPECT_FLOAT_EQ(out.samples[735], 0.f);
}

TEST_F(MixingAudioBackendTest, ADeviceBehindTheClockStillGetsTheWholeSound) {
  // Full: the device takes nothing while the click plays out and ends on the frame clock.
  FakeOutput& out = install(MixingAudioBackend::kDeviceLeadSamples);
  source(constant("click", 0.5f, 1000), 1, false).play();
  AudioSource& cut = source(constant("cut", 0.25f, 44100), 1, false);
  cut.play();
  // Three frames are 2205 samples of time, past the click's 1000, so its voice is gone before the
  // device has taken a single sample. The part not yet heard has to be kept apart from the voices.
  for (int i = 0; i < 3; ++i) eng.frame(1.f / 60);
  cut.stop();  // stopped early: not owed
  ASSERT_TRUE(out.samples.empty());
  ASSERT_TRUE(eng.service<AudioSystem>().voices().empty());
  out.queued_ = 0;
  eng.frame(1.f / 60);
  ASSERT_EQ(out.samples.size(), static_cast<size_t>(MixingAudioBackend::kDeviceLeadSamples));
  // Were the stopped sound still mixed in, these samples would be 0.75 and the count would fall
  // short.
  EXPECT_EQ(std::count(out.samples.begin(), out.samples.end(), 0.5f), 1000);
  EXPECT_FLOAT_EQ(out.samples[999], 0.5f);
  EXPECT_FLOAT_EQ(out.samples[1000], 0.f);
}

TEST_F(MixingAudioBackendTest, BrokenSamplesComeOutSilentNotAsNoise) {
  FakeOutput& out = install(-1);
  // NaN and both infinities must become 0, while a finite value out of range is clamped: 3 gives
  // 1.
  source(AudioClip::fromSamples("bad", {NAN, INFINITY, -INFINITY, 3.f})).play();
  eng.frame(1.f / 60);
  ASSERT_GE(out.samples.size(), 4u);
  EXPECT_EQ(out.samples[0], 0.f);
  EXPECT_EQ(out.samples[1], 0.f);
  EXPECT_EQ(out.samples[2], 0.f);
  EXPECT_EQ(out.samples[3], 1.f);
}

// The 44-byte header and the samples of a 16-bit mono WAV file.
struct Wav {
  std::string riff, wave, fmt, data;
  uint32_t riffSize = 0, rate = 0, dataSize = 0;
  uint16_t format = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};
// Reads one fixed layout, with the data header at byte 36 and the samples from byte 44, and does
// not search for chunks. A missing or shorter file gives a default Wav, with empty names and zero
// sizes.
Wav readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  Wav w;
  if (b.size() < 44) return w;
  // Bytes are joined low first, whatever the host's order. Each is widened before its shift, since
  // a byte of 128 or more shifted by 24 as an int would reach the sign bit.
  auto u32 = [&](size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
  };
  auto u16 = [&](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
  w.riff.assign(b.begin(), b.begin() + 4);
  w.riffSize = u32(4);
  w.wave.assign(b.begin() + 8, b.begin() + 12);
  w.fmt.assign(b.begin() + 12, b.begin() + 16);
  w.format = u16(20);
  w.channels = u16(22);
  w.rate = u32(24);
  w.bits = u16(34);
  w.data.assign(b.begin() + 36, b.begin() + 40);
  w.dataSize = u32(40);
  // Goes to the end of the file, not to dataSize, so that the two can be checked against each
  // other. The i + 1 bound leaves out an odd last byte.
  for (size_t i = 44; i + 1 < b.size(); i += 2) w.samples.push_back(static_cast<int16_t>(u16(i)));
  return w;
}

TEST(WavWriterTest, WritesAPlayableFileWhoseLengthsAreKeptUpToDate) {
  testsupport::TempDir dir;
  const std::string path = dir.file("mix.wav");
  std::string error;
  auto wav = WavWriter::open(path, error);
  ASSERT_TRUE(wav) << error;
  const std::vector<float> some = {0, 0.5f, -1, 2, -2};
  wav->write(some);
  // Over a second of sound: the header is rewritten on the way, so a file cut short by a crash
  // still says how long it is.
  wav->write(std::vector<float>(AudioClip::kSampleRate, 0.25f));
  // The writer is still open here, so the size must already have reached the file: (5 + 44100) * 2
  // = 88210 bytes.
  Wav midway = readWav(path);
  EXPECT_EQ(midway.dataSize, (5u + AudioClip::kSampleRate) * 2);
  wav->write(some);
  wav.reset();

  const Wav w = readWav(path);
  EXPECT_EQ(w.riff, "RIFF");
  EXPECT_EQ(w.wave, "WAVE");
  EXPECT_EQ(w.fmt, "fmt ");
  EXPECT_EQ(w.data, "data");
  EXPECT_EQ(w.format, 1);
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.rate, 44100u);
  ASSERT_EQ(w.samples.size(), 10u + AudioClip::kSampleRate);
  EXPECT_EQ(w.dataSize, w.samples.size() * 2);
  // The RIFF size does not count the file's first 8 bytes: 44 - 8 = 36 of header plus 88220 of
  // data.
  EXPECT_EQ(w.riffSize, 36 + w.dataSize);
  // Full scale is 32767 both ways: 0.5 gives 16383.5, rounded to 16384, and 2 and -2 are clamped.
  // Likewise 0.25 gives 8191.75, rounded to 8192.
  EXPECT_EQ(std::vector<int16_t>(w.samples.begin(), w.samples.begin() + 5),
            (std::vector<int16_t>{0, 16384, -32767, 32767, -32767}));
  EXPECT_EQ(w.samples[5], 8192);
}

TEST(WavWriterTest, AFileThatCannotBeMadeIsReported) {
  testsupport::TempDir dir;
  std::string error;
  EXPECT_FALSE(WavWriter::open(dir.file("no/such/dir/mix.wav"), error));
  EXPECT_FALSE(error.empty());
}

TEST(AudioOutputSetupTest, TheSettingChoosesTheOutput) {
  testsupport::TempDir dir;
  const std::string wavPath = dir.file("out.wav");
  {
    LogCapture log;
    // The engine ends with this block, before the file is read, so that the writer has been
    // closed. The log capture is declared first and so outlives it.
    Engine eng;
    installAudioOutput(eng, "disk:" + wavPath, false);
    EXPECT_TRUE(log.contains(LogLevel::Info, "writing the sound to " + wavPath));
    AudioSource& s = eng.createObject("speaker").addComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = AudioClip::fromSamples("tone", std::vector<float>(44100, 0.5f));
    s.play();
    for (int i = 0; i < 30; ++i) eng.frame(1.f / 60);
  }
  // A game's sound file is stereo, so that where a sound is can be heard in it.
  const Wav w = readWav(wavPath);
  EXPECT_EQ(w.channels, 2);
  // 30 frames are 22050 samples for each ear, stored left and right in turn.
  ASSERT_EQ(w.samples.size(), 2 * 22050u);
  EXPECT_EQ(w.samples[0], 16384);
  EXPECT_EQ(w.samples[1], 16384);

  struct Case {
    std::string setting;
    LogLevel level;
    const char* says;
  };
  const Case cases[] = {
      {"none", LogLevel::Info, "audio: off"},
      {"loud", LogLevel::Warning, "neither disk:FILE nor none"},
      {"disk:", LogLevel::Error, "the game runs silent"},
      {"disk:" + dir.file("missing/out.wav"), LogLevel::Error, "the game runs silent"},
  };
  // A new engine and capture for each setting keep one case's log lines out of the next, which the
  // count of exactly one line needs.
  for (const Case& c : cases) {
    LogCapture log;
    Engine eng;
    installAudioOutput(eng, c.setting, false);
    EXPECT_TRUE(log.contains(c.level, c.says)) << c.setting;
    EXPECT_EQ(log.lines().size(), 1u) << c.setting << ": one line, no more";
  }
}

}  // namespace
