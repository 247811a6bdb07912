/*
 * Encodes a picture into a temporary file and renames it over the target once the stream has
 * closed without error. The encoder passes its output to toFile piece by piece, and writePng then
 * asks the stream whether a write failed. Pictures held bottom row first need flipRows beforehand.
 */
#include "platform/render/PngWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {
namespace {

void toFile(void* context, void* data, int size) {
  auto* f = static_cast<std::FILE*>(context);
  std::fwrite(data, 1, static_cast<size_t>(size), f);
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error) {
  // Widening the width first makes the whole product a size_t; a 4 x 2 picture needs 24 bytes.
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3) {
    error = "no picture to write";
    return false;
  }
  // Beside the target, so the rename stays in one directory; the process id keeps two processes
  // from sharing a file.
  const std::string tmp = path + ".tmp-" + std::to_string(getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const int ok = stbi_write_png_to_func(toFile, f, width, height, 3, rgb.data(), width * 3);
  const bool written = ok && std::ferror(f) == 0;
  // Saved before fclose can overwrite it.
  const int err = errno;
  // Closing flushes the last buffered bytes, so it can fail even after the writes succeeded.
  if (std::fclose(f) != 0 || !written) {
    std::remove(tmp.c_str());
    error = "cannot write " + path + ": " + std::strerror(written ? errno : err ? err : EIO);
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

void flipRows(std::vector<uint8_t>& pixels, int width, int height, int channels) {
  const size_t row = static_cast<size_t>(width) * channels;
  if (pixels.size() < row * height) return;
  // With five rows, 0 swaps with 4 and 1 with 3, and the middle one stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(pixels.begin() + y * row, pixels.begin() + (y + 1) * row,
                     pixels.begin() + (height - 1 - y) * row);
}

}  // namespace engine
