#pragma once
// Reads a PNG back for the tests that check pictures the game wrote.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct TestImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom

  static std::optional<TestImage> load(const std::string& path);
  Rgb at(int x, int y) const;
};

}  // namespace testsupport
