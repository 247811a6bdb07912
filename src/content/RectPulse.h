#pragma once
// Widgets are laid out by their rectangles alone, so a scale tween on a control's transform
// would not be seen. This shows it: every widget of the object and its children is scaled about
// the middle of what they covered together, text size included.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/ui/Widget.h"

namespace content {

class RectPulse : public engine::Behaviour {
 public:
  void lateUpdate() override;

 private:
  struct Base {
    engine::Ref<engine::Widget> widget;
    engine::Rect rect;
    float fontSize = 0;
  };
  std::vector<Base> base_;
  engine::Vec2 middle_{};
  bool taken_ = false;
  float applied_ = 1;
};

}  // namespace content
