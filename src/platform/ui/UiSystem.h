#pragma once
// Screen mapping, draw order and pointer routing for the widgets of the live scene.
//
// Widgets place themselves on the 1280 x 720 reference canvas; on the real screen each is scaled
// so the whole reference fits and held to the edge or middle its anchors name (UiLayout.h). Widgets
// draw in scene order (parents before children, roots in order), grouped by their canvas's
// sortingOrder; the last drawn is on top and takes the pointer.
//
// Back ends (window, touch, scripts) report pointers in screen pixels as they happen:
// pointerDown, pointerMove, pointerUp. A press goes to the first object, from the widget hit
// upwards, that carries a PointerTarget; that object keeps the pointer (drags, up) until it is
// lifted, and gets a click when it is lifted over the same object.
#include <vector>

#include "platform/core/DrawRegistry.h"
#include "platform/core/Engine.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/Widget.h"

namespace engine {

class Dropdown;
class PanelKeys;

class UiSystem : public EngineSystem {
 public:
  static constexpr float kReferenceWidth = kCanvasWidth, kReferenceHeight = kCanvasHeight;

  explicit UiSystem(Engine& e) : engine_(e) {}

  // --- screen ---
  void setScreenSize(float widthPx, float heightPx);
  Vec2 screenSize() const { return {screenW_, screenH_}; }
  // Through the reference canvas centred on the screen (a widget's own placement may differ).
  Vec2 toCanvas(Vec2 screenPx) const;
  Vec2 toScreen(Vec2 canvas) const;
  // Where a widget lands on the screen, in pixels.
  Rect screenRect(const Widget& w) const;

  // --- drawing and hit-testing ---
  // Every drawn widget (active, enabled, under no switched-off canvas), first drawn first: the
  // draw registry's interface order, which the renderer draws by too.
  void drawOrder(std::vector<Widget*>& out) const;
  std::vector<Widget*> drawOrder() const;
  // The top-most widget under a screen point that takes pointers; null when none. An open
  // dropdown list lies above everything.
  Widget* hitTest(Vec2 screenPx) const;
  // The object a press on that point goes to (see above); null when none.
  GameObject* pointerTargetAt(Vec2 screenPx) const;

  // --- back end side ---
  void pointerDown(int pointerId, Vec2 screenPx);
  void pointerMove(int pointerId, Vec2 screenPx);
  void pointerUp(int pointerId, Vec2 screenPx);
  // Lifts every pointer without clicks (focus lost, scene switch).
  void cancelAll();
  bool isPressed(int pointerId) const;

  void sceneLoaded() override {
    cancelAll();
    hovered_ = nullptr;
  }

  // --- keyboard, hover and the mouse ---
  // The panel shown last among those shown (see PanelKeys); null when none.
  PanelKeys* topPanel() const;
  // A panel came on screen: it is on top from now; returns its place in the order.
  long long panelShown(PanelKeys& panel);
  // Whether the mouse should be captured to turn the view: the top panel is the game's view.
  bool pointerLocked() const;
  // The free mouse is over this point (no button held): what it hovers is drawn lit.
  void pointerHover(Vec2 screenPx);
  bool hovered(const GameObject& object) const { return hovered_.get() == &object; }

 private:
  struct Press {
    int id = 0;
    Ref<GameObject> target;
    Vec2 last;
    Vec2 pressPos;
  };
  enum class Phase { Down, Drag, Up, Click };

  GameObject* targetOf(Widget* hit) const;
  void send(GameObject& target, Phase phase, const PointerEvent& e);
  PointerEvent makeEvent(const GameObject* target, int id, Vec2 pos, Vec2 delta,
                         Vec2 pressPos) const;
  Placement centred() const;
  bool closeOpenLists(const Widget* keep);

  Engine& engine_;
  long long panelOrder_ = 0;
  Ref<GameObject> hovered_;
  std::vector<Ref<PanelKeys>> panels_;
  float screenW_ = kReferenceWidth, screenH_ = kReferenceHeight;
  std::vector<Press> presses_;
  mutable DrawRegistry* registry_ = nullptr;
  mutable std::vector<const DrawProxy*> ordered_;
  mutable std::vector<Widget*> scratch_;
};

}  // namespace engine
