// A pad plays the game as the keyboard does: SDL's virtual game controller stands in for one, so
// no pad is needed here. The objective panel is a menu (d-pad and A), the left stick walks the
// robot, the d-pad turns it into the car, the stick drives it; triggers and buttons hold the
// keyboard's keys, rumble reaches the pad and a pad that goes away lets go of everything.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

#include "content/GameplayChecks.h"
#include "content/PadFeedback.h"
#include "content/SceneList.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/drivers/SdlGamepad.h"
#include "platform/ui/Text.h"
#include "progress/ProgressStore.h"

namespace {

using engine::SdlGamepad;

struct Rumbled {
  int calls = 0;
  Uint16 low = 0, high = 0;
};

int SDLCALL onRumble(void* user, Uint16 low, Uint16 high) {
  auto* r = static_cast<Rumbled*>(user);
  ++r->calls;
  r->low = low;
  r->high = high;
  return 0;
}

class SdlGamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgressStore::install(nullptr);
    for (auto [key, value] : {std::pair{"TutorialDone", 1}, std::pair{"FirstTime", 1},
                              std::pair{"Mode", 0}, std::pair{"SelectedLevelCarrerMode", 0}})
      ProgressStore::current().setInt(key, value);
    eng.random().setSeed(1);
    content::registerScenes(eng);
    eng.loadSceneNow(eng.sceneIndex("Gameplay"));
    pad.emplace(eng, nullptr);
    plugIn();
  }
  void TearDown() override {
    unplug();
    pad.reset();
  }

  void plugIn() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "Test pad";
    d.userdata = &rumbled;
    d.Rumble = &onRumble;
    const int index = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(index, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    run(1);
    ASSERT_EQ(pad->connected(), 1);
  }
  void unplug() {
    if (!joystick) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    run(1);
  }

  // Frames as the window runs them: the pad's events, then the engine's frame.
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      SDL_Event e;
      SDL_PumpEvents();
      while (SDL_PollEvent(&e)) pad->handle(e);
      pad->frame(1.f / 60);
      eng.frame(1.f / 60);
    }
  }
  void press(SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(joystick, b, 1);
    run(1);
    SDL_JoystickSetVirtualButton(joystick, b, 0);
    run(1);
  }
  void stick(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick, a, v); }
  engine::Vec3 at(const char* path) {
    engine::GameObject* g = eng.find(path);
    EXPECT_NE(g, nullptr) << path;
    return g ? g->transform().position() : engine::Vec3{};
  }

  engine::Engine eng;
  std::optional<SdlGamepad> pad;
  SDL_Joystick* joystick = nullptr;
  Rumbled rumbled;
};

TEST_F(SdlGamepadTest, MenuRobotAndCarOnThePad) {
  run(2);
  ASSERT_EQ(content::shownPanels(), std::optional<std::string>("objective"));
  // A alone is the jump key while no button is chosen; the d-pad chooses OK, A clicks it.
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(content::shownPanels(), std::optional<std::string>("objective"));
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(content::shownPanels(), std::optional<std::string>("none"));
  EXPECT_TRUE(eng.input().padInUse());
  run(60);

  // The left stick, pushed forward past its dead zone, walks the robot forward.
  const engine::Vec3 start = at("PlayerRig/Robot");
  stick(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  run(120);
  EXPECT_FLOAT_EQ(eng.input().getAxis("Vertical"), 1);
  EXPECT_GT(engine::distance(at("PlayerRig/Robot"), start), 2) << "the robot did not walk";
  stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
  run(30);
  EXPECT_EQ(eng.input().getAxis("Vertical"), 0);

  // D-pad right is the car key: the robot becomes the car, and the stick drives it.
  press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  run(2);
  ASSERT_TRUE(eng.find("PlayerCar") && eng.find("PlayerCar")->activeInHierarchy());
  const engine::Vec3 parked = at("PlayerCar");
  stick(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  run(180);
  stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_GT(engine::distance(at("PlayerCar"), parked), 5) << "the car did not drive";

  // Start pauses, and the pause panel's legend names the pad's buttons while it is in use.
  press(SDL_CONTROLLER_BUTTON_START);
  run(1);
  ASSERT_EQ(content::shownPanels(), std::optional<std::string>("pause"));
  auto legend = [&] {
    engine::GameObject* g = eng.find("Canvas/PausePanel/Keys");
    auto* t = g ? g->getComponent<engine::Text>() : nullptr;
    return t ? t->text : std::string("no legend");
  };
  EXPECT_EQ(legend(), content::PadLegend::kPadKeys);
  eng.input().setPadInUse(false);  // the keyboard or the mouse was used
  run(1);
  EXPECT_EQ(legend().rfind("W A S D", 0), 0u) << legend();
}

TEST_F(SdlGamepadTest, SticksHaveADeadZoneAndTheRightOneLooks) {
  struct Case {
    Sint16 raw;
    float want;
  } cases[] = {{0, 0}, {5000, 0}, {-6000, 0}, {32767, 1}, {-32768, -1}, {16384, 0.375f}};
  for (const Case& c : cases) {
    stick(SDL_CONTROLLER_AXIS_LEFTX, c.raw);
    run(1);
    EXPECT_NEAR(eng.input().getAxis("Horizontal"), c.want, 0.01f) << c.raw;
  }
  stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
  // Full right stick: kLookPerSecond a second, up looks up.
  stick(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  stick(SDL_CONTROLLER_AXIS_RIGHTY, 0);
  run(2);
  EXPECT_NEAR(eng.input().getAxis("Mouse X"), SdlGamepad::kLookPerSecond / 60, 1e-4f);
  stick(SDL_CONTROLLER_AXIS_RIGHTX, 0);
  stick(SDL_CONTROLLER_AXIS_RIGHTY, -32768);
  run(2);
  EXPECT_NEAR(eng.input().getAxis("Mouse X"), 0, 1e-6f);
  EXPECT_NEAR(eng.input().getAxis("Mouse Y"), SdlGamepad::kLookPerSecond / 60, 1e-4f);
}

TEST_F(SdlGamepadTest, ButtonsAndTriggersHoldTheKeyboardsKeys) {
  // Past the objective panel, so that the pad plays rather than chooses buttons.
  run(2);
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(content::shownPanels(), std::optional<std::string>("none"));
  struct Case {
    SDL_GameControllerButton button;
    int key;
  } cases[] = {{SDL_CONTROLLER_BUTTON_A, engine::key::Space},
               {SDL_CONTROLLER_BUTTON_B, engine::key::T},
               {SDL_CONTROLLER_BUTTON_X, engine::key::X},
               {SDL_CONTROLLER_BUTTON_Y, engine::key::Y},
               {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, engine::key::Q},
               {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, engine::key::E},
               {SDL_CONTROLLER_BUTTON_LEFTSTICK, engine::key::G},
               {SDL_CONTROLLER_BUTTON_RIGHTSTICK, engine::key::C},
               {SDL_CONTROLLER_BUTTON_BACK, engine::key::F}};
  for (const Case& c : cases) {
    SDL_JoystickSetVirtualButton(joystick, c.button, 1);
    run(1);
    EXPECT_TRUE(eng.input().getKey(c.key)) << "pad button " << c.button;
    SDL_JoystickSetVirtualButton(joystick, c.button, 0);
    run(1);
    EXPECT_FALSE(eng.input().getKey(c.key)) << "pad button " << c.button;
  }
  // The right trigger is fire on foot and the vehicle guns; half way is the threshold. (The
  // virtual pad's trigger axes span the whole range, read as 0 to 1: -10000 is about a third.)
  stick(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -10000);
  run(1);
  EXPECT_FALSE(eng.input().getKey('a'));
  stick(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  stick(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  run(1);
  EXPECT_TRUE(eng.input().getKey('a'));
  EXPECT_TRUE(eng.input().getKey('v'));
  EXPECT_TRUE(eng.input().getKey(engine::key::H));

  // Rumble goes to the pad.
  eng.input().rumble(0.5f, 0.2f);
  EXPECT_EQ(rumbled.calls, 1);
  EXPECT_NEAR(rumbled.low, 32768, 2);

  // Unplugged while held: nothing stays held.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  stick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  run(1);
  ASSERT_TRUE(eng.input().getKey(engine::key::Space));
  unplug();
  run(1);
  EXPECT_EQ(pad->connected(), 0);
  for (int k : {engine::key::Space, int{'a'}, int{'v'}, engine::key::H})
    EXPECT_FALSE(eng.input().getKey(k)) << k;
  EXPECT_EQ(eng.input().getAxis("Horizontal"), 0);
  // Plugged in again, it plays again.
  plugIn();
  press(SDL_CONTROLLER_BUTTON_X);
  EXPECT_EQ(pad->connected(), 1);
}

}  // namespace
