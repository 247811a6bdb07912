// The sound manager and its sources.
#include "content/gameplay/GameplayBuild.h"

#include "content/SceneBuilder.h"
#include "content/Sounds.h"
#include "gameplay/Toolkit_SoundManager.h"
#include "platform/audio/AudioSource.h"

namespace content::gameplay {

using engine::GameObject;
using engine::Ref;

void buildSound(SceneBuilder& b) {
  GameObject& root = b.object("SoundManager");
  auto& sm = root.addComponent<Toolkit_SoundManager>();
  auto source = [&](const char* name, bool loop) {
    auto& s = b.object(name, &root).addComponent<engine::AudioSource>();
    s.loop = loop;
    s.playOnAwake = false;
    return Ref<engine::AudioSource>(s);
  };
  sm.SoundManager_BgSoundeSource = source("Music", true);
  sm.SoundManager_BtnClickSource = source("ButtonClick", false);
  sm.SoundManager_xfxSource = source("Effects", false);
  sm.enmeyDeath = source("EnemyDeath", false);
  // Pause and the end panels mute the listener just before their click or jingle; interface
  // sounds are heard anyway, while the music and the world stay muted.
  for (auto* ui : {sm.SoundManager_BtnClickSource.get(), sm.SoundManager_xfxSource.get()})
    ui->ignoreListenerVolume = true;
  // The music eases out when a panel mutes the world (the win, pause) and back in after.
  if (auto* music = sm.SoundManager_BgSoundeSource.get()) music->fadeSeconds = 1.2f;
  sm.SoundManager_MainMenuClip = sounds::menuMusic();
  sm.SoundManager_GameplayClip = sounds::gameplayMusic();
  sm.SoundManager_BtnSoundClip = sounds::buttonClick();
  sm.SoundManager_LevelCompleteClip = sounds::levelComplete();
  sm.SoundManager_LevelFailClip = sounds::levelFail();
  sm.SoundManager_EnemyDeathClips = {sounds::deathCry(0), sounds::deathCry(1), sounds::deathCry(2)};
  if (auto* click = sm.SoundManager_BtnClickSource.get()) click->clip = sm.SoundManager_BtnSoundClip;
}

}  // namespace content::gameplay
