#pragma once
// A hint that shows a gesture: its widgets glide by `travel` (canvas units) and back, over and
// over, from where they were laid out.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/ui/Widget.h"

namespace content {

class HintBob : public engine::Behaviour {
 public:
  engine::Vec2 travel{};
  float period = 1.4f;  // seconds there and back

  void onEnable() override { t_ = 0; }
  void update() override;

 private:
  struct Base {
    engine::Ref<engine::Widget> widget;
    engine::Rect rect;
  };
  std::vector<Base> base_;
  bool taken_ = false;
  float t_ = 0;
};

}  // namespace content
