#pragma once
// A slider that keeps the stored music or sound level and shows it as a number.
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class ToolKit_Slider_Value : public engine::Behaviour {
 public:
  bool isMusic = false;
  bool isSound = false;
  engine::Ref<engine::Slider> toolKit_Slider_Value_Slider;
  engine::Ref<engine::Text> toolKit_Slider_Value_Text;

  void start() override;
  bool callMethod(std::string_view name) override;
  void ToolKit_Slider_Value_Change_Value();
};

namespace frontend {
// A number as the slider's label shows it: the shortest decimal that reads back as the value
// (0.5 shows 0.5, 1 shows 1).
std::string sliderValueText(float v);
}  // namespace frontend
