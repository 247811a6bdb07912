// The gameplay scene's interface: HUD, touch controls and the panels.
#include "content/gameplay/GameplayBuild.h"
#include "content/gameplay/GameplayCombatExtras.h"

#include <string>

#include "content/ButtonKey.h"
#include "content/CountUp.h"
#include "content/FootControls.h"
#include "content/HoldButtonsAxis.h"
#include "content/MouseLookCount.h"
#include "content/MoveStick.h"
#include "content/PadFeedback.h"
#include "content/ObjectivePreview.h"
#include "content/PowerUpHint.h"
#include "content/SceneBuilder.h"
#include "content/WinCamera.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "kits/HitBox.h"
#include "kits/Radar.h"
#include "platform/render/Camera.h"
#include "platform/ui/CameraJoystick.h"
#include "platform/ui/Icon.h"
#include "platform/ui/LookPad.h"
#include "platform/ui/PanelKeys.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/TouchHoldButton.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressKeys.h"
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

engine::Icon& icon(SceneBuilder& b, GameObject& parent, const char* name, engine::Rect r,
                   engine::Icon::Shape shape, engine::Color c) {
  auto& i = b.object(name, &parent).addComponent<engine::Icon>();
  i.rect = r;
  i.shape = shape;
  i.color = c;
  return i;
}

// A small caption over a HUD figure.
void caption(SceneBuilder& b, GameObject& parent, const char* name, engine::Rect r,
             const char* words) {
  auto& t = b.text(name, parent, r, words, 15, {0.75f, 0.8f, 0.9f, 1});
  t.align = engine::Text::Align::Left;
  t.raycastTarget = false;
}

// The keys of a panel: Enter presses `main`, Escape `back`.
engine::PanelKeys& panelKeys(GameObject& panel, GameObject* main, GameObject* back) {
  auto& k = panel.addComponent<engine::PanelKeys>();
  if (main) k.main = main->getComponent<engine::Button>();
  if (back) k.back = back->getComponent<engine::Button>();
  return k;
}

GameObject* child(GameObject& g, const char* path) {
  engine::Transform* t = g.transform().find(path);
  return t ? &t->gameObject() : nullptr;
}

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
  lookObj.addComponent<MouseLookCount>().watch(look);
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
  // Each figure with an icon and a caption: score out of the target, kills out of the quota,
  // the coin balance, the level.
  const engine::Color gold{1, 0.82f, 0.2f, 1};
  b.image("ScoreBack", hud, {20, 16, 250, 56}, {0, 0, 0, 0.45f});
  icon(b, hud, "ScoreIcon", {28, 24, 40, 40}, engine::Icon::Shape::Star, gold);
  caption(b, hud, "ScoreCaption", {76, 18, 190, 16}, "SCORE / TARGET");
  ui.score = &b.text("Score", hud, {72, 30, 198, 40}, "0/0", 30);
  b.image("KillBack", hud, {290, 16, 170, 56}, {0, 0, 0, 0.45f});
  icon(b, hud, "KillIcon", {298, 24, 40, 40}, engine::Icon::Shape::Target, {1, 0.35f, 0.3f, 1});
  caption(b, hud, "KillCaption", {346, 18, 110, 16}, "KILLS / QUOTA");
  ui.kills = &b.text("KillCounter", hud, {342, 30, 118, 40}, "0/0", 28);
  // The row of figures holds to the left edge together, though the coins reach the middle.
  auto& coinBack = b.image("CoinBack", hud, {480, 16, 170, 56}, {0, 0, 0, 0.45f});
  coinBack.anchorX = engine::Anchor::Start;
  icon(b, coinBack.gameObject(), "CoinIcon", {488, 24, 40, 40}, engine::Icon::Shape::Coin, gold);
  caption(b, coinBack.gameObject(), "CoinCaption", {536, 18, 110, 16}, "COINS");
  b.text("Coins", coinBack.gameObject(), {532, 30, 118, 40},
         std::to_string(ProgressStore::current().getInt(progresskeys::kTotalCoins)), 28, gold);
  b.image("LevelBack", hud, {1044, 76, 220, 44}, {0, 0, 0, 0.45f});
  auto& levelWord = b.text("LevelCaption", hud, {1056, 76, 110, 44}, "LEVEL", 28);
  levelWord.align = engine::Text::Align::Left;
  ui.level = &b.text("LevelNumber", hud, {1160, 76, 96, 44}, "1", 32, gold);
  GameObject& pauseButton =
      b.button("Pause", hud, {1180, 16, 84, 56}, "II", call(&Toolkit_GameplayManager::Pause))
          .gameObject();
  // The game's own view: the mouse is captured to look; Escape and P pause.
  auto& viewKeys = panelKeys(hud, nullptr, &pauseButton);
  viewKeys.keys.push_back({engine::key::P, pauseButton.getComponent<engine::Button>()});
  viewKeys.locksPointer = true;

  // The minimap, top right: soldiers held on its rim so they can be found, traffic, public
  // cars to take, and the buildings' footprints.
  GameObject& radarCanvas = b.object("RadarCanvas", &hud);
  ui.radarCanvas = &radarCanvas;
  GameObject& radarObj = b.object("Radar", &radarCanvas);
  auto& radar = radarObj.addComponent<engine::Radar>();
  radar.rect.y = 132;  // below the pause button and the level number
  // A frame round the map, with its caption.
  {
    const engine::Rect m = radar.rect;
    const engine::Color edge{0.55f, 0.85f, 0.7f, 0.9f};
    constexpr float t = 3;
    b.image("MapFrameTop", radarCanvas, {m.x - t, m.y - t, m.w + 2 * t, t}, edge).raycastTarget =
        false;
    b.image("MapFrameBottom", radarCanvas, {m.x - t, m.y + m.h, m.w + 2 * t, t}, edge)
        .raycastTarget = false;
    b.image("MapFrameLeft", radarCanvas, {m.x - t, m.y, t, m.h}, edge).raycastTarget = false;
    b.image("MapFrameRight", radarCanvas, {m.x + m.w, m.y, t, m.h}, edge).raycastTarget = false;
    b.image("MapCaptionBack", radarCanvas, {m.x - t, m.y + m.h + t, m.w + 2 * t, 20},
            {0, 0, 0, 0.5f})
        .raycastTarget = false;
    b.text("MapCaption", radarCanvas, {m.x, m.y + m.h + t, m.w, 20}, "MAP", 15, edge)
        .raycastTarget = false;
  }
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
  buildWeaponButtons(b, pcCtl);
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

  // The power-ups: each its own icon under a lock whose dark sweep shrinks as levels are won,
  // with a padlock while any of it is left, and a hint on a touch or under the mouse.
  GameObject& powerUps = b.object("PowerUps", &canvas);
  const engine::Icon::Shape shapes[] = {engine::Icon::Shape::Bolt, engine::Icon::Shape::Shield,
                                        engine::Icon::Shape::Heart};
  for (int i = 0; i < 3; ++i) {
    float x = 20 + i * 90.f;
    const std::string n = std::to_string(i);
    auto& slot = b.image("PowerUp" + n, powerUps, {x, 620, 80, 80}, {0.2f, 0.5f, 0.3f, 1});
    icon(b, slot.gameObject(), "Icon", {x + 14, 634, 52, 52}, shapes[i], {0.85f, 1, 0.85f, 1});
    auto& lock = b.image("Lock" + n, powerUps, {x, 620, 80, 80}, {0, 0, 0, 0.7f});
    lock.fillMethod = engine::Image::FillMethod::Radial360;
    lock.raycastTarget = false;
    icon(b, lock.gameObject(), "Padlock", {x + 50, 622, 28, 28}, engine::Icon::Shape::Padlock,
         {1, 0.85f, 0.3f, 1});
    ui.locks.push_back(&lock);
    GameObject& hint = b.hidden("Hint" + n, &powerUps);
    b.image("Back", hint, {20, 574, 420, 40}, {0, 0, 0, 0.7f}).raycastTarget = false;
    auto& hintText = b.text("Text", hint, {28, 574, 410, 40}, "", 18);
    hintText.align = engine::Text::Align::Left;
    hintText.raycastTarget = false;
    auto& h = slot.gameObject().addComponent<PowerUpHint>();
    h.name = "Power-up " + std::to_string(i + 1);
    h.lock = &lock;
    h.hint = &hint;
    h.hintText = &hintText;
  }

  GameObject& objective = b.panel("ObjectivePanel", canvas, {290, 150, 700, 420});
  objective.setActive(false);
  objective.addComponent<ObjectivePreview>();
  // The player's rig is hidden till the level starts: the city is seen from above its square.
  GameObject& overview = b.object("ObjectiveView", nullptr);
  GameObject& viewCam = b.hidden("ObjectiveCamera");
  viewCam.tag = "MainCamera";
  viewCam.addComponent<engine::Camera>();
  auto& view = objective.addComponent<WinCamera>();
  view.camera = &viewCam;
  view.subjects = {&overview.transform()};
  view.distance = 42;
  view.height = 22;
  view.fromDegrees = view.toDegrees = 200;
  view.hideWhenDone = true;
  ui.objective = &objective;
  b.text("Title", objective, {290, 175, 700, 60}, "OBJECTIVE", 44);
  ui.objectiveText = &b.text("Objective", objective, {330, 260, 620, 140}, "", 30, kTextDim);
  GameObject& ok = b.button("OK", objective, {540, 460, 200, 70}, "OK",
                            call(&Toolkit_GameplayManager::ObjectiveOkBtn))
                       .gameObject();
  panelKeys(objective, &ok, &ok);

  GameObject& pause = b.panel("PausePanel", canvas, {0, 0, 1280, 720}, {0, 0, 0, 0.7f});
  pause.setActive(false);
  ui.pause = &pause;
  b.text("Title", pause, {390, 120, 500, 70}, "PAUSED", 52);
  b.button("Resume", pause, {490, 230, 300, 70}, "Resume", call(&Toolkit_GameplayManager::Resume));
  b.button("Restart", pause, {490, 320, 300, 70}, "Restart",
           call(&Toolkit_GameplayManager::Restart));
  b.button("Home", pause, {490, 410, 300, 70}, "Home", call(&Toolkit_GameplayManager::Home));
  GameObject* resume = child(pause, "Resume");
  panelKeys(pause, resume, resume)
      .keys.push_back({engine::key::P, resume->getComponent<engine::Button>()});
  followPadInLegend(b.text(
      "Keys", pause, {90, 510, 1100, 150},
      "W A S D or arrows walk and drive   mouse looks   left mouse button fire   V vehicle guns\n"
      "Space jump / hand brake   X fly (E up, Q down)   H slam   G spin   1 robot  2 car  3 dino  "
      "4 bike\n"
      "T get in or out   Y take a car   C camera   F engine   Esc or P pause   R reload   F11 "
      "full screen\n"
      "On a panel: Enter presses the lit button, Tab or the arrows pick another, Esc goes back",
      20, kTextDim));

  // See-through enough that the win camera's view of the robot shows behind it.
  GameObject& complete =
      b.panel("CompletePanel", canvas, {290, 120, 700, 480}, {0.05f, 0.07f, 0.12f, 0.55f});
  complete.setActive(false);
  ui.complete = &complete;
  b.text("Title", complete, {290, 150, 700, 70}, "LEVEL COMPLETE", 48);
  // "Coins" holds what was paid; the figure shown counts up to it.
  ui.completeCoins = &b.text("Coins", complete, {290, 250, 700, 70}, "0", 44, {1, 0.85f, 0.2f, 1});
  ui.completeCoins->setEnabled(false);
  b.text("Paid", complete, {290, 222, 700, 30}, "SCORE PAID IN COINS", 20, kTextDim);
  icon(b, complete, "CoinIcon", {470, 256, 56, 56}, engine::Icon::Shape::Coin, {1, 0.82f, 0.2f, 1});
  auto& counted =
      b.text("CoinsCounted", complete, {530, 250, 300, 70}, "+0", 48, {1, 0.85f, 0.2f, 1});
  counted.align = engine::Text::Align::Left;
  auto& count = complete.addComponent<CountUp>();
  count.source = ui.completeCoins;
  count.shown = &counted;
  GameObject& next =
      b.button("Next", complete, {540, 360, 200, 70}, "Next", call(&Toolkit_GameplayManager::Next))
          .gameObject();
  b.button("Restart", complete, {380, 460, 200, 70}, "Restart",
           call(&Toolkit_GameplayManager::Restart));
  GameObject& completeHome =
      b.button("Home", complete, {700, 460, 200, 70}, "Home", call(&Toolkit_GameplayManager::Home))
          .gameObject();
  panelKeys(complete, &next, &completeHome);

  GameObject& fail = b.panel("FailPanel", canvas, {290, 150, 700, 420});
  fail.setActive(false);
  ui.fail = &fail;
  b.text("Title", fail, {290, 180, 700, 70}, "LEVEL FAILED", 48);
  gm.failReasonText = &b.text("Reason", fail, {330, 260, 620, 110}, "", 28, {1, 0.55f, 0.45f, 1});
  GameObject& retry =
      b.button("Retry", fail, {380, 400, 200, 70}, "Retry", call(&Toolkit_GameplayManager::retry))
          .gameObject();
  GameObject& failHome =
      b.button("Home", fail, {700, 400, 200, 70}, "Home", call(&Toolkit_GameplayManager::Home))
          .gameObject();
  panelKeys(fail, &retry, &failHome);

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
  // Over everything while it loads: no keys reach the panels under it.
  panelKeys(loading, nullptr, nullptr);

  GameObject& adWait = b.panel("AdWaitPanel", canvas, {440, 300, 400, 120});
  adWait.setActive(false);
  ui.adWait = &adWait;
  b.text("Text", adWait, {440, 300, 400, 120}, "Loading ad...", 30);
  panelKeys(adWait, nullptr, nullptr);

  GameObject& coin = b.object("CoinAnimation", &canvas);
  coin.setActive(false);
  // Pops over the COINS figure.
  icon(b, coin, "Coin", {486, 22, 44, 44}, engine::Icon::Shape::Coin, {1, 0.8f, 0.1f, 1}).anchorX =
      engine::Anchor::Start;
  ui.coinAnimation = &coin;
  return ui;
}

void buildWinCamera(SceneBuilder& b, Kavrex_GameManger& player, GameObject& winCutscene) {
  GameObject& cam = b.hidden("WinCamera");
  cam.tag = "MainCamera";
  cam.addComponent<engine::Camera>();
  auto& move = winCutscene.addComponent<WinCamera>();
  move.camera = &cam;
  // The vehicles and the dinosaur are active only while the player is in them; the robot last.
  move.subjects = {player.carComponent.playerCar, player.bikeComponent.bike,
                   player.dinoComponent.Dino, player.playerComponent.player};
}

}  // namespace content::gameplay
