#pragma once
// The game's sounds, synthesised at first use: nothing downloaded, no audio files in the tree.
#include <memory>

#include "platform/audio/AudioClip.h"

namespace content::sounds {
std::shared_ptr<engine::AudioClip> buttonClick();
std::shared_ptr<engine::AudioClip> shot();
std::shared_ptr<engine::AudioClip> explosion();
std::shared_ptr<engine::AudioClip> coin();
std::shared_ptr<engine::AudioClip> levelComplete();
std::shared_ptr<engine::AudioClip> levelFail();
std::shared_ptr<engine::AudioClip> deathCry(int variant);
std::shared_ptr<engine::AudioClip> engineHum();  // loops
std::shared_ptr<engine::AudioClip> tyreSkid();   // loops
std::shared_ptr<engine::AudioClip> crash();
std::shared_ptr<engine::AudioClip> menuMusic();
std::shared_ptr<engine::AudioClip> gameplayMusic();
}  // namespace content::sounds
