// The gameplay scene's sound set-up, heard through a mixer: the screens that pause the game mute
// the listener, yet their clicks and jingles come out while the music stays silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "content/SceneList.h"
#include "content/Sounds.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "gameplay/Toolkit_SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixingAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueBackend.h"
#include "progress/ProgressStore.h"
#include "support/GameplayStart.h"

using namespace engine;

namespace {

// Plays the registered gameplay scene into a mixer whose output is kept in memory, opens one
// pausing screen and compares the mixed samples with the clip's own. The fixture installs the
// store and the audio backend before loading the scene. The test then starts play, notes how many
// samples exist when the screen opens, and measures everything later from that point. Each
// parameter supplies the call that opens a screen and the clip expected from it.
constexpr float kFrame = 1.f / 60;

// A file-like output that keeps every sample.
class KeptOutput final : public AudioOutput {
 public:
  int64_t queuedSamples() const override { return -1; }
  void write(std::span<const float> s) override {
    samples.insert(samples.end(), s.begin(), s.end());
  }
  std::vector<float> samples;
};

// The end is cut to the samples there are, and an empty range gives 0. A check for silence
// therefore needs a separate check that enough samples exist.
float peak(const std::vector<float>& s, size_t from, size_t to) {
  float p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

struct PausedScreen {
  const char* name;
  std::function<void(Toolkit_GameplayManager&)> open;
  // A function rather than a clip, so the clip is fetched while the test runs and not when the
  // parameters are set up.
  std::function<std::shared_ptr<AudioClip>()> sound;
};
// GoogleTest finds this by its name and argument type, and prints the screen's name in failures.
void PrintTo(const PausedScreen& c, std::ostream* os) {
  *os << c.name;
}

class GameplaySceneSoundTest : public ::testing::TestWithParam<PausedScreen> {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    testsupport::installLevelOneStore();
    auto kept = std::make_unique<KeptOutput>();
    // The pointer is taken before ownership moves to the backend held by the engine, so it is good
    // only while eng lives.
    out = kept.get();
    eng.service<AudioSystem>().addBackend(std::make_unique<MixingAudioBackend>(std::move(kept)));
    content::registerScenes(eng);
    eng.loadSceneNow(eng.sceneIndex(scenes::kGameplay));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(kFrame);
  }
  Engine eng;
  KeptOutput* out = nullptr;
};

TEST_P(GameplaySceneSoundTest, ThePausedScreensSoundIsHeardAndNothingElse) {
  const PausedScreen& c = GetParam();
  frames(2);
  Toolkit_GameplayManager* gm = Toolkit_GameplayManager::Instance;
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(Toolkit_SoundManager::instance, nullptr);
  gm->ObjectiveOkBtn();
  frames(60);
  AudioSource* music = Toolkit_SoundManager::instance->SoundManager_BgSoundeSource.get();
  ASSERT_TRUE(music && music->isPlaying());
  const size_t opened = out->samples.size();
  // With fewer than 735 samples the subtraction would wrap to a huge start; peak would then return
  // 0 and the assertion would fail.
  ASSERT_GT(peak(out->samples, opened - 735, opened), 0.05f) << "the music is heard in play";

  c.open(*gm);
  // Read before another frame runs, so opening the screen must mute the listener at once.
  EXPECT_EQ(eng.listenerVolume(), 0) << "the screen still mutes the game";
  const std::shared_ptr<AudioClip> clip = c.sound();
  const size_t length = clip->samples.size();
  // Runs for the longer of the clip and the fade, plus 30 frames, which leaves a silent tail to
  // examine.
  frames(static_cast<int>(std::ceil(std::max(clip->length, music->fadeSeconds) / kFrame)) + 30);
  EXPECT_TRUE(music->isPlaying()) << "the music goes on, muted";
  ASSERT_GE(out->samples.size(), opened + length + 735);

  EXPECT_GT(peak(out->samples, opened, opened + length), 0.1f);
  // Under the sound only the music, easing away over its fade rather than stopping dead.
  const size_t faded =
      opened + static_cast<size_t>((music->fadeSeconds + 2 * kFrame) * AudioClip::kSampleRate);
  std::vector<float> under;
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < length; ++i) {
    const float rest = out->samples[opened + i] - clip->samples[i];
    under.push_back(rest);
    // The comparison is exact: once the fade is over, the output must equal the clip sample for
    // sample. Only the first mismatch sets `first`, since wrong++ is 0 just once. A clip that ends
    // before `faded` adds nothing to the count.
    if (opened + i >= faded && rest != 0 && wrong++ == 0) first = i;
  }
  EXPECT_EQ(wrong, 0u) << "the sound alone, at full volume; first difference at sample " << first;
  EXPECT_GT(music->fadeSeconds, 0.5f);
  EXPECT_GT(peak(under, 0, 4410), 0.01f) << "the music fades, it does not stop dead";
  EXPECT_EQ(peak(out->samples, std::max(opened + length, faded), out->samples.size()), 0.f)
      << "after it, the music and the world stay silent";
}

// The last argument names each case after its screen, so the names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Gameplay, GameplaySceneSoundTest,
    ::testing::Values(PausedScreen{"CompletePanel",
                                   [](Toolkit_GameplayManager& gm) { gm.LevelComplete(); },
                                   content::sounds::levelComplete},
                      PausedScreen{"FailPanel", [](Toolkit_GameplayManager& gm) { gm.LevelFail(); },
                                   content::sounds::levelFail},
                      PausedScreen{"PausePanel", [](Toolkit_GameplayManager& gm) { gm.Pause(); },
                                   content::sounds::buttonClick}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
