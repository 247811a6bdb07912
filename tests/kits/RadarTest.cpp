#include "kits/Radar.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/DrawRegistry.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Canvas.h"

using namespace engine;

namespace {

// Keeps the blips' squares and counts everything else.
struct CountingPainter final : InterfacePainter {
  std::vector<Vec2> quads;  // centres
  int fans = 0, texts = 0;
  void quad(float x0, float y0, float x1, float y1, Color) override {
    quads.push_back({(x0 + x1) / 2, (y0 + y1) / 2});
  }
  void polygonFan(std::span<const Vec2>, Color) override { ++fans; }
  void text(std::string_view, const Rect&, float, TextAlign, Color) override { ++texts; }
  Color controlTint(const GameObject&, Color c, bool) const override { return c; }
  void later(const InterfaceDrawable&) override {}
  int calls() const { return static_cast<int>(quads.size()) + fans + texts; }
};

// A 180-wide map of 80 m: 90 canvas units to the rim, 1.125 units a metre.
struct RadarTest : ::testing::Test {
  static constexpr float kScale = 90.f / 80.f;
  Engine eng;
  GameObject& canvas = eng.createObject("Canvas");
  GameObject& player = eng.createObject("Player");
  GameObject& cam = eng.createObject("Camera");
  Radar& radar = eng.createObject("Radar", &canvas.transform()).addComponent<Radar>();

  void SetUp() override {
    canvas.addComponent<Canvas>();
    radar.rect = {1000, 20, 180, 180};
    radar.kinds = {{"Soldier", {1, 0, 0, 1}, 6, true, false},
                   {"Traffic", {1, 1, 0, 1}, 5, false, false},
                   {"Building", {0.5f, 0.5f, 0.5f, 1}, 4, false, true}};
    radar.track(&player.transform(), &cam);
    eng.frame(1.f / 60);
  }
  GameObject& thing(const char* tag, Vec3 at, GameObject* parent = nullptr) {
    GameObject& g = eng.createObject(tag, parent ? &parent->transform() : nullptr);
    g.tag = tag;
    g.transform().setPosition(at);
    return g;
  }
  std::vector<Radar::Blip> blips() const {
    std::vector<Radar::Blip> out;
    radar.collect(out);
    return out;
  }
  Vec2 centre() const { return {1090, 110}; }
};

TEST_F(RadarTest, PlacesBlipsNorthUpOrTurnedWithTheCamera) {
  struct Case {
    bool headingUp;
    float camYaw;
    Vec3 playerAt, soldierAt;
    Vec2 expect;  // canvas offset from the centre, in metres (x right, y down)
  };
  const Case cases[] = {
      {false, 90, {0, 0, 0}, {0, 0, 40}, {0, -40}},        // north is up whatever the camera
      {true, 90, {0, 0, 0}, {0, 0, 40}, {-40, 0}},         // facing east: north is to the left
      {true, 0, {0, 0, 0}, {30, 0, 0}, {30, 0}},           // facing north: east to the right
      {true, 180, {0, 0, 0}, {0, 0, 40}, {0, 40}},         // facing south: north below
      {true, -90, {0, 0, 0}, {0, 0, 40}, {40, 0}},         // facing west: north to the right
      {false, 0, {10, 3, -20}, {-10, 9, -20}, {-20, 0}},   // offsets from the body, height ignored
      {true, 45, {0, 0, 0}, {20, 0, 20}, {0, -28.2843f}},  // straight ahead on the diagonal
  };
  GameObject& soldier = thing("Soldier", {});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "headingUp " << c.headingUp << " yaw " << c.camYaw);
    radar.headingUp = c.headingUp;
    cam.transform().setEulerAngles({20, c.camYaw, 0});  // a pitched camera turns the map the same
    player.transform().setPosition(c.playerAt);
    soldier.transform().setPosition(c.soldierAt);
    const auto b = blips();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0].position.x, centre().x + c.expect.x * kScale, 0.01f);
    EXPECT_NEAR(b[0].position.y, centre().y + c.expect.y * kScale, 0.01f);
    EXPECT_FALSE(b[0].onRim);
  }
}

TEST_F(RadarTest, PastTheRangeKindsAreHeldOnTheRimOrDropped) {
  radar.headingUp = false;
  thing("Soldier", {0, 0, 500});
  thing("Traffic", {0, 0, -81});
  thing("Traffic", {79, 0, 0});
  const auto b = blips();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].kind, 0);
  EXPECT_TRUE(b[0].onRim);
  EXPECT_NEAR(b[0].position.x, centre().x, 0.01f);
  EXPECT_NEAR(b[0].position.y, centre().y - (90 - 3), 0.01f);  // its whole square inside
  EXPECT_EQ(b[1].kind, 1);  // the one just inside; the one just past is gone
  EXPECT_FALSE(b[1].onRim);
  EXPECT_NEAR(b[1].position.x, centre().x + 79 * kScale, 0.01f);
}

TEST_F(RadarTest, ShowsOnlyActiveObjectsOfItsKindsAndNotTheTrackedBody) {
  thing("Soldier", {0, 0, 10});
  thing("Soldier", {0, 0, 20}).setActive(false);
  GameObject& squad = eng.createObject("Squad");
  thing("Soldier", {0, 0, 30}, &squad);
  squad.setActive(false);
  thing("Grass", {0, 0, 5});
  GameObject& dying = thing("Traffic", {5, 0, 0});
  player.tag = "Traffic";  // a public car being driven is not a blip of itself
  ASSERT_EQ(blips().size(), 2u);
  eng.destroy(dying);
  const auto b = blips();  // destroy pending: gone from the map before the end of the frame
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(b[0].position.y, centre().y - 10 * kScale, 0.01f);
}

TEST_F(RadarTest, BuildingsShowTheirFootprintUnlessItCrossesTheRim) {
  radar.headingUp = false;
  GameObject& near = thing("Building", {0, 0, 20});
  near.addComponent<BoxCollider>().setSize({10, 30, 6});
  GameObject& edge = thing("Building", {0, 0, 78});
  edge.addComponent<BoxCollider>().setSize({10, 30, 10});
  thing("Building", {-20, 0, 0});  // no collider: a dot
  auto b = blips();
  ASSERT_EQ(b.size(), 3u);
  ASSERT_EQ(b[0].corners, 4);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (Vec2 p : b[0].footprint) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_NEAR(maxX - minX, 10 * kScale, 0.01f);
  EXPECT_NEAR(maxY - minY, 6 * kScale, 0.01f);
  EXPECT_NEAR(maxY, centre().y - 17 * kScale, 0.01f);
  EXPECT_EQ(b[1].corners, 0);
  EXPECT_EQ(b[2].corners, 0);
  // Turned 90 degrees (the map, not the building) the long side runs up the map.
  radar.headingUp = true;
  cam.transform().setEulerAngles({0, 90, 0});
  b = blips();
  minY = 1e9f, maxY = -1e9f;
  for (Vec2 p : b[0].footprint) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  EXPECT_NEAR(maxY - minY, 10 * kScale, 0.01f);
}

TEST_F(RadarTest, DrawsNothingWithoutATrackedBodyOrWhileItsCanvasIsHidden) {
  thing("Soldier", {0, 0, 10});
  CountingPainter painter;
  radar.draw(painter);
  EXPECT_EQ(painter.quads.size(), 1u);  // the soldier
  EXPECT_GT(painter.fans, 1);           // disc, rim, arrow

  GameObject& hud = eng.createObject("Hud");
  radar.canvas = &hud;
  hud.setActive(false);
  CountingPainter hidden;
  radar.draw(hidden);
  EXPECT_EQ(hidden.calls(), 0);
  hud.setActive(true);

  radar.track(nullptr, &cam);
  CountingPainter none;
  radar.draw(none);
  EXPECT_EQ(none.calls(), 0);
  EXPECT_TRUE(blips().empty());

  GameObject& body = eng.createObject("Body");
  radar.tracked = &body.transform();
  eng.destroy(body);
  eng.frame(1.f / 60);  // a destroyed body reads as none
  CountingPainter gone;
  radar.draw(gone);
  EXPECT_EQ(gone.calls(), 0);
}

TEST_F(RadarTest, TrackRepointsTheCentreAndTheHeading) {
  thing("Soldier", {0, 0, 40});
  GameObject& car = eng.createObject("Car");
  car.transform().setPosition({0, 0, 20});
  GameObject& carCam = eng.createObject("CarCamera");
  carCam.transform().setEulerAngles({0, 180, 0});
  cam.transform().setEulerAngles({0, 0, 0});
  auto b = blips();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(b[0].position.y, centre().y - 40 * kScale, 0.01f);
  radar.track(&car.transform(), &carCam);
  b = blips();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(b[0].position.x, centre().x, 0.01f);
  EXPECT_NEAR(b[0].position.y, centre().y + 20 * kScale, 0.01f);  // behind the car's camera
}

TEST_F(RadarTest, DrawsThroughTheInterfaceUnderItsCanvas) {
  thing("Soldier", {0, 0, 10});
  DrawRegistry& registry = eng.service<DrawRegistry>();
  std::vector<const DrawProxy*> order;
  registry.interfaceOrder(order);
  ASSERT_EQ(order.size(), 1u);
  CountingPainter painter;
  order[0]->drawable()->draw(painter);
  EXPECT_EQ(painter.quads.size(), 1u);
  canvas.getComponent<Canvas>()->setEnabled(false);
  registry.interfaceOrder(order);
  EXPECT_TRUE(order.empty());
  radar.setEnabled(false);
  canvas.getComponent<Canvas>()->setEnabled(true);
  registry.interfaceOrder(order);
  EXPECT_TRUE(order.empty());
}

}  // namespace
