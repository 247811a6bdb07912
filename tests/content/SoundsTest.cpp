/*
 * Checks the game's sounds by measuring their samples, with no playback. The short clips must be
 * non-empty, finite, loud enough, within full scale and differently named. The music tracks must
 * be long enough and must loop smoothly, which is judged in two ways: by the single step from the
 * last sample to the first, and by the loudness of the second on either side of it.
 */
#include "content/Sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using content::sounds::Gun;
using content::sounds::Surface;
namespace sounds = content::sounds;

float peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}

// Loudness of count samples starting at from, wrapping past the end to the beginning. The sum is
// kept in double because a second of audio adds up tens of thousands of small squares. The clip
// must not be empty and count must not be 0, since both are divided by.
float rms(const std::vector<float>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = 0; i < count; ++i) {
    const float v = s[(from + i) % s.size()];
    sum += static_cast<double>(v) * v;
  }
  return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

TEST(SoundsTest, EveryClipIsHeardAndNoneClips) {
  const std::vector<std::shared_ptr<engine::AudioClip>> clips = {sounds::buttonClick(),
                                                                 sounds::gunfire(Gun::Robot),
                                                                 sounds::gunfire(Gun::Car),
                                                                 sounds::gunfire(Gun::Bike),
                                                                 sounds::gunfire(Gun::Dino),
                                                                 sounds::gunfire(Gun::Soldier),
                                                                 sounds::impact(Surface::Concrete),
                                                                 sounds::impact(Surface::Metal),
                                                                 sounds::impact(Surface::Flesh),
                                                                 sounds::impact(Surface::Ground),
                                                                 sounds::hitMarker(),
                                                                 sounds::nothingInRange(),
                                                                 sounds::playerHurt(),
                                                                 sounds::footstep(),
                                                                 sounds::explosion(),
                                                                 sounds::buildingCollapse(),
                                                                 sounds::levelComplete(),
                                                                 sounds::levelFail()};
  std::vector<std::string> names;
  for (const auto& c : clips) {
    ASSERT_FALSE(c->samples.empty()) << c->name;
    // Checked one by one because peak() would miss a NaN: std::max keeps its first argument when
    // the comparison is false.
    for (float v : c->samples) ASSERT_TRUE(std::isfinite(v)) << c->name;
    const float p = peak(c->samples);
    EXPECT_GT(p, 0.1f) << c->name << " is too quiet to hear";
    EXPECT_LE(p, 1.f) << c->name;
    names.push_back(c->name);
  }
  // Each weapon and surface sounds of its own: no two share a clip.
  std::sort(names.begin(), names.end());
  // Sorting puts equal names side by side, so the search reaches the end only when no name
  // repeats.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(SoundsTest, MusicLastsMinutesAndComesRoundWithoutASeam) {
  for (const auto& music : {sounds::gameplayMusic(), sounds::menuMusic()}) {
    const std::vector<float>& s = music->samples;
    EXPECT_GE(music->length, 90.f) << music->name;
    EXPECT_LE(peak(s), 1.f) << music->name;
    // The step from the last sample to the first is like the steps just before and after
    // it: a tail cut at the end, or a note begun from nothing, would jump.
    float local = 0;
    // Finds the largest of the 399 steps at each end of the track. Starting at 1 keeps both
    // indices inside the clip and leaves out the seam itself.
    for (size_t i = 1; i < 400; ++i) {
      local = std::max(local, std::abs(s[i] - s[i - 1]));
      local = std::max(local, std::abs(s[s.size() - i] - s[s.size() - i - 1]));
    }
    // If the largest nearby step is 0.02, the seam may jump by up to 0.0301. The small constant
    // leaves some room when both ends are almost still.
    EXPECT_LE(std::abs(s.front() - s.back()), local * 1.5f + 1e-4f) << music->name;
    const size_t w = engine::AudioClip::kSampleRate;  // a second each side
    const float before = rms(s, s.size() - w, w), after = rms(s, 0, w);
    EXPECT_GT(before, 0.005f) << music->name << " ends in silence";
    // With 0.06 before the seam, the second after it must measure between 0.02 and 0.18.
    EXPECT_GT(after, before / 3) << music->name;
    EXPECT_LT(after, before * 3) << music->name;
  }
}

}  // namespace
