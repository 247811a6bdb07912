#include "platform/ui/Dropdown.h"

#include <algorithm>

namespace engine {

void Dropdown::set(int v, bool notify) {
  if (options.empty()) return;
  v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  if (v == value_) return;
  value_ = v;
  refreshShownValue();
  if (notify) onValueChanged.invoke(value_);
}

const std::string& Dropdown::selectedText() const {
  static const std::string kNone;
  if (value_ < 0 || value_ >= static_cast<int>(options.size())) return kNone;
  return options[value_];
}

void Dropdown::refreshShownValue() {
  if (Text* t = captionText.get()) t->text = selectedText();
}

void Dropdown::show() {
  if (interactable && isActiveAndEnabled() && !options.empty()) expanded_ = true;
}

Rect Dropdown::listRect() const {
  return {rect.x, rect.y + rect.h, rect.w, rect.h * static_cast<float>(options.size())};
}

Rect Dropdown::itemRect(int index) const {
  return {rect.x, rect.y + rect.h * static_cast<float>(index + 1), rect.w, rect.h};
}

int Dropdown::itemAt(Vec2 p) const {
  if (options.empty() || rect.h <= 0 || !listRect().contains(p)) return -1;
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
  expanded_ = false;
  if (i >= 0) setValue(i);
}

}  // namespace engine
