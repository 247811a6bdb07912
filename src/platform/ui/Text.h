#pragma once
#include <string>

#include "platform/ui/Widget.h"

namespace engine {

// A label. Its colour (alpha included) is the widget colour.
class Text : public Widget {
 public:
  std::string text;
  float fontSize = 24;
  enum class Align { Left, Center, Right } align = Align::Center;
};

}  // namespace engine
