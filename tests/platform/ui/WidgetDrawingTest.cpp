// Widgets draw themselves through the painter (the renderer in the game, a recorder here), and
// the interface draws, and takes pointers, in scene order grouped by canvas, whatever order the
// widgets were switched on in.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/DrawRegistry.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace engine;

namespace {

// Writes each call down as a line; controls held by a pointer are named in `pressed`.
struct RecordingPainter final : InterfacePainter {
  // Holds one line per painter call since the last call of frame, which hands the text over and
  // empties it, so each comparison sees a single drawing pass.
  std::ostringstream out;
  const GameObject* pressed = nullptr;
  // Widgets that asked for a second turn on top. The pointers are borrowed, and frame drops them
  // once they have been used.
  std::vector<const InterfaceDrawable*> deferred;

  static std::string c(Color k) {
    std::ostringstream s;
    s << k.r << "," << k.g << "," << k.b << "," << k.a;
    return s.str();
  }
  void quad(float x0, float y0, float x1, float y1, Color k) override {
    out << "quad " << x0 << " " << y0 << " " << x1 << " " << y1 << " " << c(k) << "\n";
  }
  void polygonFan(std::span<const Vec2> pts, Color k) override {
    out << "fan";
    for (Vec2 p : pts) out << " " << p.x << "," << p.y;
    out << " " << c(k) << "\n";
  }
  // The alignment is written as its number, so the expected strings depend on the values of
  // TextAlign: Right shows as 2.
  void text(std::string_view s, const Rect& r, float size, TextAlign align, Color k) override {
    out << "text '" << s << "' " << r.x << " " << r.y << " " << r.w << " " << r.h << " " << size
        << " " << static_cast<int>(align) << " " << c(k) << "\n";
  }
  Color controlTint(const GameObject& g, Color k, bool interactable) const override {
    // Both marks replace the colour but keep its alpha. Locked is tested first, so it wins for a
    // control that is also held.
    if (!interactable) return {0, 0, 0, k.a};  // marks: dimmed
    if (&g == pressed) return {1, 0, 1, k.a};  // marks: held
    return k;
  }
  void later(const InterfaceDrawable& d) override {
    out << "later\n";
    deferred.push_back(&d);
  }
  // Everything the registry draws this frame, as the renderer does it.
  std::string frame(DrawRegistry& registry) {
    std::vector<const DrawProxy*> order;
    registry.interfaceOrder(order);
    // The first pass draws the widgets in registry order. Those that called later get their second
    // turn after it, which is how an open list covers widgets that follow it in the scene.
    for (const DrawProxy* p : order) p->drawable()->draw(*this);
    for (const InterfaceDrawable* d : deferred) d->drawOnTop(*this);
    deferred.clear();
    std::string s = out.str();
    out.str("");
    return s;
  }
};

struct WidgetDrawingTest : ::testing::Test {
  // Stands first because the references below are taken from it while the fixture is being built.
  Engine eng;
  DrawRegistry& registry = eng.service<DrawRegistry>();
  UiSystem& ui = eng.service<UiSystem>();
  RecordingPainter painter;

  template <class W>
  W& widget(const char* name, Rect r, Color c, Transform* parent = nullptr) {
    W& w = eng.createObject(name, parent).addComponent<W>();
    w.rect = r;
    w.color = c;
    return w;
  }
  // Names the widgets from back to front; an object with two widgets appears twice.
  std::string order() {
    std::string s;
    for (Widget* w : ui.drawOrder()) s += (s.empty() ? "" : " ") + w->gameObject().name;
    return s;
  }
};

TEST_F(WidgetDrawingTest, EachKindDrawsItselfThroughThePainter) {
  const Color blue{0, 0, 1, 1};
  struct Case {
    const char* what;
    // The fixture comes in as an argument because lambdas stored in a plain function pointer
    // cannot capture it.
    void (*make)(WidgetDrawingTest& t, Color c);
    const char* expect;
  } cases[] = {
      {"text, aligned, in its colour",
       [](WidgetDrawingTest& t, Color c) {
         Text& x = t.widget<Text>("t", {10, 20, 100, 30}, c);
         x.text = "Score";
         x.fontSize = 18;
         x.align = TextAlign::Right;
       },
       "text 'Score' 10 20 100 30 18 2 0,0,1,1\n"},
      {"text on a locked button is fainter",
       [](WidgetDrawingTest& t, Color c) {
         Button& b = t.widget<Button>("b", {0, 0, 50, 50}, c);
         b.interactable = false;
         // The label is a child of the locked button. It keeps its own blue and fades through
         // alpha, 1 to 0.6, while the button's quad turns black through controlTint.
         Text& x = t.widget<Text>("label", {0, 0, 50, 50}, c, &b.transform());
         x.text = "Go";
       },
       "quad 0 0 50 50 0,0,0,1\ntext 'Go' 0 0 50 50 24 1 0,0,1,0.6\n"},
      {"image: its fill polygon",
       [](WidgetDrawingTest& t, Color c) {
         Image& i = t.widget<Image>("i", {0, 0, 100, 10}, c);
         i.fillMethod = Image::FillMethod::Horizontal;
         // Half of the 100 wide rectangle puts the right edge of the polygon at x 50.
         i.setFillAmount(0.5f);
       },
       "fan 0,0 50,0 50,10 0,10 0,0,1,1\n"},
      {"image on a held button takes the held look",
       [](WidgetDrawingTest& t, Color c) {
         Button& b = t.widget<Button>("b", {0, 0, 4, 4}, c);
         // The image sits on the button's own object, and the painter compares objects, so both
         // widgets take the held mark.
         b.gameObject().addComponent<Image>().rect = {0, 0, 2, 2};
         t.painter.pressed = &b.gameObject();
       },
       "quad 0 0 4 4 1,0,1,1\nfan 0,0 2,0 2,2 0,2 1,0,1,1\n"},
      {"slider: track, fill to the value, knob",
       [](WidgetDrawingTest& t, Color c) {
         Slider& s = t.widget<Slider>("s", {0, 0, 100, 20}, c);
         // At 0.25 the fill ends at x 25 of 100 and the knob, 12 wide, is centred there, from 19
         // to 31. The track is 7 high in the middle of 20, hence 6.5 to 13.5.
         s.setValue(0.25f);
       },
       "quad 0 6.5 100 13.5 0,0,0.4,1\nquad 0 6.5 25 13.5 0,0,1,1\n"
       "quad 19 0 31 20 0.95,0.95,0.95,1\n"},
      {"dropdown: closed, no caption",
       [](WidgetDrawingTest& t, Color c) {
         // With no captionText the dropdown writes the chosen option itself, in the 200 - 6 - 20 =
         // 174 left between a margin of 6 and the arrow's box of 20.
         Dropdown& d = t.widget<Dropdown>("d", {0, 0, 200, 20}, c);
         d.options = {"Low", "High"};
         d.setValue(1);
       },
       "quad 0 0 200 20 0,0,1,1\ntext 'High' 6 0 174 20 10 0 1,1,1,1\n"
       "text '\u25BC' 180 0 20 20 8 1 1,1,1,1\n"},
      {"dropdown: open, its list drawn after the rest",
       [](WidgetDrawingTest& t, Color c) {
         Dropdown& d = t.widget<Dropdown>("d", {0, 0, 200, 20}, c);
         d.options = {"A"};
         // With a caption widget set, the dropdown draws just its box and arrow in the first pass;
         // the empty text line comes from this child.
         d.captionText = &t.widget<Text>("caption", {0, 0, 0, 0}, c, &d.transform());
         d.show();
         // Comes later in the scene than the dropdown, so its fan would cover a list drawn in the
         // first pass. The expected text has the list's quads after it.
         t.widget<Image>("after", {0, 0, 1, 1}, c);
       },
       "quad 0 0 200 20 0,0,1,1\ntext '\u25BC' 180 0 20 20 8 1 1,1,1,1\nlater\n"
       "text '' 0 0 0 0 24 1 0,0,1,1\nfan 0,0 1,0 1,1 0,1 0,0,1,1\n"
       "quad 0 20 200 40 0.97,0.97,0.98,1\nquad 0 20 200 40 0.75,0.85,1,1\n"
       "text 'A' 6 20 200 20 10 0 0.1,0.1,0.12,1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Transform* r : std::vector<Transform*>(eng.roots())) eng.destroy(r->gameObject());
    eng.frame(1.f / 60);
    // The button held in an earlier case is gone, and a new object could be given the same address
    // and be mistaken for it.
    painter.pressed = nullptr;
    c.make(*this, blue);
    EXPECT_EQ(painter.frame(registry), c.expect);
  }
}

TEST_F(WidgetDrawingTest, DrawOrderIsSceneOrderByCanvasWhateverTheOrderOfSwitchingOn) {
  GameObject& hud = eng.createObject("hud");
  hud.addComponent<Canvas>();
  // Rectangle and colour stay empty in this test, since only the order counts.
  Image& a = widget<Image>("a", {}, {}, &hud.transform());
  GameObject& b = eng.createObject("b", &hud.transform());
  b.addComponent<Image>();
  b.addComponent<Text>();  // two widgets on one object: component order
  widget<Image>("b-child", {}, {}, &b.transform());
  GameObject& popup = eng.createObject("popup");
  Canvas& top = popup.addComponent<Canvas>();
  top.sortingOrder = 2;
  widget<Image>("p", {}, {}, &popup.transform());
  // Under no canvas at all, yet it is drawn before p, whose canvas has order 2.
  widget<Image>("loose", {}, {});
  EXPECT_EQ(order(), "a b b b-child loose p");

  // Switched on again later, a widget keeps its place in the scene.
  a.setEnabled(false);
  EXPECT_EQ(order(), "b b b-child loose p");
  a.setEnabled(true);
  hud.setActive(false);
  hud.setActive(true);
  EXPECT_EQ(order(), "a b b b-child loose p");

  // Moving in the scene moves it in the drawing.
  a.transform().setSiblingIndex(1);
  EXPECT_EQ(order(), "b b b-child a loose p");
  top.sortingOrder = -1;
  EXPECT_EQ(order(), "p b b b-child a loose");
  // Back at 0, popup's canvas no longer stands apart from hud's, so the place in the scene decides
  // where p is drawn.
  top.sortingOrder = 0;
  popup.transform().setParent(&b.transform());  // after b's child
  EXPECT_EQ(order(), "b b b-child p a loose");

  // A canvas switched off hides its part; a pending destroy hides its subtree this frame.
  top.setEnabled(false);
  EXPECT_EQ(order(), "b b b-child a loose");
  // By now b holds both b-child and popup, so a and loose are what remains, before as well as
  // after the frame that follows.
  eng.destroy(b);
  EXPECT_EQ(order(), "a loose");
  eng.frame(1.f / 60);
  EXPECT_EQ(order(), "a loose");
}

}  // namespace
