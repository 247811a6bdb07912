/*
 * Keeps a chosen index into a list of strings, and opens, draws and hit-tests the list. A choice
 * made by a click or a setter goes through set(), which clamps it, refreshes the caption and may
 * fire the event. Row positions derive from the widget's own rect, so what is drawn and what is
 * clicked agree.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

namespace engine {

void Dropdown::set(int v, bool notify) {
  if (options.empty()) return;
  v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  // Compared after clamping: with three options and index 2 chosen, asking for 9 changes nothing
  // and fires nothing.
  if (v == value_) return;
  value_ = v;
  refreshShownValue();
  if (notify) onValueChanged.invoke(value_);
}

const std::string& Dropdown::selectedText() const {
  static const std::string kNone;
  // The options can be replaced without touching the index, so it may be out of range here.
  if (value_ < 0 || value_ >= static_cast<int>(options.size())) return kNone;
  return options[value_];
}

void Dropdown::refreshShownValue() {
  if (Text* t = captionText.get()) t->text = selectedText();
}

void Dropdown::show() {
  if (interactable && isActiveAndEnabled() && !options.empty()) expanded_ = true;
}

void Dropdown::draw(InterfacePainter& painter) const {
  const Rect& r = rect;
  const Color c = controlLook(painter, color);
  painter.quad(r.x, r.y, r.x + r.w, r.y + r.h, c);
  // Dark ink on a light face: 0.7 in each channel sums to 2.1 and gets it.
  const Color ink = (c.r + c.g + c.b) > 1.8f ? Color{0.1f, 0.1f, 0.12f, c.a} : Color{1, 1, 1, c.a};
  if (!captionText)
    painter.text(selectedText(), {r.x + r.h * 0.3f, r.y, r.w - r.h * 1.3f, r.h}, r.h * 0.5f,
                 TextAlign::Left, ink);
  painter.text("\u25BC", {r.x + r.w - r.h, r.y, r.h, r.h}, r.h * 0.4f, TextAlign::Center, ink);
  if (expanded_) painter.later(*this);
}

void Dropdown::drawOnTop(InterfacePainter& painter) const {
  const Rect list = listRect();
  painter.quad(list.x, list.y, list.x + list.w, list.y + list.h, {0.97f, 0.97f, 0.98f, 1});
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    const Rect row = itemRect(i);
    if (i == value_) painter.quad(row.x, row.y, row.x + row.w, row.y + row.h, {0.75f, 0.85f, 1, 1});
    painter.text(options[static_cast<size_t>(i)], {row.x + row.h * 0.3f, row.y, row.w, row.h},
                 row.h * 0.5f, TextAlign::Left, {0.1f, 0.1f, 0.12f, 1});
  }
}

Rect Dropdown::listRect() const {
  return {rect.x, rect.y + rect.h, rect.w, rect.h * static_cast<float>(options.size())};
}

Rect Dropdown::itemRect(int index) const {
  return {rect.x, rect.y + rect.h * static_cast<float>(index + 1), rect.w, rect.h};
}

int Dropdown::itemAt(Vec2 p) const {
  if (options.empty() || rect.h <= 0 || !listRect().contains(p)) return -1;
  // Rows start one height below the widget's top: with rect.y 100 and height 40, y 190 gives 50 /
  // 40 = 1.25, so row 1.
  const int i = static_cast<int>((p.y - rect.y - rect.h) / rect.h);
  return std::clamp(i, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::pointerClick(const PointerEvent& e) {
  if (!interactable) return;
  if (!expanded_) {
    show();
    return;
  }
  const int i = itemAt(e.canvasPosition);
  // Closed before the value is set, so a listener already sees the list closed.
  expanded_ = false;
  if (i >= 0) setValue(i);
}

}  // namespace engine
