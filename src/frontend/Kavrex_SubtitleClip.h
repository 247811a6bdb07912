#pragma once
// A subtitle clip of a cutscene timeline: one line, and its runtime part that carries the line
// while the timeline plays.
#include <memory>
#include <string>

#include "kits/Timeline.h"

class Kavrex_SubtitleBehaviour : public engine::ClipBehaviour {
 public:
  std::string subtitleText;
};

class Kavrex_SubtitleClip : public engine::TimelineClip {
 public:
  std::string subtitleText;
  std::unique_ptr<engine::ClipBehaviour> createBehaviour() const override;
};
