// The interface on screens that are not the reference canvas: widgets keep their proportions
// and the edge they hold on to, the pointer finds them where they are drawn, and text is laid
// out at the size it covers on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

using namespace engine;

namespace {

struct Screen {
  float w, h;
};
const Screen kScreens[] = {{1280, 720}, {960, 720}, {1680, 720}, {720, 720},
                           {1280, 400}, {640, 360}, {3840, 2160}};

TEST(UiLayoutTest, AnchoredRectsKeepTheirShapeAndTheirEdgeOnEveryScreen) {
  // A box at the top left, one at the right edge, one in the middle at the bottom.
  const Rect topLeft{20, 16, 250, 56}, right{1180, 16, 84, 56}, bottom{540, 620, 200, 70};
  for (const Screen s : kScreens) {
    const std::string at = std::to_string(int(s.w)) + "x" + std::to_string(int(s.h));
    const Vec2 screen{s.w, s.h};
    const float k = interfaceScale(screen);
    const Rect a = Placement::of(Anchor::Start, Anchor::Start, screen).toScreen(topLeft);
    const Rect b = Placement::of(Anchor::End, Anchor::Start, screen).toScreen(right);
    const Rect c = Placement::of(Anchor::Middle, Anchor::End, screen).toScreen(bottom);
    for (const auto& [placed, ref] :
         {std::pair{a, topLeft}, std::pair{b, right}, std::pair{c, bottom}}) {
      EXPECT_FLOAT_EQ(placed.w / placed.h, ref.w / ref.h) << at;  // not squashed
      EXPECT_FLOAT_EQ(placed.w, ref.w * k) << at;
      EXPECT_GE(placed.x, 0) << at;  // nothing cut off
      EXPECT_LE(placed.x + placed.w, s.w + 0.01f) << at;
      EXPECT_LE(placed.y + placed.h, s.h + 0.01f) << at;
    }
    EXPECT_NEAR(a.x, 20 * k, 1e-3f) << at;
    EXPECT_NEAR(s.w - (b.x + b.w), 16 * k, 1e-3f) << at;  // the same margin to the right edge
    EXPECT_NEAR(s.h - (c.y + c.h), 30 * k, 1e-3f) << at;
    EXPECT_NEAR(c.x + c.w / 2, s.w / 2, 1e-3f) << at;
  }
  // Full width stretches: a backdrop covers any screen.
  const Rect back =
      Placement::of(Anchor::Stretch, Anchor::Stretch, {1680, 720}).toScreen({0, 0, 1280, 720});
  EXPECT_FLOAT_EQ(back.w, 1680);
  EXPECT_FLOAT_EQ(back.h, 720);
}

TEST(UiLayoutTest, AutoAnchorsFollowTheParentWidgetOrTheRectsThird) {
  const struct {
    float start, length;
    Anchor want;
  } cases[] = {{20, 250, Anchor::Start},   {1180, 84, Anchor::End},   {540, 200, Anchor::Middle},
               {0, 1280, Anchor::Stretch}, {300, 100, Anchor::Start}, {400, 100, Anchor::Middle}};
  for (const auto& c : cases)
    EXPECT_EQ(autoAnchor(c.start, c.length, 1280), c.want) << c.start << "+" << c.length;

  Engine eng;
  GameObject& panel = eng.createObject("Panel");
  auto& back = panel.addComponent<Button>();
  back.rect = {290, 150, 700, 420};  // the middle
  GameObject& ok = eng.createObject("OK", &panel.transform());
  auto& okButton = ok.addComponent<Button>();
  okButton.rect = {540, 500, 200, 70};  // by itself it would hold to the bottom
  EXPECT_EQ(okButton.resolvedAnchorY(), Anchor::Middle);
  okButton.anchorY = Anchor::End;
  EXPECT_EQ(okButton.resolvedAnchorY(), Anchor::End);
  // A stretched backdrop passes nothing on: what lies on it places itself.
  back.rect = {0, 0, 1280, 720};
  okButton.anchorY = Anchor::Auto;
  EXPECT_EQ(back.resolvedAnchorX(), Anchor::Stretch);
  EXPECT_EQ(okButton.resolvedAnchorY(), Anchor::End);
}

TEST(UiLayoutTest, PointersFindWidgetsWhereTheyAreDrawn) {
  Engine eng;
  auto& ui = eng.service<UiSystem>();
  ui.setScreenSize(1680, 720);  // 21:9: the right edge is 400 pixels further than stretched
  GameObject& g = eng.createObject("Pause");
  auto& pause = g.addComponent<Button>();
  pause.rect = {1180, 16, 84, 56};
  int clicks = 0;
  pause.onClick.addListener([&] { ++clicks; });
  GameObject& s = eng.createObject("Volume");
  auto& slider = s.addComponent<Slider>();
  slider.rect = {1000, 600, 200, 40};
  eng.frame(1.f / 60);

  const Rect placed = ui.screenRect(pause);
  EXPECT_FLOAT_EQ(placed.x + placed.w, 1680 - 16);
  auto click = [&](Vec2 at) {
    ui.pointerDown(0, at);
    ui.pointerUp(0, at);
  };
  click(placed.center());
  EXPECT_EQ(clicks, 1);
  // Where a stretched canvas would have put it there is nothing now.
  click({(1180 + 42) * 1680 / 1280.f - 200, 44});
  EXPECT_EQ(clicks, 1);
  // A slider reads the point on its own rect: three quarters along is 0.75.
  const Rect sr = ui.screenRect(slider);
  click({sr.x + 0.75f * sr.w, sr.y + sr.h / 2});
  EXPECT_NEAR(slider.normalizedValue(), 0.75f, 0.01f);
}

// Records what a widget asks to be drawn.
struct Recorder final : InterfacePainter {
  std::vector<Rect> quads;
  std::vector<std::pair<Rect, float>> texts;
  void quad(float x0, float y0, float x1, float y1, Color) override {
    quads.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  void polygonFan(std::span<const Vec2>, Color) override {}
  void text(std::string_view, const Rect& r, float size, TextAlign, Color) override {
    texts.push_back({r, size});
  }
  Color controlTint(const GameObject&, Color c, bool) const override { return c; }
  void later(const InterfaceDrawable&) override {}
};

TEST(UiLayoutTest, TextIsLaidOutAtItsSizeOnTheScreen) {
  Engine eng;
  eng.service<UiSystem>().setScreenSize(3840, 2160);
  GameObject& g = eng.createObject("Label");
  auto& t = g.addComponent<Text>();
  t.rect = {20, 16, 250, 56};
  t.fontSize = 30;
  t.text = "0/500";
  eng.frame(1.f / 60);
  std::vector<const DrawProxy*> order;
  eng.service<DrawRegistry>().interfaceOrder(order);
  ASSERT_EQ(order.size(), 1u);
  Recorder r;
  order[0]->drawable()->draw(r);
  ASSERT_EQ(r.texts.size(), 1u);
  // Three times the reference: 90 pixels high glyphs, not 30 stretched.
  EXPECT_FLOAT_EQ(r.texts[0].second, 90);
  EXPECT_FLOAT_EQ(r.texts[0].first.x, 60);
  EXPECT_FLOAT_EQ(r.texts[0].first.w, 750);
  EXPECT_EQ(eng.service<DrawRegistry>().interfaceExtent(), (Vec2{3840, 2160}));
}

}  // namespace
