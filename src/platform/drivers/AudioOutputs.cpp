/*
 * Turns the setting into at most one mixing backend on the AudioSystem, which then owns the output
 * behind it. Each failure is logged and leaves the game without sound rather than stopping it.
 */
#include "platform/drivers/AudioOutputs.h"

#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixingAudioBackend.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/drivers/SdlAudioOutput.h"

namespace engine {

void installAudioOutput(Engine& engine, std::string_view setting, bool useDevice) {
  AudioSystem& audio = engine.service<AudioSystem>();
  if (setting.starts_with("disk:")) {
    const std::string path(setting.substr(5));
    std::string error;
    // A bare "disk:" never reaches open(), so error stays empty and the message below gives no
    // reason.
    auto wav = path.empty() ? nullptr : WavWriter::open(path, error, 2);
    // A file that cannot be written does not fall back to the sound device.
    if (!wav) {
      log::error("audio: cannot write the sound to '" + path + "'" +
                 (error.empty() ? std::string() : ": " + error) + "; the game runs silent");
      return;
    }
    log::info("audio: writing the sound to " + path);
    audio.addBackend(std::make_unique<MixingAudioBackend>(std::move(wav)));
    return;
  }
  if (setting == "none") {
    log::info("audio: off (SHIFTBOT_AUDIO=none)");
    return;
  }
  // An unknown setting only earns a warning, then counts as empty and goes on to the device.
  if (!setting.empty())
    log::warning("audio: SHIFTBOT_AUDIO='" + std::string(setting) +
                 "' is neither disk:FILE nor none; ignored");
  if (!useDevice) return;
  std::string why;
  auto device = SdlAudioOutput::open(why);
  if (!device) {
    log::info("audio: no sound device (" + why + "); the game runs silent");
    return;
  }
  log::info("audio: playing on " + device->description());
  audio.addBackend(std::make_unique<MixingAudioBackend>(std::move(device)));
}

}  // namespace engine
