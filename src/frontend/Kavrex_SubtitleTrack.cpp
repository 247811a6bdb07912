/*
 * Builds subtitle clips for a timeline and writes the active line into the bound text. The track
 * makes the mixer; on each processed frame the mixer picks one clip, sets its line and uses its
 * weight as the alpha.
 */
#include "frontend/Kavrex_SubtitleTrack.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

void Kavrex_SubtitleTrackMixer::processFrame(double, const std::vector<engine::MixerInput>& inputs,
                                             engine::GameObject* bound) {
  // With no bound object, or one without a text, the frame is skipped.
  engine::Text* text = bound ? bound->getComponent<engine::Text>() : nullptr;
  if (!text) return;
  const std::string* line = nullptr;
  float alpha = 0;
  // Where clips overlap, the last one with a weight wins whole: no mix of two lines.
  for (const engine::MixerInput& in : inputs) {
    // Written so that a weight that is not a number is skipped too. With weights 0.3 and then 0.7,
    // the second line shows at alpha 0.7.
    if (!(in.weight > 0)) continue;
    const auto* b = dynamic_cast<const Kavrex_SubtitleBehaviour*>(in.behaviour);
    line = b ? &b->subtitleText : nullptr;
    alpha = in.weight;
  }
  if (line) {
    if (text->text != *line) text->text = *line;
  } else {
    text->text.clear();
  }
  text->color = {1, 1, 1, alpha};
}

Kavrex_SubtitleClip& Kavrex_SubtitleTrack::addLine(std::string line, double start, double duration,
                                                   double blendIn, double blendOut) {
  auto& c = addClip<Kavrex_SubtitleClip>(start, duration, blendIn, blendOut);
  c.subtitleText = std::move(line);
  return c;
}

std::unique_ptr<engine::TrackMixer> Kavrex_SubtitleTrack::createMixer(int) const {
  return std::make_unique<Kavrex_SubtitleTrackMixer>();
}
