/*
 * Checks which clip Toolkit_SoundManager plays on which AudioSource, with what volume and looping,
 * and how its static instance follows the managers that come and go. A SoundRig wires a manager to
 * four child sources, one frame runs the start-up, and the tests then call the play methods. What
 * happened is read from the engine's AudioSystem, which keeps a record of started sounds and a
 * list of voices still sounding. The record grows with every start, so a test interested in a
 * single call clears it first.
 */
#include "gameplay/Toolkit_SoundManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

// A sound manager with its four sources as children, wired the way a scene wires it.
struct SoundRig {
  // The rig only borrows pointers; the objects belong to the engine and live on when the rig goes
  // out of scope, which the scene builders further down rely on.
  explicit SoundRig(Engine& eng, std::string name = "SoundManager") {
    root = &eng.createObject(std::move(name));
    // Adding the component already claims the static instance if it is free, while the sources are
    // set up in the first frame. That gap leaves time to fill in the fields below.
    manager = &root->addComponent<Toolkit_SoundManager>();
    bg = &source(eng, "Bg");
    click = &source(eng, "Click");
    fx = &source(eng, "Fx");
    death = &source(eng, "Death");
    manager->SoundManager_BgSoundeSource = bg;
    manager->SoundManager_BtnClickSource = click;
    manager->SoundManager_xfxSource = fx;
    manager->enmeyDeath = death;
    manager->SoundManager_MainMenuClip = AudioClip::create("MainMenu", 60);
    manager->SoundManager_GameplayClip = AudioClip::create("Gameplay", 60);
    manager->SoundManager_BtnSoundClip = AudioClip::create("BtnClick", 0.2f);
    manager->SoundManager_LevelCompleteClip = AudioClip::create("LevelComplete", 3);
    manager->SoundManager_LevelFailClip = AudioClip::create("LevelFail", 3);
    for (const char* n : {"Cry0", "Cry1", "Cry2"})
      manager->SoundManager_EnemyDeathClips.push_back(AudioClip::create(n, 1));
  }
  AudioSource& source(Engine& eng, const char* name) {
    GameObject& g = eng.createObject(name, &root->transform());
    auto& s = g.addComponent<AudioSource>();
    // Keeps a source from starting by itself, so the record holds only what the manager played.
    s.playOnAwake = false;
    return s;
  }
  GameObject* root;
  Toolkit_SoundManager* manager;
  AudioSource* bg;
  AudioSource* click;
  AudioSource* fx;
  AudioSource* death;
};

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { log::setQuiet(true); }
  void TearDown() override { log::setQuiet(false); }
  AudioSystem& audio() { return eng.service<AudioSystem>(); }
  // Voices still sounding on a source (one-shots included).
  int voicesOn(const AudioSource& s) {
    // Counts voices instead of asking isPlaying(), because one source can carry several at once
    // and an overlap would otherwise go unnoticed.
    int n = 0;
    for (const AudioVoice& v : audio().voices())
      if (v.source.get() == &s) ++n;
    return n;
  }
  Engine eng;
};

TEST_F(SoundManagerTest, FirstFrameSetsUpTheSourcesWithoutPlayingAnything) {
  SoundRig rig(eng);
  // Both flags are deliberately set the wrong way, so the checks below prove that start-up turns
  // them off.
  rig.click->playOnAwake = true;
  rig.click->loop = true;
  EXPECT_EQ(Toolkit_SoundManager::instance, rig.manager);
  eng.frame(kFrame);
  EXPECT_EQ(rig.bg->clip, rig.manager->SoundManager_MainMenuClip);
  EXPECT_TRUE(rig.bg->loop);
  EXPECT_EQ(rig.click->clip, rig.manager->SoundManager_BtnSoundClip);
  EXPECT_FALSE(rig.click->playOnAwake);
  EXPECT_FALSE(rig.click->loop);
  EXPECT_TRUE(audio().played().empty());
  // The click source stays silent when it is switched off and on again.
  rig.click->gameObject().setActive(false);
  rig.click->gameObject().setActive(true);
  EXPECT_TRUE(audio().played().empty());
}

// No rig exists when the cases are listed, so the expected source is named by a pointer to a
// member of SoundRig and looked up on the test's own rig later. The calls are lambdas without
// captures, which convert to plain function pointers.
struct PlayCase {
  const char* name;
  void (*call)(Toolkit_SoundManager&);
  AudioSource* SoundRig::*source;
  const char* clip;
  float volume;
  bool loop;
};

class SoundManagerPlayTest : public SoundManagerTest,
                             public ::testing::WithParamInterface<PlayCase> {};

TEST_P(SoundManagerPlayTest, PlaysTheRightClipOnTheRightSource) {
  const PlayCase& c = GetParam();
  SoundRig rig(eng);
  eng.frame(kFrame);
  // Music is already running, as it is in play.
  rig.manager->playGameplaySound(0.3f);
  // Drops the start of the background music from the record, so the call under test must account
  // for the one entry expected.
  audio().recorder().clear();

  c.call(*rig.manager);
  const AudioSource& expected = *(rig.*c.source);
  // Fatal on failure, since the next line reads entry 0.
  ASSERT_EQ(audio().played().size(), 1u);
  const PlayedSound& p = audio().played()[0];
  EXPECT_EQ(p.clipName(), c.clip);
  EXPECT_EQ(p.sourceId, expected.instanceId());
  EXPECT_FLOAT_EQ(p.volume, c.volume);
  EXPECT_EQ(p.loop, c.loop);
  EXPECT_FALSE(p.oneShot);
  EXPECT_TRUE(expected.isPlaying());
  // Whatever it played, the music goes on unless the music itself was replaced.
  EXPECT_TRUE(rig.bg->isPlaying());
  // One voice in each case: the old music for effects and clicks, or its replacement for music
  // calls, but not both on top of each other.
  EXPECT_EQ(voicesOn(*rig.bg), 1);
}

// A volume of 0 is a case of its own: the clip is still started and looped, just not heard.
INSTANTIATE_TEST_SUITE_P(
    Calls, SoundManagerPlayTest,
    ::testing::Values(
        PlayCase{"MainMenuMusic", [](Toolkit_SoundManager& m) { m.playMainMenuSound(1); },
                 &SoundRig::bg, "MainMenu", 1, true},
        PlayCase{"GameplayMusic", [](Toolkit_SoundManager& m) { m.playGameplaySound(0.3f); },
                 &SoundRig::bg, "Gameplay", 0.3f, true},
        PlayCase{"WonSilencesTheMusic", [](Toolkit_SoundManager& m) { m.playGameplaySound(0); },
                 &SoundRig::bg, "Gameplay", 0, true},
        PlayCase{"LevelComplete", [](Toolkit_SoundManager& m) { m.playLevelCompleteSound(1); },
                 &SoundRig::fx, "LevelComplete", 1, false},
        PlayCase{"LevelFail", [](Toolkit_SoundManager& m) { m.playLevelFailSound(0.5f); },
                 &SoundRig::fx, "LevelFail", 0.5f, false},
        PlayCase{"ButtonClick", [](Toolkit_SoundManager& m) { m.PlayBtnSound(); }, &SoundRig::click,
                 "BtnClick", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerTest, GameplayMusicRestartsFromTheBeginningEachTime) {
  SoundRig rig(eng);
  eng.frame(kFrame);
  rig.manager->playGameplaySound(0.3f);
  // Half a second of play moves the cursor away from 0, so a restart can be told from music that
  // simply kept running.
  for (int i = 0; i < 30; ++i) eng.frame(kFrame);
  rig.manager->playGameplaySound(0.3f);
  ASSERT_EQ(audio().recorder().count("Gameplay"), 2);
  // One voice: the second call cut the first and started over.
  ASSERT_EQ(voicesOn(*rig.bg), 1);
  const AudioVoice* voice = nullptr;
  for (const AudioVoice& v : audio().voices())
    if (v.source.get() == rig.bg) voice = &v;
  ASSERT_NE(voice, nullptr);
  // No frame has run since the second call, so a restarted voice carries the current frame number
  // and has not advanced.
  EXPECT_EQ(voice->startFrame, eng.time().frameCount);
  EXPECT_EQ(voice->cursor, 0);
}

TEST_F(SoundManagerTest, WonCallKeepsTheMusicSilentForTheRestOfTheLevel) {
  SoundRig rig(eng);
  eng.frame(kFrame);
  rig.manager->playGameplaySound(0.3f);
  rig.manager->playGameplaySound(0);
  rig.manager->playLevelCompleteSound(1);
  for (int i = 0; i < 10; ++i) eng.frame(kFrame);
  // The music is muted through its source's volume, not stopped. The level-complete sound uses
  // another source and must not raise it again.
  EXPECT_FLOAT_EQ(rig.bg->volume, 0);
  EXPECT_TRUE(rig.bg->isPlaying());
  for (const AudioVoice& v : audio().voices()) {
    if (v.source.get() == rig.bg) {
      EXPECT_FLOAT_EQ(audio().currentVolume(v), 0);
    }
  }
}

TEST_F(SoundManagerTest, DeathCryIsPickedAtRandomFromTheClips) {
  SoundRig rig(eng);
  eng.frame(kFrame);
  std::set<std::string> heard;
  // With even picks, the chance that 60 cries leave out one of the 3 clips is about 3 * (2/3)^60,
  // far below one in a billion.
  for (int i = 0; i < 60; ++i) rig.manager->playDeathClip();
  for (const PlayedSound& p : audio().played()) {
    EXPECT_EQ(p.sourceId, rig.death->instanceId());
    heard.insert(p.clipName());
  }
  EXPECT_EQ(audio().played().size(), 60u);
  EXPECT_EQ(heard, (std::set<std::string>{"Cry0", "Cry1", "Cry2"}));
}

TEST_F(SoundManagerTest, MissingSourcesAndClipsAreSkipped) {
  SoundRig rig(eng);
  eng.frame(kFrame);
  rig.manager->SoundManager_EnemyDeathClips.clear();
  LogCapture capture;
  rig.manager->playDeathClip();
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "no enemy death clips"));

  // The death source stays, because its part was covered above with an empty clip list; here the
  // sources themselves disappear.
  eng.destroy(rig.bg->gameObject());
  eng.destroy(rig.fx->gameObject());
  eng.destroy(rig.click->gameObject());
  eng.frame(kFrame);
  rig.manager->playGameplaySound(0.3f);
  rig.manager->playLevelCompleteSound(1);
  rig.manager->playLevelFailSound(1);
  rig.manager->PlayBtnSound();
  // Set-up is repeated by hand, as it also touches sources that no longer exist.
  rig.manager->InitalizeSounds();
  EXPECT_TRUE(audio().played().empty());
}

TEST_F(SoundManagerTest, ASecondManagerRemovesItsWholeObject) {
  SoundRig first(eng, "First");
  eng.frame(kFrame);
  SoundRig second(eng, "Second");
  // A Ref turns false once its object is destroyed, whereas the raw pointers in the rig cannot
  // tell.
  Ref<GameObject> secondRoot(second.root);
  Ref<AudioSource> secondBg(second.bg);
  // The newcomer must not take over the instance, not even for the time until the next frame
  // removes it.
  EXPECT_EQ(Toolkit_SoundManager::instance, first.manager);
  eng.frame(kFrame);
  EXPECT_FALSE(secondRoot);
  EXPECT_FALSE(secondBg);  // its sources went with it
  EXPECT_EQ(Toolkit_SoundManager::instance, first.manager);
  EXPECT_NE(eng.find("First"), nullptr);
  EXPECT_EQ(first.bg->clip, first.manager->SoundManager_MainMenuClip);
}

TEST_F(SoundManagerTest, AManagerDestroyedWithItsSceneNoLongerCounts) {
  eng.registerScene("Menu", [](Engine& e) { SoundRig rig(e); });
  eng.registerScene("Gameplay", [](Engine& e) { SoundRig rig(e); });
  eng.loadSceneNow(0);
  Toolkit_SoundManager* menuManager = Toolkit_SoundManager::instance;
  ASSERT_NE(menuManager, nullptr);
  eng.loadScene("Gameplay");
  eng.frame(kFrame);
  // One frame more, so that the new scene's manager has also been set up. The old manager must
  // have given up the instance by the time the new one is created; otherwise the new one would
  // count as a second manager and remove itself, as in the test above.
  eng.frame(kFrame);
  ASSERT_NE(Toolkit_SoundManager::instance, nullptr);
  EXPECT_EQ(eng.findObjectsOfType<Toolkit_SoundManager>().size(), 1u);
  EXPECT_EQ(eng.findObjectOfType<Toolkit_SoundManager>(), Toolkit_SoundManager::instance);
  // The new scene's manager works.
  Toolkit_SoundManager::instance->playGameplaySound(0.3f);
  // The record shows that the surviving manager reached its own source, not one destroyed with the
  // menu.
  EXPECT_EQ(audio().recorder().count("Gameplay"), 1);
}

TEST_F(SoundManagerTest, InstanceIsClearedWhenTheManagerGoes) {
  SoundRig rig(eng);
  eng.destroy(*rig.root);
  eng.frame(kFrame);
  EXPECT_EQ(Toolkit_SoundManager::instance, nullptr);
}

}  // namespace
