#pragma once
// Pictures to PNG files (stb_image_write): screenshots.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes `width` x `height` RGB pixels, rows top to bottom. The file appears whole or not at
// all (written aside, then renamed). False, with `error` set, when it cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error);

// Turns rows bottom to top (as OpenGL reads them) into top to bottom, in place.
void flipRows(std::vector<uint8_t>& pixels, int width, int height, int channels);

}  // namespace engine
