#pragma once
// The game's sounds, synthesised at first use: nothing downloaded, no audio files in the tree.
#include <memory>

#include "platform/audio/AudioClip.h"

namespace content::sounds {

enum class Gun { Robot, Car, Bike, Dino, Soldier };
enum class Surface { Concrete, Metal, Flesh, Ground };

std::shared_ptr<engine::AudioClip> buttonClick();
std::shared_ptr<engine::AudioClip> gunfire(Gun gun);
std::shared_ptr<engine::AudioClip> impact(Surface surface);
std::shared_ptr<engine::AudioClip> hitMarker();
std::shared_ptr<engine::AudioClip> nothingInRange();
std::shared_ptr<engine::AudioClip> playerHurt();
std::shared_ptr<engine::AudioClip> footstep();
std::shared_ptr<engine::AudioClip> explosion();
std::shared_ptr<engine::AudioClip> buildingCollapse();
std::shared_ptr<engine::AudioClip> coin();
std::shared_ptr<engine::AudioClip> levelComplete();
std::shared_ptr<engine::AudioClip> levelFail();
std::shared_ptr<engine::AudioClip> deathCry(int variant);
std::shared_ptr<engine::AudioClip> engineHum();  // loops
std::shared_ptr<engine::AudioClip> tyreSkid();   // loops
std::shared_ptr<engine::AudioClip> crash();
// Each loops without a seam: a couple of minutes long, quiet where it comes round.
std::shared_ptr<engine::AudioClip> menuMusic();
std::shared_ptr<engine::AudioClip> gameplayMusic();
}  // namespace content::sounds
