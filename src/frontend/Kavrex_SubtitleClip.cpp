/*
 * Gives each runtime behaviour its own copy of the clip's line.
 */
#include "frontend/Kavrex_SubtitleClip.h"

std::unique_ptr<engine::ClipBehaviour> Kavrex_SubtitleClip::createBehaviour() const {
  auto b = std::make_unique<Kavrex_SubtitleBehaviour>();
  b->subtitleText = subtitleText;
  return b;
}
