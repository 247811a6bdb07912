/*
 * Loads a PNG through stb_image, whose implementation is compiled here, and looks up single
 * pixels.
 */
#include "platform/render/PngTestImage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace testsupport {

std::optional<TestImage> TestImage::load(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // Asking for 3 channels makes the data RGB whatever the file holds; n still receives the file's
  // own count.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!data) return std::nullopt;
  TestImage img;
  img.width = w;
  img.height = h;
  img.rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
  stbi_image_free(data);
  return img;
}

Rgb TestImage::at(int x, int y) const {
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

}  // namespace testsupport
