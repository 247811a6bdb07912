#pragma once
// A small picture drawn from shapes, for labels that should read at a glance: a coin, a heart,
// a star, a target, a lightning bolt, a shield, a padlock, a map pin. It fills its rect's
// largest centred square in its colour.
#include "platform/ui/Widget.h"

namespace engine {

class Icon : public Widget {
 public:
  enum class Shape { Coin, Heart, Star, Target, Bolt, Shield, Padlock };
  Shape shape = Shape::Coin;

  Icon() { raycastTarget = false; }
  void draw(InterfacePainter& painter) const override;
};

}  // namespace engine
