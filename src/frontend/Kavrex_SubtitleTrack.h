#pragma once
// The subtitle track: bound to a UI text, it holds subtitle clips; its mixer writes the line of
// the clip under the play head into the text, white, faded by the clip's weight.
#include <memory>
#include <string>
#include <vector>

#include "frontend/Kavrex_SubtitleClip.h"
#include "kits/Timeline.h"

class Kavrex_SubtitleTrackMixer : public engine::TrackMixer {
 public:
  void processFrame(double time, const std::vector<engine::MixerInput>& inputs,
                    engine::GameObject* bound) override;
};

class Kavrex_SubtitleTrack : public engine::TimelineTrack {
 public:
  Kavrex_SubtitleClip& addLine(std::string line, double start, double duration, double blendIn,
                               double blendOut);
  std::unique_ptr<engine::TrackMixer> createMixer(int inputCount) const override;
};
