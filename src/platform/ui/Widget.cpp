/*
 * Works out where a widget sits on the real screen and ties its drawing to its enabled state.
 * Enabling enters the proxy in the draw registry with the Placed adapter; each draw through it
 * resolves the anchors, takes the current screen size and gives the widget a painter built from
 * that placement. Nothing here is cached, so a changed rect, anchor or parent counts from the next
 * draw.
 */
#include "platform/ui/Widget.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {

const Widget* parentWidget(const Widget& w) {
  for (const Transform* t = w.transform().parent(); t; t = t->parent())
    if (const Widget* p = t->gameObject().getComponent<Widget>()) return p;
  return nullptr;
}

// A parent's anchor is itself resolved, so Auto climbs widget by widget until something settles
// it. A parent that comes out as Stretch passes nothing down: the child is then judged by its own
// rect.
template <class Own, class Resolve, class Auto>
Anchor resolve(const Widget& w, Own own, Resolve viaParent, Auto fromRect) {
  if (own(w) != Anchor::Auto) return own(w);
  if (const Widget* p = parentWidget(w)) {
    const Anchor a = viaParent(*p);
    // A backdrop stretches alone; what lies on it keeps its own place.
    if (a != Anchor::Stretch) return a;
  }
  return fromRect(w);
}

}  // namespace

// The proxy and the adapter are left out on purpose: they start fresh, so placed_ refers to this
// copy and not to the source. A new field must be added here by hand to be copied.
Widget::Widget(const Widget& o)
    : Behaviour(o),
      rect(o.rect),
      color(o.color),
      raycastTarget(o.raycastTarget),
      anchorX(o.anchorX),
      anchorY(o.anchorY) {}

Anchor Widget::resolvedAnchorX() const {
  return resolve(
      *this, [](const Widget& w) { return w.anchorX; },
      [](const Widget& p) { return p.resolvedAnchorX(); },
      [](const Widget& w) { return autoAnchor(w.rect.x, w.rect.w, kCanvasWidth); });
}

Anchor Widget::resolvedAnchorY() const {
  return resolve(
      *this, [](const Widget& w) { return w.anchorY; },
      [](const Widget& p) { return p.resolvedAnchorY(); },
      [](const Widget& w) { return autoAnchor(w.rect.y, w.rect.h, kCanvasHeight); });
}

Placement Widget::placement(Vec2 screenPx) const {
  return Placement::of(resolvedAnchorX(), resolvedAnchorY(), screenPx);
}

Vec2 Widget::screen() const {
  return engine().service<UiSystem>().screenSize();
}

void Widget::Placed::draw(InterfacePainter& painter) const {
  PlacedPainter placed(painter, widget.placement(widget.screen()), *this);
  widget.draw(placed);
}

void Widget::Placed::drawOnTop(InterfacePainter& painter) const {
  PlacedPainter placed(painter, widget.placement(widget.screen()), *this);
  widget.drawOnTop(placed);
}

void Widget::onEnable() {
  proxy_.enter(*this, static_cast<const InterfaceDrawable&>(placed_));
}

void Widget::onDisable() {
  // Withdrawn first, so hidden() runs when the registry no longer draws the widget.
  proxy_.withdraw();
  hidden();
}

Color Widget::controlLook(InterfacePainter& painter, Color c) const {
  // An object without a Selectable counts as interactable.
  const Selectable* s = gameObject().getComponent<Selectable>();
  return painter.controlTint(gameObject(), c, !s || s->interactable);
}

}  // namespace engine
