/*
 * Pointer events only start and end the drag; update does the turning from the polled pointer
 * position.
 */
#include "frontend/CharacterRotator.h"

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Transform.h"

void CharacterRotator::pointerDown(const engine::PointerEvent& e) {
  _targetPoint = e.position;
  _isRotating = true;
}

void CharacterRotator::pointerUp(const engine::PointerEvent&) {
  _isRotating = false;
}

void CharacterRotator::update() {
  if (!_isRotating) return;
  engine::Transform* c = _character.get();
  if (!c) return;
  const engine::Vec2 pointer = engine().input().mousePosition();
  // At speed 10, a 0.02 s frame and 50 units to the right give 0.02 * 10 * -50 = -10.
  const float angle = engine::time::deltaTime() * _rotationSpeed * (_targetPoint.x - pointer.x);
  if (angle != 0) c->rotate({0, angle, 0});
  _targetPoint = pointer;
}
