/*
 * Builds the main menu scene in code and hands its objects, labels and lists to one menu manager
 * through that manager's public fields. The manager is created first, then the backdrop and panels
 * are filled in around it; the order matters, because the shop reads a label the first panel
 * stored and the advert caller is given a panel the last builder stored. Clicks reach the manager
 * or a button's own component through references checked at the moment of the click. Rectangles
 * share one 1280 by 720 space, children included, so moving a panel means moving its contents too.
 * Panels other than the first start inactive.
 */
#include "content/MainMenuScene.h"

#include <array>
#include <string>

#include "content/AdStack.h"
#include "content/FormModels.h"
#include "content/SceneBuilder.h"
#include "content/SettingsPanel.h"
#include "content/gameplay/GameplayBuild.h"
#include "frontend/Kavrex_LevelConfig.h"
#include "frontend/Kavrex_ModeConfig.h"
#include "frontend/Kavrex_RewardedAdConfig.h"
#include "frontend/Toolkit_MainMenuManager.h"
#include "gameplay/SceneNames.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Icon.h"
#include "platform/ui/PanelKeys.h"
#include "progress/ModeTable.h"
#include "progress/ProgressKeys.h"
#include "services/Kavrex_AdCaller.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Rect;
using engine::Ref;
using engine::Vec3;

void Turntable::update() {
  Vec3 e = transform().localEulerAngles();
  e.y += degreesPerSecond * engine().time().deltaTime;
  // One subtraction keeps the angle below 360 as long as a single step is under a full turn: at 20
  // degrees a second and a 0.05 s frame, 359.5 becomes 360.5 and then 0.5. A negative rate is not
  // wrapped here.
  if (e.y >= 360) e.y -= 360;
  transform().setLocalEulerAngles(e);
}

// Polls instead of listening for changes, and writes only when the strings differ, so an unchanged
// balance costs a comparison a frame. If the source is unset or gone, the last text stays.
void SameText::update() {
  auto* own = gameObject().getComponent<engine::Text>();
  const engine::Text* from = source.get();
  if (own && from && own->text != from->text) own->text = from->text;
}

namespace {

constexpr Color kGold{1, 0.82f, 0.2f, 1};
constexpr Color kShade{0, 0, 0, 0.55f};
// Partly transparent, so the 3D backdrop still shows through the panels that use it.
constexpr Color kBand{0.04f, 0.06f, 0.11f, 0.82f};

// Links of the first panel; opened only through the application's checked opener.
constexpr const char* kRateUsUrl = "https://shiftbot.example.org/rate";
constexpr const char* kMoreGamesUrl = "https://shiftbot.example.org/games";

// A robot's place in kRobots is its index in the manager's model and price lists, and the rewarded
// offers in levelPanel are added in the same order. A new robot needs an entry there as well.
struct Robot {
  const char* name;
  Color paint, trim;
  int price;
};
constexpr std::array<Robot, 3> kRobots = {{
    {"Robot0", {0.75f, 0.78f, 0.85f, 1}, {0.2f, 0.5f, 0.95f, 1}, 0},
    {"Robot1", {0.8f, 0.2f, 0.15f, 1}, {0.95f, 0.75f, 0.2f, 1}, 3000},
    {"Robot2", {0.3f, 0.55f, 0.25f, 1}, {0.12f, 0.14f, 0.12f, 1}, 5000},
}};

// What the mode buttons say, in mode order.
constexpr std::array<const char*, ModeTable::kModeCount> kModeTitles = {"ON FOOT", "CAR", "DINO",
                                                                        "BIKE"};
// Adverts asked for to unlock a mode; it becomes the TotalCount of each mode's offer.
constexpr int kModeOfferAdverts = 3;

// Gives a panel its two keyboard buttons. The same button may be passed for both, as the panels
// with a single sensible answer do.
engine::PanelKeys& panelKeys(GameObject& panel, engine::Button* main, engine::Button* back) {
  auto& k = panel.addComponent<engine::PanelKeys>();
  k.main = main;
  k.back = back;
  return k;
}

engine::Icon& icon(SceneBuilder& b, GameObject& parent, const char* name, Rect r,
                   engine::Icon::Shape shape, Color c) {
  auto& i = b.object(name, &parent).addComponent<engine::Icon>();
  i.rect = r;
  i.shape = shape;
  i.color = c;
  return i;
}

engine::Text& label(SceneBuilder& b, GameObject& parent, const char* name, Rect r,
                    std::string words, float size, Color c = Color::white()) {
  return b.text(name, parent, r, std::move(words), size, c);
}

// A coin figure: icon and the balance.
engine::Text& coins(SceneBuilder& b, GameObject& parent, const char* name, Rect r) {
  // The backing, icon and text hang under one holder named after the label, so they can be
  // switched or moved as a unit. The returned text is what callers keep to write the balance into.
  GameObject& g = b.object(std::string(name) + "Figure", &parent);
  // The backing is decoration, so it is taken out of pointer hits and cannot swallow a press meant
  // for something else.
  b.image("Back", g, r, {0, 0, 0, 0.5f}).raycastTarget = false;
  // The 36-unit icon is centred by height: in a 52-high figure it sits (52 - 36) / 2 = 8 below the
  // top.
  icon(b, g, "Icon", {r.x + 8, r.y + (r.h - 36) / 2, 36, 36}, engine::Icon::Shape::Coin, kGold);
  auto& t = label(b, g, name, {r.x + 50, r.y, r.w - 58, r.h}, "0", 28, kGold);
  t.align = engine::Text::Align::Left;
  return t;
}

// A rewarded offer button with its count label.
Kavrex_RewardedAdConfig& offer(SceneBuilder& b, GameObject& parent, std::string name, Rect r,
                               std::string words, int total,
                               void (Kavrex_RewardedAdConfig::*handler)()) {
  // The button is built without a callback, because the component its click must reach can only be
  // added once the button's object exists.
  engine::Button& button = b.button(name, parent, r, std::move(words));
  GameObject& g = button.gameObject();
  if (auto* bg = g.getComponent<engine::Image>()) bg->color = {0.75f, 0.45f, 0.1f, 1};
  if (engine::Transform* t = g.transform().find("Text")) {
    auto* text = t->gameObject().getComponent<engine::Text>();
    // The caption is squeezed into the upper part to make room for the count. On a 90-high button
    // it runs from 2 to 51.5 and the count from 45 to 85.5, so the two boxes overlap slightly.
    text->rect = {r.x, r.y + 2, r.w, r.h * 0.55f};
    text->fontSize = 20;
  }
  auto& o = g.addComponent<Kavrex_RewardedAdConfig>();
  o.TotalCount = total;
  o.counter = &label(b, g, "Count", {r.x, r.y + r.h * 0.5f, r.w, r.h * 0.45f}, "0/0", 20, kGold);
  Ref<Kavrex_RewardedAdConfig> ref(o);
  // The handler is a member function pointer, which lets offers with different rewards share this
  // builder. The reference is checked on each click, so a component that has been destroyed is not
  // called.
  button.onClick.addListener([ref, handler] {
    if (Kavrex_RewardedAdConfig* c = ref.get()) (c->*handler)();
  });
  return o;
}

void backdrop(SceneBuilder& b, Toolkit_MainMenuManager& menu) {
  GameObject& camera = b.object("Main Camera", nullptr, {-2.6f, 1.9f, -6.5f});
  camera.tag = "MainCamera";
  auto& cam = camera.addComponent<engine::Camera>();
  cam.backgroundColor = {0.08f, 0.12f, 0.22f, 1};
  // The target has the camera's own x, so the view runs straight along z, tilted slightly down.
  // The stand at x 0 therefore falls to one side of the centre, clear of the panels on the left.
  camera.transform().lookAt(Vec3{-2.6f, 1.3f, 0});
  b.object("Sun", nullptr, {}, {45, -35, 0}).addComponent<engine::Light>();

  GameObject& ground = b.object("Ground");
  ground.transform().setLocalScale({30, 1, 30});
  ground.addComponent<engine::MeshRenderer>(PrimitiveType::Plane, Color{0.18f, 0.2f, 0.24f, 1});
  // A row of towers behind the stand.
  for (int i = 0; i < 9; ++i) {
    // Gives uneven heights without random numbers, so the skyline is the same on each load: i * 7
    // % 5 runs 0, 2, 4, 1, 3 and repeats, giving 4, 7.2, 10.4, 5.6 and 8.8. Placing the centre at
    // h / 2 keeps the bases level whatever the height.
    const float h = 4.f + static_cast<float>((i * 7) % 5) * 1.6f;
    GameObject& t = b.object("Tower" + std::to_string(i), nullptr,
                             {-10.f + static_cast<float>(i) * 2.6f, h / 2, 9.f + (i % 2) * 2.f});
    t.transform().setLocalScale({2.f, h, 2.f});
    t.addComponent<engine::MeshRenderer>(PrimitiveType::Box,
                                         Color{0.25f + 0.03f * (i % 3), 0.28f, 0.36f, 1});
  }
  GameObject& stand = b.object("Stand", nullptr, {0, 0.1f, 0});
  stand.transform().setLocalScale({2.6f, 0.1f, 2.6f});
  stand.addComponent<engine::MeshRenderer>(PrimitiveType::Cylinder, Color{0.3f, 0.34f, 0.42f, 1});

  // The turntable sits on the parent, so the robots share one angle and switching between them
  // does not restart the turn.
  GameObject& showcase = b.object("Showcase", nullptr, {0, 0.2f, 0}, {0, 200, 0});
  showcase.addComponent<Turntable>();
  menu.mainMenuManager_3dGuns = &showcase;
  for (const Robot& r : kRobots) {
    GameObject& holder = b.object(r.name, &showcase);
    buildRobotModel(holder, r.paint, r.trim);
    // Each robot starts hidden; which one is shown is left to the manager. The model and its price
    // are pushed together so that one index serves both lists.
    holder.setActive(false);
    menu.mainMenuManager_Guns.push_back(&holder);
    menu.mainMenuManager_GunPrice.push_back(r.price);
  }
}

// Wraps an action on the manager as a click callback. The callable is copied into the callback and
// receives a live manager; if the manager is gone by then, the click does nothing. Anything the
// callable captures must outlive this build, so capture by value.
template <class F>
std::function<void()> on(Toolkit_MainMenuManager& m, F f) {
  Ref<Toolkit_MainMenuManager> ref(m);
  return [ref, f] {
    if (Toolkit_MainMenuManager* p = ref.get()) f(*p);
  };
}

void mainPanel(SceneBuilder& b, GameObject& canvas, Toolkit_MainMenuManager& m) {
  GameObject& p = b.panel("MainMenuPanel", canvas, {0, 0, 480, 720}, kBand);
  m.mainMenuManager_MainMenuPanel = &p;
  label(b, p, "Title", {40, 40, 400, 90}, "SHIFTBOT", 64);
  // Stored for the manager and also read by shopPanel, whose own coin label copies this one. This
  // panel therefore has to be built before the shop.
  m.mainMenuManager_MainMenuCoins = &coins(b, p, "Coins", {40, 150, 220, 52});
  auto& play = b.button("Play", p, {40, 230, 400, 76}, "PLAY", on(m, [](auto& x) { x.Play(); }));
  b.button("Shop", p, {40, 320, 400, 64}, "SHOP", on(m, [](auto& x) { x.Shop(); }));
  b.button("Settings", p, {40, 398, 400, 64}, "SETTINGS", on(m, [](auto& x) { x.Setting(); }));
  auto& exit = b.button("Exit", p, {40, 476, 400, 64}, "EXIT", on(m, [](auto& x) { x.Exit(); }));
  b.button("RateUs", p, {40, 600, 195, 56}, "RATE US",
           on(m, [](auto& x) { x.OpenUrl(kRateUsUrl); }));
  b.button("MoreGames", p, {245, 600, 195, 56}, "MORE GAMES",
           on(m, [](auto& x) { x.OpenUrl(kMoreGamesUrl); }));
  // There is no panel behind this one to return to, so the back key is given the Exit button.
  panelKeys(p, &play, &exit);
}

// Makes one tall button per mode. The button's children are looked up by position, so the order in
// which they are created below is part of the contract: adding something between them would shift
// the later ones.
void modePanel(SceneBuilder& b, GameObject& canvas, Toolkit_MainMenuManager& m) {
  GameObject& p = b.panel("ModeSelectionPanel", canvas, {0, 0, 1280, 720}, kBand);
  p.setActive(false);
  m.mainMenuManager_ModeSelectionPanel = &p;
  label(b, p, "Title", {340, 40, 600, 70}, "CHOOSE A MODE", 48);
  engine::Button* first = nullptr;
  for (int i = 0; i < ModeTable::kModeCount; ++i) {
    const std::string name(ModeTable::name(i));
    // Columns are 270 wide with a gap of 20: mode 0 starts at 70 and mode 3 at 940, ending at 1210
    // inside the 1280-wide canvas.
    const float x = 70.f + static_cast<float>(i) * 290.f;
    const Rect r{x, 150, 270, 380};
    // The button is named after its mode: its keys and its counter read that name.
    engine::Button& button = b.button(name, p, r, kModeTitles[static_cast<size_t>(i)]);
    if (!first) first = &button;
    GameObject& g = button.gameObject();
    if (engine::Transform* t = g.transform().find("Text")) {
      auto* text = t->gameObject().getComponent<engine::Text>();
      text->rect = {x, 170, 270, 60};
      text->fontSize = 40;
    }
    // Child 1: what an open mode shows, its count of open levels.
    GameObject& open = b.object("Open", &g);
    label(b, open, "Caption", {x, 260, 270, 30}, "LEVELS OPEN", 22, {0.8f, 0.85f, 0.95f, 1});
    auto& count = label(b, open, "Count", {x, 290, 270, 60}, "1/10", 44, kGold);
    // Child 2: the lock overlay.
    GameObject& lock = b.object("Lock", &g);
    b.image("Shade", lock, r, kShade).raycastTarget = false;
    icon(b, lock, "Padlock", {x + 105, 250, 60, 70}, engine::Icon::Shape::Padlock,
         {0.9f, 0.9f, 0.95f, 1});
    // Pushed for each mode, the first included, so that an index into ModesLock is the mode
    // number, as it is in Modes.
    m.ModesLock.push_back(&lock);
    // Child 3: the rewarded offer that unlocks it.
    GameObject& slot = b.object("OfferSlot", &g);
    if (i > 0) {
      auto& o = offer(b, slot, "Unlock" + name, {x + 25, 420, 220, 90}, "UNLOCK WITH ADS",
                      kModeOfferAdverts, &Kavrex_RewardedAdConfig::RewardedForModes);
      // The unlocking offers share one handler; this number is what tells them apart.
      o.modeid = i;
    }
    auto& config = g.addComponent<Kavrex_ModeConfig>();
    config.counter = &count;
    config.TotalCount = ModeTable::kLevelsPerMode;
    Ref<Kavrex_ModeConfig> cref(config);
    // Two listeners are added to the button: the mode's own config first, then the manager. The
    // config is held by a checked reference, like the manager.
    button.onClick.addListener([cref] {
      if (Kavrex_ModeConfig* c = cref.get()) c->SelectLevel();
    });
    button.onClick.addListener(on(m, [](auto& x) { x.SelecteMode(); }));
    m.Modes.push_back(&g);
  }
  auto& back =
      b.button("Back", p, {40, 620, 220, 64}, "BACK", on(m, [](auto& x) { x.ReturntoMenu(); }));
  panelKeys(p, first, &back);
}

// The root is a bare object with a backing only 700 wide, not a full panel, so the right side
// stays open for the robot on its stand and the chooser around it.
void levelPanel(SceneBuilder& b, GameObject& canvas, Toolkit_MainMenuManager& m) {
  GameObject& p = b.object("LevelSelectionPanel", &canvas);
  p.setActive(false);
  m.mainMenuManager_LevelSelectionPanel = &p;
  b.image("LevelsBack", p, {0, 0, 700, 720}, kBand);
  label(b, p, "Title", {40, 30, 420, 60}, "CHOOSE A LEVEL", 40);
  m.mainMenuManager_LevelSelectionCoins = &coins(b, p, "Coins", {470, 34, 200, 52});
  engine::Button* first = nullptr;
  for (int i = 0; i < ModeTable::kLevelsPerMode; ++i) {
    // Five levels to a row, read left to right: level 7 has i = 6, so column 1 and row 1, which
    // puts it at x 168, y 280.
    const float x = 40.f + static_cast<float>(i % 5) * 128.f;
    const float y = 130.f + static_cast<float>(i / 5) * 150.f;
    const Rect r{x, y, 112, 130};
    engine::Button& button = b.button("Level" + std::to_string(i + 1), p, r, std::to_string(i + 1));
    if (!first) first = &button;
    GameObject& g = button.gameObject();
    if (engine::Transform* t = g.transform().find("Text"))
      t->gameObject().getComponent<engine::Text>()->fontSize = 44;
    // Children 1 and 2 go once the level is open: a caption and a shade.
    label(b, g, "Locked", {x, y + 96, 112, 28}, "LOCKED", 18, {0.85f, 0.85f, 0.9f, 1});
    b.image("Shade", g, r, kShade).raycastTarget = false;
    // Made after the caption and the shade so that those two keep their places as children 1 and
    // 2. The lock is also handed to the manager separately.
    GameObject& lock = b.object("Lock", &g);
    icon(b, lock, "Padlock", {x + 36, y + 30, 40, 48}, engine::Icon::Shape::Padlock,
         {0.9f, 0.9f, 0.95f, 1});
    // Levels count from 0 in code and from 1 on screen: the button marked 1 has levelnum 0 and
    // calls SelectLevel(0).
    g.addComponent<Kavrex_LevelConfig>().levelnum = i;
    Ref<Kavrex_LevelConfig> lref(*g.getComponent<Kavrex_LevelConfig>());
    button.onClick.addListener([lref] {
      if (Kavrex_LevelConfig* c = lref.get()) c->Selected();
    });
    // The index is captured by value, since the loop variable is gone by the time of a click.
    button.onClick.addListener(on(m, [i](auto& x) { x.SelectLevel(i); }));
    // Both lists grow once per level, so the same index finds a level's button and its lock.
    m.mainMenuManager_Levels.push_back(&g);
    m.mainMenuManager_LevelLocks.push_back(&lock);
  }
  auto& back = b.button("Back", p, {40, 620, 220, 64}, "BACK",
                        on(m, [](auto& x) { x.ReturntoGunSelection(); }));

  // The robot chooser, round the robot on its stand.
  GameObject& robots = b.object("Robots", &p);
  b.image("RobotsBack", robots, {740, 20, 520, 70}, {0, 0, 0, 0.45f}).raycastTarget = false;
  label(b, robots, "Title", {760, 26, 260, 56}, "ROBOT", 36).align = engine::Text::Align::Left;
  m.mainMenuManager_GunSelectionCoins = &coins(b, robots, "Coins", {1040, 30, 200, 50});
  m.mainMenuManager_LeftBtn = &b.button("Left", robots, {740, 300, 80, 100}, "<",
                                        on(m, [](auto& x) { x.Left_Right(false); }))
                                   .gameObject();
  m.mainMenuManager_RightBtn = &b.button("Right", robots, {1180, 300, 80, 100}, ">",
                                         on(m, [](auto& x) { x.Left_Right(true); }))
                                    .gameObject();
  auto& price = label(b, robots, "Price", {760, 540, 480, 40}, "", 28, kGold);
  m.mainMenuManager_GunPriceText = &price;
  // Buy and Select take the same rectangle, so only one of them should be active at a time. The
  // manager gets both objects in order to switch them.
  m.mainMenuManager_BuyBtn =
      &b.button("Buy", robots, {760, 600, 230, 70}, "BUY", on(m, [](auto& x) { x.BuyGun(); }))
           .gameObject();
  m.mainMenuManager_SelectBtn = &b.button("Select", robots, {760, 600, 230, 70}, "SELECT",
                                          on(m, [](auto& x) { x.selectGun(); }))
                                     .gameObject();
  // Each robot's rewarded offer: robot 0 is free and has none.
  m.mainMenuManager_RewardedBtn.push_back(&b.object("NoOffer", &robots));
  // The object's name is a progress key and the handler is the one for the same pack, so the two
  // must be changed together. This offer asks for two adverts, the next for three.
  m.mainMenuManager_RewardedBtn.push_back(&offer(b, robots, std::string(progresskeys::kDinoPack2),
                                                 {1010, 600, 230, 70}, "FREE: WATCH ADS", 2,
                                                 &Kavrex_RewardedAdConfig::rewardedDinoPack2)
                                               .gameObject());
  m.mainMenuManager_RewardedBtn.push_back(&offer(b, robots, std::string(progresskeys::kDinoPack),
                                                 {1010, 600, 230, 70}, "FREE: WATCH ADS", 3,
                                                 &Kavrex_RewardedAdConfig::rewardedDinoPack)
                                               .gameObject());
  panelKeys(p, first, &back);
}

void shopPanel(SceneBuilder& b, GameObject& canvas, Toolkit_MainMenuManager& m) {
  GameObject& p = b.panel("ShopPanel", canvas, {0, 0, 700, 720}, kBand);
  p.setActive(false);
  m.mainMenuManager_ShopPanel = &p;
  label(b, p, "Title", {40, 30, 400, 60}, "SHOP", 44).align = engine::Text::Align::Left;
  auto& shopCoins = coins(b, p, "Coins", {440, 34, 220, 52});
  // The manager is given no coin label for the shop; this copy follows the first panel's label
  // instead. The field must already be set here, otherwise the shop would keep showing 0.
  shopCoins.gameObject().addComponent<SameText>().source = m.mainMenuManager_MainMenuCoins;
  label(b, p, "Hint", {40, 110, 620, 40}, "Watch adverts to earn coins.", 24,
        {0.8f, 0.85f, 0.95f, 1});
  // Both coin offers use the same handler, and the reward set on the returned component makes the
  // difference: 500 for three adverts, 2000 for five. The caption is separate text, so change it
  // along with the number.
  offer(b, p, "CoinOffer500", {40, 170, 300, 110}, "500 COINS", 3,
        &Kavrex_RewardedAdConfig::rewarded)
      .reward = 500;
  offer(b, p, "CoinOffer2000", {360, 170, 300, 110}, "2000 COINS", 5,
        &Kavrex_RewardedAdConfig::rewarded)
      .reward = 2000;
  // The reward callback is handed over to be run later, when the manager may no longer exist, so
  // it takes its own reference and checks it again. The 100 in the caption is only text; the sum
  // is decided in MainMenuReward.
  b.button("FreeCoins", p, {40, 300, 620, 70}, "ONE ADVERT: 100 COINS", on(m, [](auto& x) {
             Ref<Toolkit_MainMenuManager> ref(x);
             x.Show_Rewarded_Ad([ref] {
               if (Toolkit_MainMenuManager* live = ref.get()) live->MainMenuReward();
             });
           }));
  label(b, p, "RobotsHint", {40, 400, 620, 80},
        "Robots are bought on the level screen, beside the stand.", 22, {0.8f, 0.85f, 0.95f, 1});
  auto& back =
      b.button("Back", p, {40, 620, 220, 64}, "BACK", on(m, [](auto& x) { x.ReturntoMenu(); }));
  panelKeys(p, &back, &back);
}

// Builds the remaining overlays, each hidden until needed. The wait panel stored here is read back
// by buildMainMenu, so this has to run before the advert caller is set up.
void smallPanels(SceneBuilder& b, GameObject& canvas, Toolkit_MainMenuManager& m) {
  // Settings: the settings controls on their own box (with its title), and the way back.
  GameObject& settings = b.panel("SettingsPanel", canvas, {0, 0, 1280, 720}, kBand);
  settings.setActive(false);
  m.mainMenuManager_SettingPanel = &settings;
  buildSettingsPanel(b, settings);
  auto& sBack = b.button("Back", settings, {20, 630, 170, 64}, "BACK",
                         on(m, [](auto& x) { x.ReturntoMenu(); }));
  panelKeys(settings, &sBack, &sBack);

  GameObject& exit = b.panel("ExitPanel", canvas, {0, 0, 1280, 720}, {0, 0, 0, 0.7f});
  exit.setActive(false);
  m.mainMenuManager_ExitPanel = &exit;
  b.image("Box", exit, {390, 230, 500, 260}, {0.08f, 0.1f, 0.18f, 1});
  label(b, exit, "Question", {390, 260, 500, 60}, "QUIT SHIFTBOT?", 40);
  b.button("Yes", exit, {420, 380, 200, 70}, "YES", on(m, [](auto& x) { x.CloseApplication(); }));
  auto& no =
      b.button("No", exit, {660, 380, 200, 70}, "NO", on(m, [](auto& x) { x.ReturntoMenu(); }));
  // NO answers both keys, so neither of them can quit the game by accident; quitting takes a press
  // on YES.
  panelKeys(exit, &no, &no);

  GameObject& popup = b.panel("InsufficentCoinsPopup", canvas, {0, 0, 1280, 720}, {0, 0, 0, 0.6f});
  popup.setActive(false);
  m.mainMenuManager_InsufficentCoinsPopup = &popup;
  b.image("Box", popup, {390, 250, 500, 220}, {0.08f, 0.1f, 0.18f, 1});
  label(b, popup, "Message", {390, 275, 500, 60}, "NOT ENOUGH COINS", 36);
  // OK hides just this popup and does not go through the manager, so whichever panel was open
  // underneath stays as it was.
  Ref<GameObject> pref(popup);
  auto& ok = b.button("OK", popup, {540, 370, 200, 70}, "OK", [pref] {
    if (GameObject* g = pref.get()) g->setActive(false);
  });
  panelKeys(popup, &ok, &ok);

  GameObject& coinBlast = b.object("CoinBlast", &canvas);
  coinBlast.setActive(false);
  for (int i = 0; i < 5; ++i)
    icon(b, coinBlast, "Coin", {500.f + static_cast<float>(i) * 60.f, 300, 48, 48},
         engine::Icon::Shape::Coin, kGold);
  m.CoinBlast = &coinBlast;
  GameObject& coinAnim = b.object("CoinAnimation", &canvas);
  coinAnim.setActive(false);
  label(b, coinAnim, "Gain", {440, 360, 400, 60}, "COINS ADDED", 36, kGold);
  m.CoinAnimation = &coinAnim;

  GameObject& wait = b.panel("AdWaitPanel", canvas, {0, 0, 1280, 720}, {0, 0, 0, 0.5f});
  wait.setActive(false);
  label(b, wait, "Message", {340, 320, 600, 60}, "ADVERT COMING UP...", 36);
  m.AdWAitPanel = &wait;

  GameObject& loading =
      b.panel("LoadingPanel", canvas, {0, 0, 1280, 720}, {0.03f, 0.04f, 0.08f, 1});
  loading.setActive(false);
  m.mainMenuManager_LoadingPanel = &loading;
  label(b, loading, "Title", {340, 260, 600, 70}, "LOADING", 48);
  b.image("BarBack", loading, {340, 360, 600, 24}, {0.2f, 0.22f, 0.3f, 1});
  // Lies exactly over BarBack and is revealed from the left or right by its fill amount, so
  // progress changes no rectangle. It starts empty at 0.
  auto& bar = b.image("Bar", loading, {340, 360, 600, 24}, {0.2f, 0.6f, 1, 1});
  bar.fillMethod = engine::Image::FillMethod::Horizontal;
  bar.setFillAmount(0);
  m.mainMenuManager_Loadingimage = &bar;
  m.mainMenuManager_LoadingText = &label(b, loading, "Percent", {340, 400, 600, 50}, "0%", 32);
}

}  // namespace

// Expects to fill a fresh scene: apart from ensureAdStack, the steps here create their objects
// without looking for existing ones. Keep mainPanel before shopPanel, and smallPanels before the
// last line.
void buildMainMenu(engine::Engine& e) {
  SceneBuilder b(e);
  ensureAdStack(e);
  gameplay::buildSound(b);
  GameObject& root = b.object(scenes::kMainMenu);
  auto& menu = root.addComponent<Toolkit_MainMenuManager>();
  GameObject& ads = b.object("Ads");
  ads.addComponent<Kavrex_AdCaller>();
  backdrop(b, menu);
  GameObject& canvas = b.object("Canvas");
  mainPanel(b, canvas, menu);
  modePanel(b, canvas, menu);
  levelPanel(b, canvas, menu);
  shopPanel(b, canvas, menu);
  smallPanels(b, canvas, menu);
  // Done last because AdWAitPanel is only set in smallPanels; any earlier, the caller would be
  // given an empty field.
  if (auto* caller = ads.getComponent<Kavrex_AdCaller>()) caller->LoadAd = menu.AdWAitPanel;
}

}  // namespace content
