/*
 * Checks the help overlay of a vehicle scene: the key names it writes, when it is visible and how
 * it sets the scene light. The fixture builds a player, a car with one door and the overlay's
 * object tree, while each test adds the controller and then the overlay itself. That order
 * matters, because the overlay looks for a controller and fills in its texts as soon as it is
 * added. From then on it follows the player: hidden on foot, visible while the player object is
 * switched off in the car.
 */
#include "vehicles/ExampleSceneFree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kits/VehicleController.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/render/Light.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "vehicles/VehicleSceneController.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;
const char* const kTexts[] = {"ControlText", "Enter_ExitVehicle", "StartTheVehicle",
                              "ReloadScene", "HandBrake",         "SwitchCameras",
                              "Pause"};

// A vehicle scene with the help overlay: Help/Canvas/Background holds the picture and the texts.
struct HelpOverlayTest : ::testing::Test {
  // Must stay the first member: the references below are initialised from it in order of
  // declaration.
  Engine eng;
  GameObject& player = eng.createObject("Robot");
  GameObject& car = eng.createObject("Car");
  VehicleSceneController* controller = nullptr;
  GameObject& help = eng.createObject("Help");
  GameObject& canvas = eng.createObject("Canvas", &help.transform());
  GameObject& background = eng.createObject("Background", &canvas.transform());
  std::vector<GameObject*> texts;

  void SetUp() override {
    log::setQuiet(true);
    auto& kit = car.addComponent<VehicleController>();
    GameObject& door = eng.createObject("Door", &car.transform());
    door.transform().setPosition({1, 0, 0});
    kit.doors.push_back(&door);
    background.addComponent<Image>();
    for (const char* name : kTexts) {
      // The object name is also the last part of the path by which text() finds it, and the
      // overlay has to find its texts in the same tree.
      GameObject& t = eng.createObject(name, &background.transform());
      t.addComponent<Text>();
      texts.push_back(&t);
    }
  }
  // The quiet setting belongs to the whole process, so it is put back for the tests that follow.
  void TearDown() override { log::setQuiet(false); }

  // Kept out of SetUp so that a test can leave the controller out or change its keys before the
  // overlay reads them.
  VehicleSceneController& addController() {
    controller = &eng.createObject("VehicleScene").addComponent<VehicleSceneController>();
    controller->vehicles = {&car};
    controller->player = &player;
    controller->startInPlayer = true;
    return *controller;
  }
  ExampleSceneFree& addOverlay() { return help.addComponent<ExampleSceneFree>(); }
  std::string text(const char* name) {
    return help.transform()
        .find(std::string("Canvas/Background/") + name)
        ->gameObject()
        .getComponent<Text>()
        ->text;
  }
  // The background decides the result. Each text is compared with it on the way, so a text that
  // stays behind fails the test even when the returned value is the expected one.
  bool shown() const {
    for (GameObject* t : texts)
      if (t->activeSelf() != background.activeSelf()) ADD_FAILURE() << t->name << " out of step";
    return background.activeSelf();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(kFrame);
  }
};

TEST_F(HelpOverlayTest, TextsNameTheConfiguredKeys) {
  struct Case {
    const char* name;
    ControlsFree keys;
    std::vector<std::pair<const char*, const char*>> want;
  } cases[] = {
      {"defaults",
       {},
       {{"Enter_ExitVehicle", "Enter/Exit Vehicle: T"},
        {"StartTheVehicle", "Start the vehicle: F"},
        {"ReloadScene", "Reload Scene: R"},
        {"HandBrake", "Hand Brake: Space"},
        {"SwitchCameras", "Switch Cameras: C"},
        {"Pause", "Pause: P"}}},
      {"keys of the scene's own",
       [] {
         // Only three keys change here; the other commands keep their defaults.
         ControlsFree k;
         k.enterEndExit = key::E;
         k.handBrakeInput = key::LeftShift;
         k.pause = key::Escape;
         return k;
       }(),
       {{"Enter_ExitVehicle", "Enter/Exit Vehicle: E"},
        {"HandBrake", "Hand Brake: LeftShift"},
        {"Pause", "Pause: Escape"}}},
  };
  auto& c0 = addController();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The keys have to be in place before the overlay is added. No frame runs between adding it
    // and reading the texts, so a later change would not be seen here.
    c0.controls = c.keys;
    auto& overlay = addOverlay();
    EXPECT_EQ(overlay.controls.get(), &c0);
    EXPECT_EQ(overlay.player.get(), &player);
    for (auto [path, line] : c.want) EXPECT_EQ(text(path), line) << path;
    EXPECT_EQ(text("ControlText"), "");  // the heading keeps its own words
    // Only the component goes, not its object. The frame after it completes the removal, so the
    // next case works with a single new overlay on the same texts.
    eng.destroy(overlay);
    frames(1);
  }
}

TEST_F(HelpOverlayTest, ShowsWhileDrivingAndHidesOnFoot) {
  addController();
  auto& overlay = addOverlay();
  frames(1);
  EXPECT_FALSE(shown());
  // One unit from the car's door at {1, 0, 0}, well within reach.
  player.transform().setPosition({1, 0, 1});
  eng.input().setKey(key::T, true);
  frames(1);
  eng.input().setKey(key::T, false);
  ASSERT_FALSE(player.activeSelf());  // in the car
  // One more frame after getting in, so the result does not depend on whether the overlay or the
  // controller is updated first.
  frames(1);
  EXPECT_TRUE(shown());
  overlay.UIVisualizer = false;
  frames(1);
  EXPECT_FALSE(shown());
  overlay.UIVisualizer = true;
  frames(1);
  EXPECT_TRUE(shown());
  // 50 frames are about 0.83 s.
  for (int i = 0; i < 50; ++i) frames(1);  // past the block after getting in
  eng.input().setKey(key::T, true);
  frames(1);
  eng.input().setKey(key::T, false);
  ASSERT_TRUE(player.activeSelf());
  frames(1);
  EXPECT_FALSE(shown());
}

TEST_F(HelpOverlayTest, WithoutAControllerItHidesForGood) {
  auto& overlay = addOverlay();
  EXPECT_TRUE(overlay.controllsIsNull);
  EXPECT_FALSE(overlay.UIVisualizer);
  EXPECT_FALSE(shown());
  // With a controller, a player object that is switched off means driving and shows the overlay.
  // Without one it must change nothing.
  player.setActive(false);
  frames(3);
  EXPECT_FALSE(shown());
  EXPECT_EQ(text("Pause"), "");
}

TEST_F(HelpOverlayTest, LightsTheSceneFullyAtStart) {
  GameObject& sun = eng.createObject("Sun");
  auto& light = sun.addComponent<Light>();
  // Every value starts away from its target and the light's object is switched off, so each has to
  // be set for the test to pass.
  light.intensity = 0.3f;
  light.reflectionIntensity = 0.2f;
  sun.setActive(false);
  addController();
  auto& overlay = addOverlay();
  // Assigned after the overlay was added, which works because the light is set up in the first
  // frame and not on adding.
  overlay.DirectionalLight = &light;
  frames(1);
  EXPECT_TRUE(sun.activeSelf());
  EXPECT_FLOAT_EQ(light.intensity, 1);
  EXPECT_FLOAT_EQ(light.reflectionIntensity, 1);
  const Color white{1, 1, 1, 1};
  EXPECT_EQ(light.ambientColor.r, white.r);
  EXPECT_EQ(light.ambientColor.g, white.g);
  EXPECT_EQ(light.ambientColor.b, white.b);
  EXPECT_EQ(light.ambientColor.a, white.a);
}

}  // namespace
