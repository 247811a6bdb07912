/*
 * Streams float samples into a 16-bit PCM WAV file whose final length is not known at the start.
 * open() writes a header that declares no sound, write() converts and appends samples, and flush()
 * goes back to put the count so far into the header. That happens after about each second of sound
 * and once more on destruction, so a run that breaks off still leaves a header covering what was
 * written up to the last flush. Counts are of single samples, so a stereo frame counts as two.
 */
#include "platform/audio/WavWriter.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

// Samples go out as the machine holds them; the format wants little-endian.
static_assert(std::endian::native == std::endian::little);

// 12 bytes of RIFF header, 24 of format chunk and 8 to open the data chunk; header() must fill
// exactly this many.
constexpr uint32_t kHeaderBytes = 44;
// A WAV file counts its bytes in 32 bits.
constexpr int64_t kMaxSamples = (0xFFFFFFFFll - kHeaderBytes) / 2;

// Low byte first; the pointer is taken by reference, so successive calls lay fields end to end.
void put16(uint8_t*& p, uint16_t v) {
  *p++ = static_cast<uint8_t>(v);
  *p++ = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t*& p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v));
  put16(p, static_cast<uint16_t>(v >> 16));
}

// The RIFF size counts everything after its own first 8 bytes, hence 36 plus the data. For 735
// stereo frames, samples is 1470, data is 2940 and the RIFF size 2976. kMaxSamples keeps both
// sizes within 32 bits.
void header(uint8_t (&h)[kHeaderBytes], int64_t samples, int channels) {
  const uint32_t data = static_cast<uint32_t>(samples * 2);
  uint8_t* p = h;
  std::memcpy(p, "RIFF", 4);
  p += 4;
  put32(p, 36 + data);
  std::memcpy(p, "WAVEfmt ", 8);
  p += 8;
  put32(p, 16);  // format chunk size
  put16(p, 1);   // PCM
  put16(p, static_cast<uint16_t>(channels));
  put32(p, AudioClip::kSampleRate);
  put32(p, static_cast<uint32_t>(AudioClip::kSampleRate * 2 * channels));  // bytes per second
  put16(p, static_cast<uint16_t>(2 * channels));                           // bytes per frame
  put16(p, 16);                                                            // bits per sample
  std::memcpy(p, "data", 4);
  p += 4;
  put32(p, data);
}

}  // namespace

std::unique_ptr<WavWriter> WavWriter::open(const std::string& path, std::string& error,
                                           int channels) {
  channels = channels >= 2 ? 2 : 1;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = std::strerror(errno);
    return nullptr;
  }
  uint8_t h[kHeaderBytes];
  header(h, 0, channels);
  if (std::fwrite(h, 1, sizeof h, f) != sizeof h) {
    error = std::strerror(errno);
    std::fclose(f);
    return nullptr;
  }
  auto w = std::unique_ptr<WavWriter>(new WavWriter(f, channels));
  w->pcm_.reserve(AudioClip::kSampleRate / 4);
  return w;
}

WavWriter::~WavWriter() {
  flush();
  std::fclose(file_);
}

void WavWriter::write(std::span<const float> samples) {
  if (failed_) return;
  // Sound past the size limit is cut off, and later calls then append nothing.
  const int64_t room = kMaxSamples - written_;
  if (static_cast<int64_t>(samples.size()) > room)
    samples = samples.first(static_cast<size_t>(std::max<int64_t>(room, 0)));
  pcm_.resize(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // Scaling by 32767 keeps both ends in range: 1 gives 32767, -1 gives -32767, and 0.5 rounds to
    // 16384.
    pcm_[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
  }
  if (std::fwrite(pcm_.data(), sizeof(int16_t), pcm_.size(), file_) != pcm_.size()) {
    // From here on write() ignores its input, and written_ stays at the last complete block, so
    // the header never counts the failed one.
    failed_ = true;
    log::error(std::string("audio: writing the sound file failed (") + std::strerror(errno) +
               "); the rest is not written");
    return;
  }
  written_ += static_cast<int64_t>(samples.size());
  sinceHeader_ += static_cast<int64_t>(samples.size());
  if (sinceHeader_ >= AudioClip::kSampleRate * channels_) flush();
}

void WavWriter::flush() {
  // Reset even if the seek below fails, so the next try waits for another second of sound.
  sinceHeader_ = 0;
  uint8_t h[kHeaderBytes];
  header(h, written_, channels_);
  const long end = std::ftell(file_);
  if (end < 0 || std::fseek(file_, 0, SEEK_SET) != 0) return;
  std::fwrite(h, 1, sizeof h, file_);
  // Back to the end, or the next write() would overwrite the first samples.
  std::fseek(file_, end, SEEK_SET);
  std::fflush(file_);
}

}  // namespace engine
