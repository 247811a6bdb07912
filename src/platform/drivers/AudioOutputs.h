#pragma once
// Picks where the mix goes: the sound device, a WAV file or nowhere.
#include <string_view>

namespace engine {

class Engine;

// Sets up the sound output from a setting (the SHIFTBOT_AUDIO environment variable):
//   empty     the sound device when `useDevice` (window runs), else nothing (headless);
//   disk:FILE the mix written to the WAV file FILE;
//   none      nothing.
// One information line says what was chosen; without a usable device the game runs silent.
void installAudioOutput(Engine& engine, std::string_view setting, bool useDevice);

}  // namespace engine
