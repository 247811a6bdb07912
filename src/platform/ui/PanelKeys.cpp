/*
 * Gives a panel its keyboard control. Enabling it registers the panel with UiSystem, which hands
 * back a rising order number, and resets the focus to the main button. Each update() first checks
 * that this is the top panel, then tries Enter, Escape, the extra keys and focus moves in that
 * order, stopping at the first key that presses a button.
 */
#include "platform/ui/PanelKeys.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {

bool canPress(const Button* b) {
  return b && b->interactable && b->isActiveAndEnabled();
}

}  // namespace

void PanelKeys::onEnable() {
  shownOrder_ = engine().service<UiSystem>().panelShown(*this);
  focus_ = main;
}

void PanelKeys::pressable(std::vector<Button*>& out) const {
  out.clear();
  gameObject().getComponentsInChildren(out);
  out.erase(std::remove_if(out.begin(), out.end(), [](Button* b) { return !canPress(b); }),
            out.end());
}

Button* PanelKeys::focused() const {
  // A focused button that was hidden or made non-interactable since loses its place to main,
  // without focus_ being changed.
  if (Button* f = focus_.get(); canPress(f)) return f;
  if (Button* m = main.get(); canPress(m)) return m;
  return nullptr;
}

void PanelKeys::moveFocus(int step) {
  std::vector<Button*> list;
  pressable(list);
  if (list.empty()) return;
  const auto it = std::find(list.begin(), list.end(), focused());
  const int n = static_cast<int>(list.size());
  // With nothing focused, a forward step starts from -1 and lands on the first button, a backward
  // one from 0 and wraps to the last. For three buttons, 0 - 1 gives -1 % 3 = -1, then (-1 + 3) %
  // 3 = 2.
  const int at = it == list.end() ? (step > 0 ? -1 : 0) : static_cast<int>(it - list.begin());
  focus_ = list[static_cast<size_t>(((at + step) % n + n) % n)];
}

void PanelKeys::update() {
  UiSystem& ui = engine().service<UiSystem>();
  if (ui.topPanel() != this) return;
  const Input& in = engine().input();
  auto press = [&](Button* b) {
    if (!canPress(b)) return false;
    b->press();
    return true;
  };
  if (in.getKeyDown(key::Return) || in.getKeyDown(271)) {
    if (press(focused())) return;
  }
  if (in.getKeyDown(key::Escape) && press(back.get())) return;
  for (auto& [code, button] : keys)
    if (in.getKeyDown(code) && press(button.get())) return;
  const bool next = in.getKeyDown(key::Tab) && !in.getKey(key::LeftShift);
  const bool prev = in.getKeyDown(key::Tab) && in.getKey(key::LeftShift);
  // The arrows walk while playing, so on the game's own view they move nothing.
  const bool arrows = !locksPointer;
  if (next || (arrows && (in.getKeyDown(key::DownArrow) || in.getKeyDown(key::RightArrow)))) {
    moveFocus(1);
  } else if (prev || (arrows && (in.getKeyDown(key::UpArrow) || in.getKeyDown(key::LeftArrow)))) {
    moveFocus(-1);
  }
}

}  // namespace engine
