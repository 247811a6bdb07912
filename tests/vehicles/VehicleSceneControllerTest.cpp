/*
 * Drives the vehicle scene controller frame by frame through getting in and out, choosing a door,
 * the touch and keyboard schemes, switching vehicles, pausing, reloading and faulty set-ups. The
 * fixture creates vehicles, a player and a controller, and the controller reads its fields on the
 * first frame, so a test sets them before that and acts afterwards. A key press or a touch request
 * becomes an enter or exit in a later update, followed by a short block during which no further
 * change is carried out. Table tests share one engine across their cases, so each case destroys
 * its objects, switches the player back on where needed and runs a frame before the next.
 */
#include "vehicles/VehicleSceneController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kits/DriverPanels.h"
#include "kits/VehicleController.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CameraJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/TouchHoldButton.h"
#include "platform/ui/UiSystem.h"
#include "content/AdStack.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/SdkRuntime.h"
#include "services/AdManager.h"
#include "services/Ids.h"
#include "services/OstrelAdManager.h"
#include "services/Kavrex_AdCaller.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

// Counts what the vehicle side tells the player's driving panels.
struct PanelsProbe : DriverPanels {
  int in = 0, out = 0;
  // The probe is published for as long as it lives and withdrawn in its destructor, so no pointer
  // to it outlasts the test.
  PanelsProbe() { publish(this); }
  ~PanelsProbe() { withdraw(this); }
  void driverGotIn() override { ++in; }
  void driverGotOut() override { ++out; }
};

// A scene with vehicles whose doors stand where a case puts them, the player on foot under a
// parent object, and the vehicle scene controller, which starts on the first frame.
struct VehicleSceneTest : ::testing::Test {
  // Declared first because the player objects are created from it, and destroyed last, after the
  // probe has been withdrawn.
  Engine eng;
  PanelsProbe panels;
  GameObject& playerRoot = eng.createObject("PlayerRoot");
  GameObject& player = eng.createObject("Robot", &playerRoot.transform());
  GameObject* sceneObject = nullptr;
  VehicleSceneController* vsc = nullptr;

  void SetUp() override { log::setQuiet(true); }
  void TearDown() override { log::setQuiet(false); }

  // A vehicle at `at` with a door marker at each world offset from it.
  GameObject& vehicle(const std::string& name, Vec3 at, std::vector<Vec3> doors) {
    GameObject& v = eng.createObject(name);
    v.transform().setPosition(at);
    auto& vc = v.addComponent<VehicleController>();
    for (size_t i = 0; i < doors.size(); ++i) {
      GameObject& d = eng.createObject(name + "Door" + std::to_string(i), &v.transform());
      // Positions are in world space even for a child, so the vehicle's own position is added: a
      // door at {1.5, 0, 0} on a vehicle at {5, 1, 7} stands at {6.5, 1, 7}.
      d.transform().setPosition(at + doors[i]);
      vc.doors.push_back(&d);
    }
    return v;
  }
  VehicleSceneController& controller(std::vector<GameObject*> list, bool onFoot = true) {
    // Nothing starts here. Until the caller runs the first frame, it can still change the scheme,
    // the buttons or the starting vehicle.
    sceneObject = &eng.createObject("VehicleScene");
    vsc = &sceneObject->addComponent<VehicleSceneController>();
    for (GameObject* g : list) vsc->vehicles.push_back(g);
    vsc->player = &player;
    vsc->startInPlayer = onFoot;
    return *vsc;
  }
  // The result is dereferenced unchecked, so the index must belong to a vehicle that has a
  // controller.
  VehicleController& vc(int i) { return *vsc->controllerAt(i); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(kFrame);
  }
  // Rounded to whole frames: 0.3 s is 18 frames and 0.8 s is 48.
  void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }
  // The key goes down in the next frame and is let go after it.
  void press(int code) {
    // Exactly one frame sees the key down, so the checks right after a press look at what that
    // single update did.
    eng.input().setKey(code, true);
    frames(1);
    eng.input().setKey(code, false);
  }
  void standAt(Vec3 p) { player.transform().setPosition(p); }
  // Takes the parent into account: the player is not on foot when either it or its parent object
  // is switched off.
  bool onFoot() const { return player.activeInHierarchy(); }
};

TEST_F(VehicleSceneTest, ADoorMustBeNearerThanTheMinimumDistance) {
  struct Case {
    const char* name;
    int vehicles;
    float distance;
    bool enters;
  } cases[] = {
      {"one vehicle, at 3", 1, 3.f, false},
      {"one vehicle, at 2.99", 1, 2.99f, true},
      {"two vehicles, at 3", 2, 3.f, false},
      {"two vehicles, at 2.99", 2, 2.99f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GameObject*> list;
    for (int i = 0; i < c.vehicles; ++i)
      list.push_back(&vehicle("Car" + std::to_string(i), {i * 100.f, 0, 0}, {{1, 0, 0}}));
    auto& s = controller(list);
    frames(1);
    // The last vehicle is the target, so with two of them the search has to get past the first.
    // They stand 100 apart, which keeps the other door out of reach.
    const int target = c.vehicles - 1;
    // The door is one unit from the vehicle and the player stands the case's distance beyond it.
    // For the second of two cars at 2.99 that is x = 100 + 1 + 2.99 = 103.99. The limit itself, 3,
    // is already too far.
    standAt(list[target]->transform().position() + Vec3{1 + c.distance, 0, 0});
    press(key::T);
    EXPECT_EQ(vc(target).playerInside, c.enters);
    EXPECT_EQ(onFoot(), !c.enters);
    EXPECT_EQ(playerRoot.activeSelf(), !c.enters);  // the parent goes with the player
    EXPECT_EQ(s.currentVehicle, c.enters ? target : 0);
    EXPECT_EQ(panels.in, c.enters ? 1 : 0);
    // The request is used up whether or not a door was near enough.
    EXPECT_FALSE(s.enterAndExitBool);
    // Tear the case down: nothing of it may take part in the next.
    for (GameObject* g : list) eng.destroy(*g);
    eng.destroy(*sceneObject);
    // Getting in switched off the player and its parent; the next case needs both on again.
    playerRoot.setActive(true);
    player.setActive(true);
    panels.in = panels.out = 0;
    frames(1);
  }
}

TEST_F(VehicleSceneTest, TiesGoToTheLowerVehicleThenTheLowerDoor) {
  struct Case {
    const char* name;
    std::vector<Vec3> doors0, doors1;
    int vehicle, door;
  } cases[] = {
      // The player stands at the origin; both cars stand at the origin too.
      {"equal across vehicles", {{2, 0, 0}}, {{0, 0, 2}}, 0, 0},
      {"equal doors of one vehicle", {{5, 0, 0}}, {{0, 0, 2}, {2, 0, 0}}, 1, 0},
      {"later door, same distance as an earlier vehicle's second",
       {{9, 0, 0}, {-2, 0, 0}},
       {{0, 2, 0}},
       0,
       1},
      {"a strictly nearer later door wins", {{2, 0, 0}}, {{1.5f, 0, 0}}, 1, 0},
  };
  // Distances from the origin, case by case: 2 against 2 keeps vehicle 0; 5 against 2 and 2 picks
  // vehicle 1 and its first door; 9 and 2 against 2 keeps vehicle 0 with its second door; 2
  // against 1.5 goes to vehicle 1. A later door wins only when it is strictly nearer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& a = vehicle("A", {0, 0, 0}, c.doors0);
    GameObject& b = vehicle("B", {0, 0, 0}, c.doors1);
    auto& s = controller({&a, &b});
    frames(1);
    // Both cars stand at the origin too, so each door's offset is also its distance from the
    // player.
    standAt({0, 0, 0});
    press(key::T);
    EXPECT_EQ(s.proximityObjectIndex, c.vehicle);
    EXPECT_EQ(s.proximityDoorIndex, c.door);
    EXPECT_EQ(s.currentVehicle, c.vehicle);
    EXPECT_TRUE(vc(c.vehicle).playerInside);
    EXPECT_FALSE(vc(1 - c.vehicle).playerInside);
    eng.destroy(a);
    eng.destroy(b);
    eng.destroy(*sceneObject);
    playerRoot.setActive(true);
    player.setActive(true);
    frames(1);
  }
}

TEST_F(VehicleSceneTest, DuringTheBlockATouchRequestWaitsAndAKeyPressIsDropped) {
  struct Case {
    const char* name;
    bool touch;
    bool exitsAfterBlock;
  } cases[] = {{"touch request", true, true}, {"key press", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& car = vehicle("Car", {0, 0, 0}, {{1, 0, 0}});
    auto& s = controller({&car});
    frames(1);
    // One unit from the door at {1, 0, 0}, so getting in succeeds and starts the block.
    standAt({1, 0, 1});
    press(key::T);
    ASSERT_TRUE(vc(0).playerInside);
    ASSERT_TRUE(s.blockedInteraction);
    // Well inside the block, which the checks below place between 0.6 s and 0.8 s after getting
    // in.
    seconds(0.3f);
    if (c.touch)
      s.Mobile_EnterAndExitVehicle();
    else
      press(key::T);
    seconds(0.3f);  // 0.6 s into the block
    EXPECT_TRUE(vc(0).playerInside);
    // The touch request is kept as a flag until the block ends, while the key press leaves nothing
    // behind to act on later.
    EXPECT_EQ(s.enterAndExitBool, c.touch);
    seconds(0.2f);  // the block is over; a carried-out exit starts the next one
    EXPECT_EQ(s.blockedInteraction, c.exitsAfterBlock);
    EXPECT_EQ(!vc(0).playerInside, c.exitsAfterBlock);
    EXPECT_EQ(onFoot(), c.exitsAfterBlock);
    // By now the waiting request has been carried out and cleared, so it cannot fire a second
    // time.
    EXPECT_FALSE(s.enterAndExitBool);
    eng.destroy(car);
    eng.destroy(*sceneObject);
    playerRoot.setActive(true);
    player.setActive(true);
    frames(1);
  }
}

TEST_F(VehicleSceneTest, ARequestFarFromEveryDoorClearsItself) {
  GameObject& a = vehicle("A", {0, 0, 0}, {{1, 0, 0}});
  GameObject& b = vehicle("B", {20, 0, 0}, {{1, 0, 0}});
  auto& s = controller({&a, &b});
  frames(1);
  // About 13.5 units from A's door and 14.9 from B's, both far beyond the limit of 3.
  standAt({10, 0, 10});
  s.Mobile_EnterAndExitVehicle();
  frames(1);
  EXPECT_FALSE(s.enterAndExitBool);
  // Half a unit from B's door at {21, 0, 0}. A request that was still pending would put the player
  // in the car during the next frames.
  standAt({21, 0, 0.5f});  // now near B, but the request is gone
  frames(5);
  EXPECT_TRUE(onFoot());
  EXPECT_FALSE(vc(1).playerInside);
  // A new request from the same spot works, so it was the missing request and not the position
  // that kept the player on foot.
  s.Mobile_EnterAndExitVehicle();
  frames(1);
  EXPECT_TRUE(vc(1).playerInside);
  EXPECT_EQ(s.currentVehicle, 1);
}

TEST_F(VehicleSceneTest, TheDriverStepsOutAtTheMainDoorOrAboveTheVehicle) {
  struct Case {
    const char* name;
    std::vector<Vec3> doors;
    Vec3 out;  // offset from the vehicle
  } cases[] = {
      {"door at the side", {{1.5f, 0, 0}, {-1.5f, 0, 0}}, {1.5f, 0, 0}},
      {"main door at the vehicle's origin", {{0, 0, 0}, {-1.5f, 0, 0}}, {0, 3, 0}},
      {"main door a hair off the origin", {{0.001f, 0, 0}}, {0.001f, 0, 0}},
  };
  const Vec3 at{5, 1, 7};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& car = vehicle("Car", at, c.doors);
    auto& s = controller({&car});
    frames(1);
    // Near enough for all three door layouts; the farthest first door is about 1.8 units away.
    standAt(at + Vec3{0, 0, 1});
    press(key::T);
    ASSERT_TRUE(vc(0).playerInside);
    // Outlasts the block from getting in, since a key press during it would be dropped.
    seconds(0.8f);
    press(key::T);
    EXPECT_FALSE(vc(0).playerInside);
    EXPECT_TRUE(onFoot());
    EXPECT_TRUE(playerRoot.activeSelf());
    EXPECT_EQ(panels.out, 1);
    EXPECT_FALSE(car.activeSelf());  // a vehicle left behind is put away
    const Vec3 p = player.transform().position(), want = at + c.out;
    // The tolerance is a hundred times finer than the 0.001 offset of the last case, so that
    // offset has to show in the result.
    EXPECT_NEAR(p.x, want.x, 1e-5f);
    EXPECT_NEAR(p.y, want.y, 1e-5f);
    EXPECT_NEAR(p.z, want.z, 1e-5f);
    EXPECT_EQ(s.currentVehicle, 0);
    // The player has already stepped out, so unlike in the tables above it does not have to be
    // switched on again.
    eng.destroy(car);
    eng.destroy(*sceneObject);
    panels.in = panels.out = 0;
    frames(1);
  }
}

TEST_F(VehicleSceneTest, AVehicleLeftBehindCannotBeEnteredAgain) {
  GameObject& a = vehicle("A", {0, 0, 0}, {{1, 0, 0}});
  GameObject& b = vehicle("B", {30, 0, 0}, {{1, 0, 0}});
  auto& s = controller({&a, &b});
  frames(1);
  standAt({0, 0, 1});
  press(key::T);
  ASSERT_TRUE(vc(0).playerInside);
  seconds(0.8f);
  press(key::T);
  ASSERT_TRUE(onFoot());
  ASSERT_FALSE(a.activeSelf());
  // The exit started a block of its own. It has to be over, or the refusal below would prove
  // nothing about the hidden car.
  seconds(0.8f);
  // Half a unit from A's door, while B's door is 30 units off, so A is the only candidate and is
  // refused because it is switched off.
  standAt({1, 0, 0.5f});  // right at the hidden car's door
  press(key::T);
  EXPECT_TRUE(onFoot());
  EXPECT_FALSE(vc(0).playerInside);
  EXPECT_FALSE(s.enterAndExitBool);
}

TEST_F(VehicleSceneTest, TheBlockStillEndsWhenTheControllerWasSwitchedOffDuringIt) {
  GameObject& car = vehicle("Car", {0, 0, 0}, {{1, 0, 0}});
  auto& s = controller({&car});
  frames(1);
  standAt({0, 0, 1});
  press(key::T);
  ASSERT_TRUE(s.blockedInteraction);
  sceneObject->setActive(false);  // a menu paused the game
  // Longer than the whole block, so the wait would have run out in the meantime had the controller
  // stayed on.
  seconds(1);
  sceneObject->setActive(true);
  // Time enough for a full block counted from the moment the controller is back.
  seconds(0.8f);
  EXPECT_FALSE(s.blockedInteraction);
  // The press gets the driver out, which shows that interaction works again and not just that the
  // flag is clear.
  press(key::T);
  EXPECT_FALSE(vc(0).playerInside);
}

TEST_F(VehicleSceneTest, TheTouchButtonAsksForARewardedAdvertFirst) {
  struct Case {
    const char* name;
    bool caller, facade;
    bool enters;
    bool errorLogged;
  } cases[] = {
      {"advert pays out", true, true, true, false},
      {"no advert facade", true, false, false, true},
      {"no caller in the scene", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& car = vehicle("Car", {0, 0, 0}, {{1, 0, 0}});
    GameObject* ads = nullptr;
    // The caller is the link between the touch button and the advert facade. Without it, the last
    // case neither lets the player in nor logs an error.
    if (c.caller) eng.createObject("AdCaller").addComponent<Kavrex_AdCaller>();
    if (c.facade) {
      // The advert stack on the stand-ins, with a rewarded advert loaded.
      MediationSdk& m = eng.service<SdkRuntime>().mediation();
      // With a fill rate of 1 the rewarded advert is sure to load. The loop below allows it 600
      // frames, which is 10 s.
      m.setFillRate(1.f);
      AdManager& facade = content::ensureAdStack(eng);
      ads = &facade.gameObject();
      const std::string unit = facade.OstrelAdManager->Ids->Applovin_Rewarded_adUnitId;
      for (int i = 0; i < 600 && !m.isReady(unit); ++i) frames(1);
      ASSERT_TRUE(m.isReady(unit));
    }
    GameObject& panel = eng.createObject("EnterPanel");
    GameObject& buttonObject = eng.createObject("EnterExit", &panel.transform());
    auto& button = buttonObject.addComponent<Button>();
    bool oldListener = false;
    // Added before the controller starts, as a listener set up elsewhere would be. The controller
    // is expected to replace it with its own.
    button.onClick.addListener([&] { oldListener = true; });
    auto& s = controller({&car});
    s.selectControls = VehicleSceneController::ControlTypeFree::mobileButton;
    s.enterAndExitButton = &button;
    frames(1);
    standAt({0, 0, 1});
    // Capturing begins after the controller's start, so only messages caused by the press are
    // counted.
    LogCapture logs;
    ASSERT_TRUE(button.press());
    frames(1);
    if (c.facade) {
      EXPECT_FALSE(vc(0).playerInside) << "not before the advert has paid out";
      // Ends the advert with its reward. Only then is the request made, and the frames after it
      // let the controller carry it out.
      eng.service<SdkRuntime>().mediation().finish();
      frames(2);
    }
    EXPECT_FALSE(oldListener);  // listeners from elsewhere were dropped
    EXPECT_EQ(vc(0).playerInside, c.enters);
    EXPECT_EQ(logs.contains(LogLevel::Error, "no AdManager"), c.errorLogged);
    for (GameObject* g : {&car, &panel, sceneObject}) eng.destroy(*g);
    // The caller is looked up through its static instance because it was created without keeping a
    // reference, and one case has none.
    if (GameObject* caller =
            Kavrex_AdCaller::instance ? &Kavrex_AdCaller::instance->gameObject() : nullptr)
      eng.destroy(*caller);
    if (ads) eng.destroy(*ads);
    playerRoot.setActive(true);
    player.setActive(true);
    frames(1);
    // Both static instances must be empty again, or the next case would find a caller or facade
    // that it is meant to do without.
    EXPECT_EQ(Kavrex_AdCaller::instance, nullptr);
    EXPECT_EQ(AdManager::Instance, nullptr);
  }
}

TEST_F(VehicleSceneTest, EachSchemeShowsItsOwnButtons) {
  struct Case {
    const char* name;
    VehicleSceneController::ControlTypeFree scheme;
    bool inside;
    bool camera, enterPanel, joystick;
  } cases[] = {
      {"keyboard, on foot", VehicleSceneController::ControlTypeFree::windows, false, false, false,
       false},
      {"keyboard, driving", VehicleSceneController::ControlTypeFree::windows, true, false, false,
       false},
      {"touch, on foot", VehicleSceneController::ControlTypeFree::mobileButton, false, false, true,
       false},
      {"touch, driving", VehicleSceneController::ControlTypeFree::mobileButton, true, true, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& car = vehicle("Car", {0, 0, 0}, {{1, 0, 0}});
    GameObject& camera = eng.createObject("Camera");
    GameObject& panel = eng.createObject("EnterPanel");
    GameObject& enter = eng.createObject("EnterExit", &panel.transform());
    GameObject& stick = eng.createObject("Stick");
    // Start from the opposite of what is wanted, so each one has to be set.
    camera.setActive(!c.camera);
    panel.setActive(!c.enterPanel);
    stick.setActive(!c.joystick);
    // The helper takes whether the player starts on foot, hence the negation; a driving case
    // begins with the player already in the car.
    auto& s = controller({&car}, !c.inside);
    s.selectControls = c.scheme;
    s.cameraMobileButton = &camera.addComponent<Button>();
    s.enterAndExitButton = &enter.addComponent<Button>();
    s.joystickCamera = &stick.addComponent<CameraJoystick>();
    // The wanted visibility depends on whether the player is inside, so it is read after the start
    // has been followed by a further update.
    frames(2);
    EXPECT_EQ(vc(0).playerInside, c.inside);
    EXPECT_EQ(camera.activeSelf(), c.camera);
    EXPECT_EQ(panel.activeSelf(), c.enterPanel);
    EXPECT_TRUE(enter.activeSelf());  // the parent is what is shown or hidden
    EXPECT_EQ(stick.activeSelf(), c.joystick);
    for (GameObject* g : {&car, &camera, &panel, &stick, sceneObject}) eng.destroy(*g);
    frames(1);
  }
}

TEST_F(VehicleSceneTest, TheCameraButtonSwitchesCamerasOnlyWhileDriving) {
  GameObject& car = vehicle("Car", {0, 0, 0}, {{1, 0, 0}});
  auto& kit = *car.getComponent<VehicleController>();
  GameObject& follow = eng.createObject("Follow", &car.transform());
  GameObject& orbit = eng.createObject("Orbit", &car.transform());
  // Two cameras, each with its own object, so a switch shows both as a new index and as a change
  // in which object is active.
  kit.cameras = {{&follow}, {&orbit}};
  auto& s = controller({&car});
  GameObject& cameraButton = eng.createObject("CameraButton");
  auto& button = cameraButton.addComponent<Button>();
  s.selectControls = VehicleSceneController::ControlTypeFree::mobileButton;
  s.cameraMobileButton = &button;
  frames(1);
  // Called directly instead of through the button, so it is the handler itself that has to refuse
  // while nobody is driving.
  s.Mobile_CameraInput();  // on foot: nothing
  EXPECT_EQ(kit.currentCamera, 0);
  standAt({0, 0, 1});
  press(key::T);
  ASSERT_TRUE(kit.playerInside);
  frames(1);
  // No frame runs between this press and the checks: the camera changes within the click handler.
  ASSERT_TRUE(button.press());
  EXPECT_EQ(kit.currentCamera, 1);
  EXPECT_TRUE(orbit.activeSelf());
  EXPECT_FALSE(follow.activeSelf());
}

TEST_F(VehicleSceneTest, EachSchemeFeedsTheVehicleItsOwnInputs) {
  GameObject& car = vehicle("Car", {0, 0, 0}, {{1, 0, 0}});
  // Starts in the car, so the vehicle is being driven when its inputs are read.
  auto& s = controller({&car}, false);
  UiSystem& ui = eng.service<UiSystem>();
  auto hold = [&](const char* name) -> TouchHoldButton& {
    return eng.createObject(name).addComponent<TouchHoldButton>();
  };
  TouchHoldButton &left = hold("Left"), &right = hold("Right"), &up = hold("Up"),
                  &down = hold("Down");
  auto& pad = eng.createObject("Stick").addComponent<Image>();
  // A square 200 wide with its centre at (200, 500), which the pointer positions below rely on.
  pad.rect = {100, 400, 200, 200};
  auto& stick = pad.gameObject().addComponent<CameraJoystick>();
  s.buttonLeft = &left;
  s.buttonRight = &right;
  s.buttonUp = &up;
  s.buttonDown = &down;
  s.joystickCamera = &stick;
  // Naming std::pair for the first element fixes the type of the list, so the remaining braces can
  // be converted to it.
  for (auto [name, v] : {std::pair{"Vertical", 0.25f},
                         {"Horizontal", -0.5f},
                         {"Mouse X", 0.75f},
                         {"Mouse Y", -1.f},
                         {"Mouse ScrollWheel", 0.125f}})
    eng.input().setAxis(name, v);
  frames(2);
  const VehicleInputs* in = vc(0).inputs();
  // The vehicle reads its inputs from the scene controller itself. The cast to the base class is
  // needed to compare the two pointers as the same type.
  ASSERT_EQ(in, static_cast<const VehicleInputs*>(&s));
  EXPECT_EQ(in->scheme(), VehicleInputs::Scheme::Keyboard);
  EXPECT_FLOAT_EQ(in->vertical(), 0.25f);
  EXPECT_FLOAT_EQ(in->horizontal(), -0.5f);
  EXPECT_FLOAT_EQ(in->mouseX(), 0.75f);
  EXPECT_FLOAT_EQ(in->mouseY(), -1.f);
  EXPECT_FLOAT_EQ(in->scroll(), 0.125f);

  EXPECT_FALSE(pad.gameObject().activeSelf());  // the keyboard scheme hides the stick
  // Changed while running: the same input object has to switch over to the touch sources.
  s.selectControls = VehicleSceneController::ControlTypeFree::mobileButton;
  frames(1);
  ASSERT_TRUE(pad.gameObject().activeSelf());
  right.setHeld(true);
  down.setHeld(true);
  ui.pointerDown(1, {200, 500});
  // From the centre the pointer goes 50 to the right and 50 up, half of the stick's radius of 100,
  // which gives 0.5 on both axes. Screen y grows downwards, so a smaller y is a positive value.
  ui.pointerMove(1, {250, 450});
  seconds(1);  // both held buttons are full
  EXPECT_EQ(in->scheme(), VehicleInputs::Scheme::Touch);
  EXPECT_FLOAT_EQ(in->horizontal(), 1);
  EXPECT_FLOAT_EQ(in->vertical(), -1);
  EXPECT_NEAR(in->mouseX(), 0.5f, 1e-4f);
  EXPECT_NEAR(in->mouseY(), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(in->scroll(), 0.125f);  // the scroll still comes from its axis
  right.setHeld(false);
  left.setHeld(true);
  // The second is needed because the value moves gradually: it has to leave 1 and travel all the
  // way to -1.
  seconds(1);
  EXPECT_FLOAT_EQ(in->horizontal(), -1);
}

TEST_F(VehicleSceneTest, NextAndPreviousStopAtTheEndsAndNeedTheDriverInside) {
  // The list is not circular: next at index 2 of three stays at 2, and previous at 0 stays at 0.
  // On foot neither button has an effect.
  struct Case {
    const char* name;
    int start;
    bool next;
    bool driving;
    int expected;
  } cases[] = {
      {"next from the middle", 1, true, true, 2}, {"previous from the middle", 1, false, true, 0},
      {"next at the last", 2, true, true, 2},     {"previous at the first", 0, false, true, 0},
      {"next on foot", 1, true, false, 1},        {"previous on foot", 1, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GameObject*> list;
    for (int i = 0; i < 3; ++i)
      list.push_back(&vehicle("Car" + std::to_string(i), {i * 10.f, 0, 0}, {{1, 0, 0}}));
    // A driving case starts inside the vehicle at the chosen starting index, an on-foot case
    // outside with that vehicle merely selected.
    auto& s = controller(list, !c.driving);
    s.startingVehicle = c.start;
    player.setActive(!c.driving);
    GameObject& nextObject = eng.createObject("Next");
    GameObject& previousObject = eng.createObject("Previous");
    s.nextVehicle = &nextObject.addComponent<Button>();
    s.previousVehicle = &previousObject.addComponent<Button>();
    frames(1);
    ASSERT_EQ(vc(c.start).playerInside, c.driving);
    ASSERT_TRUE((c.next ? s.nextVehicle : s.previousVehicle)->press());
    frames(1);
    EXPECT_EQ(s.currentVehicle, c.expected);
    // The cached vehicle pointer has to follow the index, including in the cases where nothing
    // moves.
    EXPECT_EQ(s.vehicleCode.get(), &vc(c.expected));
    const bool switched = c.expected != c.start;
    EXPECT_EQ(vc(c.expected).playerInside, c.driving);
    // At either end the expected vehicle is the starting one, with the driver still in it, so
    // checking that it was left would contradict the line above.
    if (switched) {
      EXPECT_FALSE(vc(c.start).playerInside);
    }
    for (GameObject* g : list) eng.destroy(*g);
    for (GameObject* g : {&nextObject, &previousObject, sceneObject}) eng.destroy(*g);
    player.setActive(true);
    frames(1);
  }
}

TEST_F(VehicleSceneTest, PauseEasesTheTimeScaleAndItsAbsenceEasesItBack) {
  // Each frame covers a tenth of the remaining way to the target. Towards 0 that gives 1, 0.9,
  // 0.81, 0.729; towards 1 it gives 0, 0.1, 0.19, 0.271. The step goes by frames and not by scaled
  // time, otherwise a clock standing at 0 could never recover.
  struct Case {
    const char* name;
    float startScale;
    bool pressPause;
    float after[3];
  } cases[] = {
      {"pause from full speed", 1, true, {0.9f, 0.81f, 0.729f}},
      {"a stopped clock recovers", 0, false, {0.1f, 0.19f, 0.271f}},
  };
  GameObject& car = vehicle("Car", {0, 0, 0}, {{1, 0, 0}});
  auto& s = controller({&car});
  frames(1);
  ASSERT_FLOAT_EQ(eng.timeScale(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the pause left over from the case before; with it still set the clock would not ease
    // back up.
    s.pause = false;
    eng.setTimeScale(c.startScale);
    eng.input().setKey(key::P, c.pressPause);
    for (float want : c.after) {
      frames(1);
      // Released after the first frame, so the pause is switched once and the later frames only
      // continue the easing.
      eng.input().setKey(key::P, false);
      EXPECT_NEAR(eng.timeScale(), want, 1e-5f);
    }
    EXPECT_EQ(s.pause, c.pressPause);
  }
  s.controls.enable_pause_Input = false;
  press(key::P);
  EXPECT_FALSE(s.pause);  // the key is switched off
  // The last case ended at 0.271, and without a pause the scale goes on rising.
  EXPECT_GT(eng.timeScale(), 0.271f);
}

TEST_F(VehicleSceneTest, ReloadLoadsTheSceneThatWasActiveAtStart) {
  int garageBuilds = 0;
  eng.registerScene("Garage", [&](Engine&) { ++garageBuilds; });
  eng.registerScene("Street", [](Engine&) {});
  // Loading a scene removes the objects of the current one. The fixture's player has to be
  // exempted first, as the controller will refer to it.
  eng.dontDestroyOnLoad(playerRoot);
  eng.loadSceneNow(eng.sceneIndex("Garage"));
  GameObject& car = vehicle("Car", {0, 0, 0}, {{1, 0, 0}});
  auto& s = controller({&car});
  // The car and the controller have to outlive the change to the other scene, or there would be no
  // controller left to ask for a reload.
  for (GameObject* g : {&car, sceneObject}) eng.dontDestroyOnLoad(*g);
  frames(1);
  // The name is taken in the controller's first frame and must not follow the later change to
  // Street.
  EXPECT_EQ(s.sceneName, "Garage");
  eng.loadScene("Street");
  frames(1);
  ASSERT_EQ(eng.activeSceneName(), "Street");

  s.controls.enable_reloadScene_Input = false;
  // The press only requests the load, and the next frame would carry it out, so both run before
  // checking that the scene stayed the same.
  press(key::R);
  frames(1);
  EXPECT_EQ(eng.activeSceneName(), "Street");

  s.controls.enable_reloadScene_Input = true;
  press(key::R);
  frames(1);
  EXPECT_EQ(eng.activeSceneName(), "Garage");
  // One build from the load at the top and one from the reload.
  EXPECT_EQ(garageBuilds, 2);
}

TEST(VehicleSceneSetUpTest, ErrorsAreLoggedAndLeaveAnInertController) {
  log::setQuiet(true);
  // One value for each faulty set-up; the switch below turns it into the matching change to an
  // otherwise correct scene.
  enum class Fault {
    TwoControllers,
    DuplicateKey,
    StartPastTheEnd,
    NegativeStart,
    EmptyList,
    NullEntry,
    NoController
  };
  struct Case {
    const char* name;
    Fault fault;
    const char* line;
    // How often the line must appear: a clash between two commands is reported twice, once for
    // each of them.
    int times;
  } cases[] = {
      {"two controllers", Fault::TwoControllers,
       "Only one controller is allowed per scene, otherwise the controllers would conflict with "
       "each other.",
       1},
      {"duplicate key", Fault::DuplicateKey,
       "There are similar commands in the 'controls' list. Use different keys for each command.",
       2},
      {"start past the end", Fault::StartPastTheEnd,
       "Vehicle selected to start does not exist in the 'vehicles' list", 1},
      {"negative start", Fault::NegativeStart,
       "Vehicle selected to start does not exist in the 'vehicles' list", 1},
      {"empty list", Fault::EmptyList,
       "There is no vehicle in the scene or no vehicle has been associated with the controller.",
       1},
      {"null entry", Fault::NullEntry,
       "No vehicle was associated with the index 1 of the vehicle list.", 1},
      {"entry without controller", Fault::NoController,
       "The vehicle associated with the index 1 has no vehicle controller", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate engine means that no object, key state or time scale of one faulty scene reaches
    // the next, so nothing has to be torn down by hand.
    Engine caseEngine;  // a scene of its own for each case
    GameObject& who = caseEngine.createObject("Robot");
    // Every vehicle that exists in the case, including one without a controller. All of them have
    // to be put away, not just those before the faulty entry.
    std::vector<GameObject*> kept;
    auto car = [&](const char* name, bool withController) {
      GameObject& v = caseEngine.createObject(name);
      if (withController) {
        auto& k = v.addComponent<VehicleController>();
        GameObject& d = caseEngine.createObject("Door", &v.transform());
        d.transform().setPosition({1, 0, 0});
        k.doors.push_back(&d);
      }
      kept.push_back(&v);
      return &v;
    };
    auto make = [&](const char* name) -> VehicleSceneController& {
      auto& s = caseEngine.createObject(name).addComponent<VehicleSceneController>();
      s.player = &who;
      s.startInPlayer = true;
      return s;
    };
    VehicleSceneController& s = make("VehicleScene");
    VehicleSceneController* other = nullptr;
    if (c.fault != Fault::EmptyList) s.vehicles = {car("Car0", true)};
    switch (c.fault) {
      // Both controllers are complete and have a car each, so their number is the only thing
      // wrong.
      case Fault::TwoControllers:
        other = &make("VehicleScene2");
        other->vehicles = {car("Car1", true)};
        break;
      case Fault::DuplicateKey:
        // Pausing now shares its key with getting in and out.
        s.controls.pause = s.controls.enterEndExit;
        break;
      case Fault::StartPastTheEnd:
        // With one car in the list the only valid index is 0, so this is the first value past the
        // end.
        s.startingVehicle = 1;
        break;
      case Fault::NegativeStart:
        s.startingVehicle = -1;
        break;
      case Fault::NullEntry:
        s.vehicles.push_back(nullptr);
        break;
      case Fault::NoController:
        s.vehicles.push_back(car("Car1", false));
        break;
      case Fault::EmptyList:
        break;
    }
    // Started before the first frame, because that is where the controller checks its set-up and
    // logs.
    LogCapture logs;
    caseEngine.frame(kFrame);
    EXPECT_EQ(logs.count(c.line), c.times);
    EXPECT_TRUE(s.error);
    for (GameObject* v : kept) {
      EXPECT_FALSE(v->activeSelf()) << v->name;
      if (auto* k = v->getComponent<VehicleController>()) {
        EXPECT_TRUE(k->disabled) << v->name;
      }
    }
    // With two controllers neither takes precedence: both objects are switched off.
    if (other) {
      EXPECT_FALSE(s.gameObject().activeSelf());
      EXPECT_FALSE(other->gameObject().activeSelf());
      EXPECT_TRUE(other->error);
    }
    // Inert: no easing of the clock, no pause key, no requests, no buttons.
    caseEngine.setTimeScale(0.5f);
    caseEngine.input().setKey(key::P, true);
    caseEngine.input().setKey(key::T, true);
    // Half a unit from where the cars' doors stand, with the key for getting in held down, so
    // distance cannot be the reason that nothing happens.
    who.transform().setPosition({1, 0, 0.5f});
    caseEngine.frame(kFrame);
    // A working controller would have moved the scale to 0.55, or to 0.45 with the pause taken.
    EXPECT_FLOAT_EQ(caseEngine.timeScale(), 0.5f);
    EXPECT_FALSE(s.pause);
    s.Mobile_EnterAndExitVehicle();
    caseEngine.frame(kFrame);
    EXPECT_FALSE(s.enterAndExitBool);
    EXPECT_TRUE(who.activeSelf());
  }
  // This test has no fixture to restore the log setting for it.
  log::setQuiet(false);
}

TEST_F(VehicleSceneTest, ACorrectSceneLogsNoErrorAndStartsInTheStartingVehicle) {
  GameObject& a = vehicle("A", {0, 0, 0}, {{1, 0, 0}});
  GameObject& b = vehicle("B", {10, 0, 0}, {});  // no doors: can be driven, never entered
  // The current vehicle and the inside flag are given wrong values on purpose before the first
  // frame. The start has to take the index from startingVehicle and work out the flags anew.
  auto& s = controller({&a, &b}, false);
  s.startingVehicle = 1;
  s.currentVehicle = 0;
  vc(0).playerInside = true;  // stale flags are cleared
  LogCapture logs;
  frames(2);
  EXPECT_FALSE(logs.contains(LogLevel::Error, ""));
  EXPECT_FALSE(s.error);
  EXPECT_EQ(s.currentVehicle, 1);
  EXPECT_FALSE(vc(0).playerInside);
  EXPECT_TRUE(vc(1).playerInside);
  EXPECT_EQ(s.vehicleCode.get(), &vc(1));
  EXPECT_FALSE(s.playerIsNull);
  // Vehicles are put away when a driver leaves them. One that was never entered stays in the
  // scene.
  EXPECT_TRUE(a.activeSelf());
  EXPECT_TRUE(b.activeSelf());
}

TEST_F(VehicleSceneTest, StartingOnFootWithoutAPlayerStartsInTheVehicle) {
  GameObject& a = vehicle("A", {0, 0, 0}, {{1, 0, 0}});
  auto& s = controller({&a}, true);
  // The helper has just set the player, so it is removed again before the first frame, together
  // with the reason to start on foot.
  s.player = nullptr;
  frames(1);
  EXPECT_TRUE(s.playerIsNull);
  EXPECT_FALSE(s.startInPlayer);
  EXPECT_TRUE(vc(0).playerInside);
  // Without a player nobody can get in or out.
  press(key::T);
  frames(1);
  EXPECT_TRUE(vc(0).playerInside);
}

TEST_F(VehicleSceneTest, WaitToInteractAndTheButtonHandlersAreCalledByName) {
  GameObject& a = vehicle("A", {0, 0, 0}, {{1, 0, 0}});
  auto& s = controller({&a});
  frames(1);
  // Sets by hand what getting in would set, so the timed method can be tested on its own.
  s.blockedInteraction = true;
  EXPECT_TRUE(s.callMethod("WaitToInteract"));
  // The flag is still set at 0.6 s and gone at 0.8 s, the same limits as after really getting in.
  seconds(0.6f);
  EXPECT_TRUE(s.blockedInteraction);
  seconds(0.2f);
  EXPECT_FALSE(s.blockedInteraction);
  EXPECT_TRUE(s.callMethod("Mobile_EnterAndExitVehicle"));
  // No frame has run since the call, so the flag has not yet been used up: the handler only
  // records the request.
  EXPECT_TRUE(s.enterAndExitBool);
  // A name that is not registered is reported by the return value.
  EXPECT_FALSE(s.callMethod("Onstart"));
}

}  // namespace
