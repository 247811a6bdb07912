#pragma once
// Drag to turn a showcase model: while the pointer that went down on this element is held,
// every frame turns the character about its own up axis by the horizontal drag, scaled by the
// frame time.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerTarget.h"

class CharacterRotator : public engine::Behaviour, public engine::PointerTarget {
 public:
  engine::Ref<engine::Transform> _character;
  float _rotationSpeed = 10;
  bool _isRotating = false;
  engine::Vec2 _targetPoint;

  void pointerDown(const engine::PointerEvent& e) override;
  void pointerUp(const engine::PointerEvent& e) override;
  void update() override;
};
