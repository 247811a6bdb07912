#pragma once
#include <string>

#include "platform/core/TextAlign.h"
#include "platform/ui/Widget.h"

namespace engine {

// A label. Its colour (alpha included) is the widget colour. A label on a control that is not
// interactable is drawn fainter.
class Text : public Widget {
 public:
  using Align = TextAlign;

  std::string text;
  float fontSize = 24;
  Align align = Align::Center;

  void draw(InterfacePainter& painter) const override;
};

}  // namespace engine
