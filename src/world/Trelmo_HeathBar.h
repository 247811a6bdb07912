#pragma once
// Sits on a chasing enemy's health bar. Every bar faces one fixed way whatever its enemy's
// heading; the bar's images (on this object and below) are placed on screen over it, and kept off
// screen while it is behind the camera.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/RecycledHeap.h"
#include "platform/core/Transform.h"

namespace engine {
class Widget;
}  // namespace engine

class Trelmo_HeathBar : public engine::Behaviour {
 public:
  static constexpr engine::Vec3 kFacing{50, 180, 0};

  Trelmo_HeathBar() = default;
  // A copy finds its own images.
  Trelmo_HeathBar(const Trelmo_HeathBar& o) : Behaviour(o) {}

  void onEnable() override { found_ = false; }
  void lateUpdate() override;

 private:
  engine::recycled::Vector<engine::Widget*> widgets_;
  bool found_ = false;
  // An enemy that did not turn leaves the bar turned as it was.
  engine::KeptTurn turn_;
};
