#include "platform/drivers/SdlAudioOutput.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "platform/audio/AudioClip.h"

namespace engine {
namespace {

// Some way to make sound: a sound server's socket or a sound card. Without one SDL's drivers
// would only fail, some of them noisily on stderr.
bool soundPresent() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
    for (const char* socket : {"pulse/native", "pipewire-0"})
      if (fs::exists(fs::path(run) / socket, ec)) return true;
  }
  for (const auto& e : fs::directory_iterator("/dev/snd", ec))
    if (e.path().filename().string().starts_with("pcm")) return true;
  return false;
}

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(std::string& why) {
  if (!soundPresent()) {
    why = "no sound card or sound server";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = AudioClip::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = nullptr;  // queued from the main thread
  // No allowed changes: SDL converts to whatever the device takes.
  const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  auto out = std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput());
  out->device_ = dev;
  const char* driver = SDL_GetCurrentAudioDriver();
  out->description_ = std::string("the sound device (") + (driver ? driver : "?") + ", " +
                      std::to_string(AudioClip::kSampleRate) + " Hz)";
  return out;
}

SdlAudioOutput::~SdlAudioOutput() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // The last one out lets SDL free what it holds (its D-Bus connection among them).
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

int64_t SdlAudioOutput::queuedSamples() const {
  return static_cast<int64_t>(SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float)));
}

void SdlAudioOutput::write(std::span<const float> samples) {
  if (samples.empty()) return;
  SDL_QueueAudio(device_, samples.data(), static_cast<uint32_t>(samples.size_bytes()));
  if (!started_) {
    SDL_PauseAudioDevice(device_, 0);
    started_ = true;
  }
}

}  // namespace engine
