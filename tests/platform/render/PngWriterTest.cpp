#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/PngTestImage.h"
#include "platform/render/PngWriter.h"
#include "support/Process.h"

using namespace engine;

namespace {

TEST(PngWriterTest, WritesPixelsThatReadBackTheSame) {
  testsupport::TempDir dir;
  const std::string path = dir.file("shot.png");
  // 3 x 2: every pixel different, so a swapped row or channel shows.
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 6; ++i)
    rgb.insert(rgb.end(), {uint8_t(10 * i), uint8_t(100 + i), uint8_t(250 - i)});
  std::string error;
  ASSERT_TRUE(writePng(path, 3, 2, rgb, error)) << error;
  auto img = testsupport::TestImage::load(path);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 3);
  EXPECT_EQ(img->height, 2);
  EXPECT_EQ(img->rgb, rgb);
  // Only the picture is left in the folder: the file written aside was renamed into place.
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(PngWriterTest, RefusesWhatItCannotWriteAndLeavesNothing) {
  testsupport::TempDir dir;
  std::string error;
  EXPECT_FALSE(writePng(dir.file("missing/shot.png"), 1, 1, {1, 2, 3}, error));
  EXPECT_NE(error.find("missing/shot.png"), std::string::npos) << error;
  error.clear();
  // Too few pixels for the size.
  EXPECT_FALSE(writePng(dir.file("short.png"), 2, 2, {1, 2, 3}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PngWriterTest, FlipRowsTurnsTheRowOrderOver) {
  // Three rows of two RGB pixels; the middle row stays.
  std::vector<uint8_t> px = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3};
  flipRows(px, 2, 3, 3);
  EXPECT_EQ(px, (std::vector<uint8_t>{3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1}));
}

}  // namespace
