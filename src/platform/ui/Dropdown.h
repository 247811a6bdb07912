#pragma once
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace engine {

// A choice among `options`; `value` is the chosen index. A click opens the list below the
// widget (one row of the widget's height per option), a click on a row chooses it, a click
// anywhere else closes the list.
class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;
  Ref<Text> captionText;  // optional: shows the chosen option
  Event<int> onValueChanged;

  int value() const { return value_; }
  // Kept within the options; ignored while there are none. Fires onValueChanged on a change.
  void setValue(int v) { set(v, true); }
  void setValueWithoutNotify(int v) { set(v, false); }
  // The chosen option's text; empty when the value is not an option.
  const std::string& selectedText() const;
  void refreshShownValue();

  bool expanded() const { return expanded_; }
  void show();
  void hide() { expanded_ = false; }
  // Row rectangles of the open list, and the row under a canvas point (-1 if none).
  Rect listRect() const;
  Rect itemRect(int index) const;
  int itemAt(Vec2 canvasPoint) const;

  void pointerClick(const PointerEvent& e) override;

  // The closed widget: the chosen option (unless a caption shows it) and an arrow. An open list
  // draws on top of every other widget, as it takes the pointer first.
  void draw(InterfacePainter& painter) const override;
  void drawOnTop(InterfacePainter& painter) const override;

 protected:
  void hidden() override { expanded_ = false; }

 private:
  void set(int v, bool notify);
  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace engine
