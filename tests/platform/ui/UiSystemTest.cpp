/*
 * Exercises how UiSystem decides which widget a pointer reaches, in what order widgets are drawn
 * and how screen pixels map to canvas units. Hit testing follows the draw order from the top: the
 * widget drawn last among those that accept pointers wins. A press binds the pointer to its
 * target, so later moves and the release go there wherever the pointer is, until the target is
 * hidden or destroyed.
 */
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"

using engine::Button;
using engine::Canvas;
using engine::Engine;
using engine::GameObject;
using engine::Image;
using engine::PointerEvent;
using engine::PointerHandler;
using engine::Rect;
using engine::Transform;
using engine::UiSystem;
using engine::Vec2;
using engine::Widget;

namespace {

struct UiSystemTest : ::testing::Test {
  Engine eng;
  UiSystem& ui = eng.service<UiSystem>();
  template <class W = Image>
  W& widget(const char* name, Rect r, Transform* parent = nullptr) {
    W& w = eng.createObject(name, parent).addComponent<W>();
    w.rect = r;
    return w;
  }
  // A miss gives "none", so no widget in these tests may carry that name.
  std::string hitName(Vec2 p) {
    Widget* w = ui.hitTest(p);
    return w ? w->gameObject().name : "none";
  }
};

// Three widgets stacked over the point (50, 50): back, back/child, front.
TEST_F(UiSystemTest, HitTestTakesTheLastDrawnAmongThoseThatTakePointers) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and have to do their
    // work through the three widgets passed in.
    void (*setup)(Image& back, Image& child, Image& front);
    const char* expected;
  } cases[] = {
      {"later root on top", [](Image&, Image&, Image&) {}, "front"},
      {"front hidden: child drawn after its parent",
       [](Image&, Image&, Image& f) { f.gameObject().setActive(false); }, "child"},
      {"front not a target", [](Image&, Image&, Image& f) { f.raycastTarget = false; }, "child"},
      {"front disabled", [](Image&, Image&, Image& f) { f.setEnabled(false); }, "child"},
      {"parent hidden hides child",
       [](Image& b, Image&, Image& f) {
         f.gameObject().setActive(false);
         // The child itself stays active; it is out of reach only because its parent is hidden.
         b.gameObject().setActive(false);
       },
       "none"},
      {"child moved aside",
       [](Image&, Image& c, Image& f) {
         f.gameObject().setActive(false);
         c.rect = {500, 500, 10, 10};
       },
       "back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop walks a copy of the root list, since destroying objects may change the original.
    // The frame after it lets the destroyed ones go before the next case builds its own.
    for (Transform* r : std::vector<Transform*>(eng.roots())) eng.destroy(r->gameObject());
    eng.frame(1.f / 60);
    Image& back = widget("back", {0, 0, 100, 100});
    Image& child = widget("child", {25, 25, 50, 50}, &back.transform());
    Image& front = widget("front", {40, 40, 100, 100});
    c.setup(back, child, front);
    EXPECT_EQ(hitName({50, 50}), c.expected);
  }
}

TEST_F(UiSystemTest, CanvasSortingOrderBeatsSceneOrderAndAnOffCanvasHidesAll) {
  GameObject& overlay = eng.createObject("overlay");
  Canvas& canvas = overlay.addComponent<Canvas>();
  canvas.sortingOrder = 5;
  widget("popup", {0, 0, 200, 200}, &overlay.transform());
  widget("hud", {0, 0, 200, 200});  // later in the scene, lower canvas order
  EXPECT_EQ(hitName({10, 10}), "popup");
  auto order = ui.drawOrder();
  ASSERT_EQ(order.size(), 2u);
  // The list runs from back to front, so its last entry is the topmost widget.
  EXPECT_EQ(order.back()->gameObject().name, "popup");

  canvas.setEnabled(false);
  EXPECT_EQ(hitName({10, 10}), "hud");
  EXPECT_EQ(ui.drawOrder().size(), 1u);
}

TEST_F(UiSystemTest, NonInteractableButtonLetsThePointerThrough) {
  widget("backdrop", {0, 0, 1280, 720});
  Button& b = widget<Button>("locked", {100, 100, 100, 100});
  EXPECT_EQ(hitName({150, 150}), "locked");
  b.interactable = false;
  EXPECT_EQ(hitName({150, 150}), "backdrop");
  EXPECT_EQ(hitName({1300, 150}), "none");
}

TEST_F(UiSystemTest, ScreenPixelsMapOntoTheReferenceCanvas) {
  Image& img = widget("img", {640, 360, 64, 36});
  ui.setScreenSize(2560, 1440);
  const Rect r = ui.screenRect(img);
  EXPECT_EQ(r, (Rect{1280, 720, 128, 72}));
  // The screen is twice 1280 by 720 each way, so pixels halve: 1300 / 2 = 650 and 730 / 2 = 365,
  // just inside the image, which starts at 640, 360.
  EXPECT_EQ(ui.toCanvas({1300, 730}), (Vec2{650, 365}));
  EXPECT_EQ(hitName({1300, 730}), "img");
  EXPECT_EQ(hitName({650, 365}), "none");  // that pixel is the canvas's top-left quarter

  engine::LogCapture log;
  // A size with a zero side is refused with a warning and the earlier size stays in force. The
  // capture has to exist before this call to see the message.
  ui.setScreenSize(0, 100);
  EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "screen size"));
  EXPECT_EQ(ui.screenSize(), (Vec2{2560, 1440}));
}

TEST_F(UiSystemTest, PointerHandlerGetsDownDragUpOfItsOwnPointerOnly) {
  Image& pad = widget("pad", {0, 0, 400, 400});
  PointerHandler& h = pad.gameObject().addComponent<PointerHandler>();
  std::vector<std::string> seen;
  auto rec = [&](const char* what) {
    // The label is captured by value because rec has returned by the time an event fires, while
    // seen lives in the test itself and can be held by reference.
    return [&seen, what](const PointerEvent& e) {
      seen.push_back(std::string(what) + std::to_string(e.pointerId) + "@" +
                     std::to_string(static_cast<int>(e.position.x)));
    };
  };
  h.onPointerDown.addListener(rec("down"));
  h.onDrag.addListener(rec("drag"));
  h.onPointerUp.addListener(rec("up"));

  ui.pointerDown(3, {10, 10});
  EXPECT_TRUE(h.pressed());
  ui.pointerMove(3, {10, 10});   // no movement, no drag
  ui.pointerMove(3, {900, 10});  // off the pad: still its pointer
  ui.pointerMove(4, {20, 20});   // a pointer that never pressed anything
  ui.pointerUp(3, {900, 10});
  EXPECT_FALSE(h.pressed());
  EXPECT_EQ(seen, (std::vector<std::string>{"down3@10", "drag3@900", "up3@900"}));
}

TEST_F(UiSystemTest, HidingThePressedObjectSendsNoMoreEvents) {
  Image& pad = widget("pad", {0, 0, 400, 400});
  PointerHandler& h = pad.gameObject().addComponent<PointerHandler>();
  int ups = 0;
  h.onPointerUp.addListener([&](const PointerEvent&) { ++ups; });
  ui.pointerDown(1, {10, 10});
  pad.gameObject().setActive(false);
  // Hiding clears the pressed state straight away, without waiting for a frame.
  EXPECT_FALSE(h.pressed());
  ui.pointerUp(1, {10, 10});
  EXPECT_EQ(ups, 0);
  EXPECT_FALSE(ui.isPressed(1));

  pad.gameObject().setActive(true);
  ui.pointerDown(1, {10, 10});
  eng.destroy(pad.gameObject());
  // After this frame pad and h refer to a destroyed object, so the rest of the test touches only
  // ui and ups.
  eng.frame(1.f / 60);
  ui.pointerMove(1, {30, 30});  // its target is gone: nothing to call
  ui.pointerUp(1, {30, 30});
  EXPECT_EQ(ups, 0);
}

}  // namespace
