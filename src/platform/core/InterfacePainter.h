#pragma once
// The interface's drawing contract. A widget draws itself against an InterfacePainter, which the
// render back end implements; the back end then needs to know no widget class, and a new kind of
// widget draws without touching it. Coordinates are on the reference canvas, y down.
#include <span>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"
#include "platform/core/TextAlign.h"

namespace engine {

class GameObject;
class InterfaceDrawable;

// The canvas every widget places itself on; the screen stretches it to its size.
inline constexpr float kCanvasWidth = 1280, kCanvasHeight = 720;

class InterfacePainter {
 public:
  // A rectangle from (x0, y0) to (x1, y1); nothing when empty or see-through.
  virtual void quad(float x0, float y0, float x1, float y1, Color c) = 0;
  // A convex polygon as a fan from its first corner; nothing below three corners.
  virtual void polygonFan(std::span<const Vec2> corners, Color c) = 0;
  // Text laid out in `r`: lines break at '\n' and wrap at spaces, the block centred vertically.
  virtual void text(std::string_view s, const Rect& r, float size, TextAlign align, Color c) = 0;
  // How a control on `control` looks in colour `c`: dimmed when it is not interactable, darker
  // while a pointer holds it.
  virtual Color controlTint(const GameObject& control, Color c, bool interactable) const = 0;
  // Asks for `d`'s drawOnTop() once every widget of the frame has drawn (open lists).
  virtual void later(const InterfaceDrawable& d) = 0;

 protected:
  ~InterfacePainter() = default;
};

// What an interface proxy draws.
class InterfaceDrawable {
 public:
  virtual void draw(InterfacePainter& painter) const = 0;
  virtual void drawOnTop(InterfacePainter&) const {}

 protected:
  ~InterfaceDrawable() = default;
};

// A group of interface proxies (a canvas): the proxies under it draw by its order (higher on
// top, ties in scene order) and not at all while it is switched off.
class InterfaceGroup {
 public:
  virtual int groupOrder() const = 0;
  virtual bool groupShown() const = 0;

 protected:
  ~InterfaceGroup() = default;
};

}  // namespace engine
