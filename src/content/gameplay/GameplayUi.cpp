// The gameplay scene's interface: HUD, touch controls and the panels.
#include "content/gameplay/GameplayBuild.h"

#include <string>

#include "content/ButtonKey.h"
#include "content/FootControls.h"
#include "content/HoldButtonsAxis.h"
#include "content/MoveStick.h"
#include "content/PadFeedback.h"
#include "content/ObjectivePreview.h"
#include "content/SceneBuilder.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "kits/HitBox.h"
#include "kits/Radar.h"
#include "platform/ui/CameraJoystick.h"
#include "platform/ui/LookPad.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/TouchHoldButton.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressStore.h"
#include "progress/Progression.h"
#include "vehicles/VehicleSceneController.h"

namespace content::gameplay {

using engine::GameObject;
using engine::Ref;

GameObject& holdButton(SceneBuilder& b, GameObject& parent, const char* name, engine::Rect r,
                       const char* label, int keyCode, const char* buttonName) {
  GameObject& g = b.object(name, &parent);
  b.image("Icon", g, r, {0.2f, 0.45f, 0.85f, 0.9f});
  b.text("Label", g, r, label, 26);
  auto& hold = g.addComponent<engine::TouchHoldButton>();
  hold.keyCode = keyCode;
  if (buttonName) hold.buttonName = buttonName;
  return g;
}

engine::Button& keyButton(SceneBuilder& b, GameObject& parent, const char* name, engine::Rect r,
                          const char* label, int key, std::function<void()> onClick) {
  engine::Button& button = b.button(name, parent, r, label, std::move(onClick));
  button.gameObject().addComponent<ButtonKey>().key = key;
  return button;
}

namespace {

// What the forms on foot share: the look pad, the fire button, the stick that walks, jump and
// the two close-range attacks.
void footControls(SceneBuilder& b, GameObject& parent) {
  GameObject& lookObj = b.object("LookPad", &parent);
  lookObj.addComponent<engine::Image>().rect = {420, 160, 860, 560};
  lookObj.getComponent<engine::Image>()->color = {1, 1, 1, 0.02f};
  auto& look = lookObj.addComponent<engine::LookPad>();
  // Finger moves on the look pad count into "TOUCH" for the tutorial.
  look.onFingerMove.addListener(
      [](engine::Vec2) { progression::countLookPadTouch(ProgressStore::current()); });
  GameObject& fire = b.object("Fire", &parent);
  b.image("Icon", fire, {1090, 500, 160, 160}, {0.85f, 0.2f, 0.15f, 0.9f});
  b.text("Label", fire, {1090, 500, 160, 160}, "FIRE", 30);
  auto& fireHold = fire.addComponent<engine::TouchHoldButton>();
  fireHold.keyCode = Kavrex_GameManger::kFootFireKey;
  // Walking by touch: a stick on the left, read like the keys.
  GameObject& moveObj = b.object("MoveStick", &parent);
  auto& moveBack = moveObj.addComponent<engine::Image>();
  moveBack.rect = {50, 360, 220, 220};
  moveBack.color = {1, 1, 1, 0.12f};
  auto& moveStick = moveObj.addComponent<engine::CameraJoystick>();
  auto& knob = b.image("Knob", moveObj, {120, 430, 80, 80}, {1, 1, 1, 0.35f});
  knob.raycastTarget = false;
  moveStick.handle = &knob;
  moveObj.addComponent<MoveStick>().stick = &moveStick;
  holdButton(b, parent, "Jump", {920, 560, 140, 100}, "JUMP", FootControls::kJumpKey);
  holdButton(b, parent, "BodyAttack", {930, 420, 120, 90}, "SLAM", kBodyAttackKey);
  holdButton(b, parent, "Spiral", {960, 300, 120, 90}, "SPIN", kSpiralKey);
}

}  // namespace

Ui buildUi(SceneBuilder& b, Toolkit_GameplayManager& gm, Kavrex_GameManger& player) {
  Ui ui;
  Ref<Toolkit_GameplayManager> manager(gm);
  Ref<Kavrex_GameManger> pc(player);
  auto call = [manager](void (Toolkit_GameplayManager::*fn)()) {
    return [manager, fn] {
      if (manager) (manager.get()->*fn)();
    };
  };

  GameObject& canvas = b.object("Canvas");
  ui.canvas = &canvas;

  GameObject& hud = b.object("GamePlayBtnPanel", &canvas);
  hud.setActive(false);
  ui.hud = &hud;
  b.image("ScoreBack", hud, {20, 16, 250, 56}, {0, 0, 0, 0.45f});
  ui.score = &b.text("Score", hud, {20, 16, 250, 56}, "0/0", 34);
  b.image("KillBack", hud, {290, 16, 170, 56}, {0, 0, 0, 0.45f});
  ui.kills = &b.text("KillCounter", hud, {290, 16, 170, 56}, "0/0", 30, kTextDim);
  ui.level = &b.text("LevelNumber", hud, {1040, 80, 220, 40}, "1", 28, kTextDim);
  keyButton(b, hud, "Pause", {1180, 16, 84, 56}, "II", engine::key::Escape,
            call(&Toolkit_GameplayManager::Pause));

  // The minimap, top right: soldiers held on its rim so they can be found, traffic, public
  // cars to take, and the buildings' footprints.
  GameObject& radarCanvas = b.object("RadarCanvas", &hud);
  ui.radarCanvas = &radarCanvas;
  GameObject& radarObj = b.object("Radar", &radarCanvas);
  auto& radar = radarObj.addComponent<engine::Radar>();
  radar.rect.y = 126;  // below the pause button and the level number
  radar.canvas = &radarCanvas;
  radar.kinds = {{"Building", {0.55f, 0.58f, 0.62f, 1}, 4, false, true},
                 {"Traffic", {1, 0.85f, 0.2f, 1}, 5},
                 {"PublicCar", {0.3f, 1, 0.5f, 1}, 7, true},
                 {engine::HitBox::kTag, {1, 0.2f, 0.2f, 1}, 5, true},
                 {kChaserTag, {1, 0.5f, 0.1f, 1}, 6, true}};
  ui.radar = &radarObj;

  GameObject& pcCtl = b.object("PlayerControls", &canvas);
  ui.playerControls = &pcCtl;
  footControls(b, pcCtl);
  holdButton(b, pcCtl, "Fly", {1110, 380, 120, 90}, "FLY", -1, FootControls::kFlyButton);
  // The form buttons set the form first; the transformation runs on what it finds set.
  auto toForm = [pc](int id) {
    return [pc, id] {
      if (!pc) return;
      pc->CheckControler(id);
      pc->Transform();
    };
  };
  keyButton(b, pcCtl, "ToCar", {20, 128, 110, 56}, "CAR", '2', toForm(2));
  keyButton(b, pcCtl, "ToDino", {140, 128, 110, 56}, "DINO", '3', toForm(3));
  keyButton(b, pcCtl, "ToBike", {260, 128, 110, 56}, "BIKE", '4', toForm(4));

  GameObject& carCtl = b.object("CarControls", &canvas);
  carCtl.setActive(false);
  ui.carControls = &carCtl;
  GameObject& vfire = b.object("VehicleFire", &carCtl);
  b.image("Icon", vfire, {1090, 500, 160, 160}, {0.9f, 0.5f, 0.1f, 0.9f});
  b.text("Label", vfire, {1090, 500, 160, 160}, "GUNS", 30);
  auto& vp = vfire.addComponent<engine::PointerHandler>();
  vp.onPointerDown.addListener([pc](const engine::PointerEvent&) {
    if (pc) pc->CArShoot(true);
  });
  vp.onPointerUp.addListener([pc](const engine::PointerEvent&) {
    if (pc) pc->CArShoot(false);
  });

  // Steering by touch (the touch scheme reads these), the camera switch and getting in or out.
  auto driveButton = [&](const char* name, engine::Rect r, const char* label) {
    return holdButton(b, carCtl, name, r, label, -1).getComponent<engine::TouchHoldButton>();
  };
  ui.steerLeft = driveButton("SteerLeft", {40, 470, 120, 110}, "<");
  ui.steerRight = driveButton("SteerRight", {180, 470, 120, 110}, ">");
  ui.throttle = driveButton("Throttle", {920, 540, 140, 130}, "GAS");
  ui.brake = driveButton("Brake", {760, 580, 130, 90}, "BRAKE");
  auto& steer = carCtl.addComponent<HoldButtonsAxis>();
  steer.negative = ui.steerLeft;
  steer.positive = ui.steerRight;
  steer.axis = "Horizontal";
  GameObject& pedals = b.object("Pedals", &carCtl);
  auto& pedal = pedals.addComponent<HoldButtonsAxis>();
  pedal.negative = ui.brake;
  pedal.positive = ui.throttle;
  pedal.axis = "Vertical";
  ui.cameraButton = &b.button("Camera", carCtl, {1180, 316, 84, 56}, "CAM");
  GameObject& enterExit = b.object("EnterExit", &carCtl);
  ui.enterExitButton = &b.button("Button", enterExit, {1060, 316, 110, 56}, "OUT");

  // The own car's and bike's way back to the robot.
  // Both panels sit in the driving controls, so leaving a vehicle hides them with it.
  GameObject& ownCtl = b.object("PlayerCarControls", &carCtl);
  ownCtl.setActive(false);
  ui.ownVehicleControls = &ownCtl;
  ui.carToRobot = &keyButton(b, ownCtl, "CarToRobot", {20, 128, 150, 56}, "ROBOT", '1', [pc] {
                     if (!pc) return;
                     pc->CheckControler(1);
                     pc->Transform();
                   }).gameObject();
  ui.bikeToRobot = &keyButton(b, ownCtl, "BikeToRobot", {20, 128, 150, 56}, "ROBOT", '1', [pc] {
                      if (pc) pc->TransformbiketoRobo();
                    }).gameObject();
  ui.bikeToRobot->setActive(false);

  // A public car: getting out is the vehicle scene's own request.
  GameObject& publicCtl = b.object("PublicCarControls", &carCtl);
  publicCtl.setActive(false);
  ui.publicVehicleControls = &publicCtl;
  // Getting out by touch under either scheme; the keyboard's T asks the same.
  b.button("GetOut", publicCtl, {20, 128, 150, 56}, "GET OUT", [pc] {
    GameObject* scene = pc ? pc->carControler.get() : nullptr;
    if (auto* vsc = scene ? scene->getComponent<VehicleSceneController>() : nullptr)
      vsc->Mobile_EnterAndExitVehicle();
  });

  // Standing by a public car: take it?
  GameObject& popUp = b.panel("PublicCarPopUp", canvas, {440, 560, 400, 130});
  popUp.setActive(false);
  ui.carPopUp = &popUp;
  b.text("Text", popUp, {440, 566, 400, 50}, "Take this car?", 30);
  keyButton(b, popUp, "Drive", {540, 620, 200, 60}, "DRIVE (Y)", 'y', [pc] {
    if (pc) pc->EnterVehicle();
  });

  GameObject& dinoCtl = b.object("DinoControls", &canvas);
  dinoCtl.setActive(false);
  ui.dinoControls = &dinoCtl;
  footControls(b, dinoCtl);
  // The dinosaur's way back sets the form itself: its sequence leaves the form as it is.
  keyButton(b, dinoCtl, "DinoToRobot", {20, 128, 150, 56}, "ROBOT", '1', [pc] {
    if (!pc) return;
    pc->CheckControler(1);
    pc->TransformRobo();
  });

  GameObject& powerUps = b.object("PowerUps", &canvas);
  for (int i = 0; i < 3; ++i) {
    float x = 20 + i * 90.f;
    b.image("PowerUp" + std::to_string(i), powerUps, {x, 620, 80, 80}, {0.3f, 0.7f, 0.4f, 1});
    auto& lock = b.image("Lock" + std::to_string(i), powerUps, {x, 620, 80, 80}, {0, 0, 0, 0.7f});
    lock.fillMethod = engine::Image::FillMethod::Radial360;
    ui.locks.push_back(&lock);
  }

  GameObject& objective = b.panel("ObjectivePanel", canvas, {290, 150, 700, 420});
  objective.setActive(false);
  objective.addComponent<ObjectivePreview>();
  ui.objective = &objective;
  b.text("Title", objective, {290, 175, 700, 60}, "OBJECTIVE", 44);
  ui.objectiveText = &b.text("Objective", objective, {330, 260, 620, 140}, "", 30, kTextDim);
  b.button("OK", objective, {540, 460, 200, 70}, "OK",
           call(&Toolkit_GameplayManager::ObjectiveOkBtn));

  GameObject& pause = b.panel("PausePanel", canvas, {0, 0, 1280, 720}, {0, 0, 0, 0.7f});
  pause.setActive(false);
  ui.pause = &pause;
  b.text("Title", pause, {390, 120, 500, 70}, "PAUSED", 52);
  b.button("Resume", pause, {490, 230, 300, 70}, "Resume", call(&Toolkit_GameplayManager::Resume));
  b.button("Restart", pause, {490, 320, 300, 70}, "Restart",
           call(&Toolkit_GameplayManager::Restart));
  b.button("Home", pause, {490, 410, 300, 70}, "Home", call(&Toolkit_GameplayManager::Home));
  followPadInLegend(b.text(
      "Keys", pause, {90, 510, 1100, 150},
      "W A S D or arrows walk and drive   mouse looks   left mouse button fire   V vehicle guns\n"
      "Space jump / hand brake   X fly (E up, Q down)   H slam   G spin   1 robot  2 car  3 dino  "
      "4 bike\n"
      "T get in or out   Y take a car   C camera   F engine   P slow to a stop   R reload   F11 "
      "full screen",
      20, kTextDim));

  GameObject& complete = b.panel("CompletePanel", canvas, {290, 120, 700, 480});
  complete.setActive(false);
  ui.complete = &complete;
  b.text("Title", complete, {290, 150, 700, 70}, "LEVEL COMPLETE", 48);
  ui.completeCoins = &b.text("Coins", complete, {290, 250, 700, 70}, "0", 44, {1, 0.85f, 0.2f, 1});
  b.button("Next", complete, {540, 360, 200, 70}, "Next", call(&Toolkit_GameplayManager::Next));
  b.button("Restart", complete, {380, 460, 200, 70}, "Restart",
           call(&Toolkit_GameplayManager::Restart));
  b.button("Home", complete, {700, 460, 200, 70}, "Home", call(&Toolkit_GameplayManager::Home));

  GameObject& fail = b.panel("FailPanel", canvas, {290, 150, 700, 420});
  fail.setActive(false);
  ui.fail = &fail;
  b.text("Title", fail, {290, 180, 700, 70}, "LEVEL FAILED", 48);
  b.button("Retry", fail, {380, 400, 200, 70}, "Retry", call(&Toolkit_GameplayManager::retry));
  b.button("Home", fail, {700, 400, 200, 70}, "Home", call(&Toolkit_GameplayManager::Home));

  GameObject& loading =
      b.panel("LoadingPanel", canvas, {0, 0, 1280, 720}, {0.02f, 0.03f, 0.06f, 1});
  loading.setActive(false);
  ui.loading = &loading;
  b.image("BarBack", loading, {340, 420, 600, 30}, {0.2f, 0.2f, 0.25f, 1});
  auto& bar = b.image("Bar", loading, {340, 420, 600, 30}, {0.2f, 0.6f, 1, 1});
  bar.fillMethod = engine::Image::FillMethod::Horizontal;
  bar.setFillAmount(0);
  ui.loadingBar = &bar;
  ui.loadingText = &b.text("LoadingText", loading, {340, 350, 600, 60}, "0%", 36);

  GameObject& adWait = b.panel("AdWaitPanel", canvas, {440, 300, 400, 120});
  adWait.setActive(false);
  ui.adWait = &adWait;
  b.text("Text", adWait, {440, 300, 400, 120}, "Loading ad...", 30);

  GameObject& coin = b.object("CoinAnimation", &canvas);
  coin.setActive(false);
  b.image("Coin", coin, {220, 22, 44, 44}, {1, 0.8f, 0.1f, 1});
  ui.coinAnimation = &coin;
  return ui;
}

}  // namespace content::gameplay
