#pragma once
// The keyboard on a panel: Enter presses the focused button (the panel's main one when it
// opens), Escape presses its back button, Tab and the arrow keys move the focus among its
// buttons, and further keys may press buttons of their own. Only the top panel, the one shown
// last of those on screen, hears the keys. A panel shown by a press starts hearing keys on the
// next frame, and the one it uncovers has had its turn this frame, so one press closes one panel.
//
// `locksPointer` marks the panel that is the game's own view (the HUD): while it is on top the
// window captures the mouse to turn the camera; on every other panel the cursor is free.
#include <utility>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {

class Button;

class PanelKeys : public Behaviour {
 public:
  Ref<Button> main;
  Ref<Button> back;
  std::vector<std::pair<int, Ref<Button>>> keys;
  bool locksPointer = false;

  // The button Enter presses now; null when none can be pressed.
  Button* focused() const;
  // Moves the focus by `step` buttons among those that can be pressed, in scene order.
  void moveFocus(int step);
  long long shownOrder() const { return shownOrder_; }

  void onEnable() override;
  void update() override;

 private:
  void pressable(std::vector<Button*>& out) const;
  Ref<Button> focus_;
  long long shownOrder_ = 0;
};

}  // namespace engine
