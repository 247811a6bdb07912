/*
 * Runs the main menu: panels, coin balance, mode and level grids, robot choice, adverts and the
 * load of the gameplay scene. Lasting state lives in the progress store; members such as the coin
 * count are copies, refreshed after a write. The grids are first locked and then opened from the
 * store, so an Initalize method must run before its Update partner. Level keys are built from
 * selectedModeName, which must be set before the level methods are used. Advert requests pass
 * through one wrapper, so a failure there leaves the menu running.
 */
#include "frontend/Toolkit_MainMenuManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include "gameplay/SceneNames.h"
#include "gameplay/Toolkit_SoundManager.h"
#include "platform/anim/Tweens.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "progress/ModeTable.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "progress/Progression.h"

using engine::GameObject;
using engine::Ref;

// Set in awake and cleared in onDestroy, so users outside that span must expect null.
Toolkit_MainMenuManager* Toolkit_MainMenuManager::instance = nullptr;

namespace {

// Asks for the current store at each call, so no reference to an earlier one is kept.
ProgressStore& store() {
  return ProgressStore::current();
}

// A reference that is not set is skipped, so a scene may leave out a panel.
void show(const Ref<GameObject>& obj, bool on) {
  if (GameObject* g = obj.get()) g->setActive(on);
}

// Parts of a button are found by child position, so reordering its children in the scene changes
// what is shown. An index without a child does nothing.
void showChild(GameObject& g, int index, bool on) {
  if (engine::Transform* c = g.transform().child(index)) c->gameObject().setActive(on);
}

void setInteractable(GameObject& g, bool on) {
  if (auto* b = g.getComponent<engine::Button>()) b->interactable = on;
}

void setText(const Ref<engine::Text>& t, const std::string& s) {
  if (engine::Text* text = t.get()) text->text = s;
}

// Runs an advert request; a failure is logged and never stops the menu.
template <class F>
void guarded(const char* what, F&& request) {
  // Catches only what is thrown during the request itself; a callback that runs later is outside
  // this block. The second handler covers thrown values that are not standard exceptions.
  try {
    request();
  } catch (const std::exception& e) {
    engine::log::error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    engine::log::error(std::string(what) + " failed.");
  }
}

}  // namespace

// The coins are read here so that the balance is already known when start logs it.
void Toolkit_MainMenuManager::awake() {
  instance = this;
  UpdateCoins();
}

void Toolkit_MainMenuManager::start() {
  engine::log::info("Main menu open: " + std::to_string(mainMenuManager_Coins) + " coins.");
  show(mainMenuManager_MainMenuPanel, true);
  if (auto* s = Toolkit_SoundManager::instance) s->playMainMenuSound(1);
  Show_Banner_Ad();
  Show_AppOpen_Ad();
  initalizeGuns();
  // The lock pass must come first. Run after UpdateMode, it would close again the modes that are
  // open only through the stored count.
  InitalizemMode();
  UpdateMode();
}

void Toolkit_MainMenuManager::onDestroy() {
  // Clears the pointer only if it is still this menu's, so a menu destroyed after its successor
  // has awoken does not wipe the new one.
  if (instance == this) instance = nullptr;
}

// Handlers that take an argument, such as AdCoins or SelectLevel, are not in this table. SelectGun
// and selectGun are two entries that differ only in case: the first just stores the choice, the
// second also changes the panel and plays the sound.
bool Toolkit_MainMenuManager::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"UpdateCoins", &Toolkit_MainMenuManager::UpdateCoins},
                   {"coinAnim", &Toolkit_MainMenuManager::coinAnim},
                   {"InitalizemMode", &Toolkit_MainMenuManager::InitalizemMode},
                   {"UpdateMode", &Toolkit_MainMenuManager::UpdateMode},
                   {"InitalizeLevel", &Toolkit_MainMenuManager::InitalizeLevel},
                   {"UpdateLevels", &Toolkit_MainMenuManager::UpdateLevels},
                   {"UnlockAllLevels", &Toolkit_MainMenuManager::UnlockAllLevels},
                   {"Play", &Toolkit_MainMenuManager::Play},
                   {"SelecteMode", &Toolkit_MainMenuManager::SelecteMode},
                   {"Shop", &Toolkit_MainMenuManager::Shop},
                   {"Setting", &Toolkit_MainMenuManager::Setting},
                   {"Exit", &Toolkit_MainMenuManager::Exit},
                   {"ReturntoMenu", &Toolkit_MainMenuManager::ReturntoMenu},
                   {"ReturntoModeSelection", &Toolkit_MainMenuManager::ReturntoModeSelection},
                   {"ReturntoGunSelection", &Toolkit_MainMenuManager::ReturntoGunSelection},
                   {"PlayButtonSound", &Toolkit_MainMenuManager::PlayButtonSound},
                   {"CloseApplication", &Toolkit_MainMenuManager::CloseApplication},
                   {"Show_Banner_Ad", &Toolkit_MainMenuManager::Show_Banner_Ad},
                   {"Show_MREC_Ad", &Toolkit_MainMenuManager::Show_MREC_Ad},
                   {"Hide_MREC_Ad", &Toolkit_MainMenuManager::Hide_MREC_Ad},
                   {"Show_AppOpen_Ad", &Toolkit_MainMenuManager::Show_AppOpen_Ad},
                   {"initalizeGuns", &Toolkit_MainMenuManager::initalizeGuns},
                   {"updateGuns", &Toolkit_MainMenuManager::updateGuns},
                   {"SelectGun", &Toolkit_MainMenuManager::SelectGun},
                   {"selectGun", &Toolkit_MainMenuManager::selectGun},
                   {"BuyGun", &Toolkit_MainMenuManager::BuyGun},
                   {"DinoPackShop", &Toolkit_MainMenuManager::DinoPackShop},
                   {"DinoPack2Shop", &Toolkit_MainMenuManager::DinoPack2Shop},
                   {"RemoveAds", &Toolkit_MainMenuManager::RemoveAds},
                   {"UnlockAllGuns", &Toolkit_MainMenuManager::UnlockAllGuns},
                   {"UnlockEveryThing", &Toolkit_MainMenuManager::UnlockEveryThing},
                   {"MainMenuReward", &Toolkit_MainMenuManager::MainMenuReward},
                   {"RobotSelectionReward", &Toolkit_MainMenuManager::RobotSelectionReward}});
}

// --- coins ---

void Toolkit_MainMenuManager::UpdateCoins() {
  // The member is a copy that BuyGun compares with the price, so this must run after each change
  // to the stored coins.
  mainMenuManager_Coins = store().getInt(progresskeys::kTotalCoins);
  const std::string shown = std::to_string(mainMenuManager_Coins);
  for (auto* label : {&mainMenuManager_MainMenuCoins, &mainMenuManager_LevelSelectionCoins,
                      &mainMenuManager_GunSelectionCoins})
    setText(*label, shown);
}

// Adds in the store and then reads back, so the labels show the balance the store really holds.
void Toolkit_MainMenuManager::AdCoins(int CoinsToAd) {
  store().addInt(progresskeys::kTotalCoins, CoinsToAd);
  UpdateCoins();
  coinAnim();
}

// Makes no check of the balance; BuyGun compares before it calls. A price of 300 is added as -300.
// INT32_MIN has no positive counterpart in an int, so it is replaced before the sign is turned.
void Toolkit_MainMenuManager::DeductCoins(int CoinstoDeduct) {
  // Held at the 32-bit limits: a negative price cannot wrap the balance round.
  store().addInt(progresskeys::kTotalCoins,
                 CoinstoDeduct == INT32_MIN ? INT32_MAX : -CoinstoDeduct);
  UpdateCoins();
}

void Toolkit_MainMenuManager::coinAnim() {
  startCoroutine(coinSequence());
}

// The blast runs alone first, the animation then joins it, and both are hidden together at the
// end.
engine::Co Toolkit_MainMenuManager::coinSequence() {
  show(CoinBlast, true);
  co_await engine::WaitSeconds{kCoinBlastSeconds};
  show(CoinAnimation, true);
  co_await engine::WaitSeconds{kCoinAnimationSeconds};
  show(CoinAnimation, false);
  show(CoinBlast, false);
}

// --- the mode grid ---

void Toolkit_MainMenuManager::modeLook(int index, bool unlocked) {
  // The index is not checked here, so callers must keep it inside Modes; only a missing object is
  // handled.
  GameObject* button = Modes[static_cast<size_t>(index)].get();
  if (!button) {
    engine::log::error("Toolkit_MainMenuManager: mode button " + std::to_string(index) +
                       " is missing.");
    return;
  }
  setInteractable(*button, unlocked);
  // The lock list may be shorter than the button list; buttons past its end have no lock to
  // switch.
  if (index < static_cast<int>(ModesLock.size()))
    show(ModesLock[static_cast<size_t>(index)], !unlocked);
  showChild(*button, 1, unlocked);
  // Child 3 is only ever hidden here, when a mode opens. Showing it on a locked mode is left to
  // InitalizemMode and UpdateMode.
  if (unlocked) {
    showChild(*button, 3, false);
    auto& tweens = engine().service<engine::Tweens>();
    // One pulse a button, however often the look is given again.
    if (!tweens.isTweening(button->transform()))
      tweens.scaleTo(button->transform(), kPulseScale, kPulseSeconds)
          .setEase(engine::Ease::Linear)
          .setLoops(-1, engine::LoopType::Yoyo);
  }
}

void Toolkit_MainMenuManager::InitalizemMode() {
  // Locks the whole grid, then reopens the modes whose own flag is 1. The stored count of open
  // modes is not read here; UpdateMode adds those.
  const int n = static_cast<int>(Modes.size());
  for (int i = 0; i < n; ++i) {
    modeLook(i, false);
    if (GameObject* b = Modes[static_cast<size_t>(i)].get()) showChild(*b, 3, true);
  }
  for (int i = 0; i < n; ++i)
    if (store().getInt(progresskeys::modeUnlocked(i)) == 1) modeLook(i, true);
}

void Toolkit_MainMenuManager::UpdateMode() {
  // With nothing stored the count is 1, so the first mode is open.
  TotalModesUnlock = store().getInt(progresskeys::kTotalModesUnlocked, 1);
  const int n = static_cast<int>(Modes.size());
  // One more than the mode count is still valid: the count starts at 1 and UpdateLevels adds one
  // for each mode finished, the last one included.
  if (TotalModesUnlock < 0 || TotalModesUnlock > ModeTable::kModeCount + 1)
    engine::log::warning("Toolkit_MainMenuManager: stored TotalModesUnlocked " +
                         std::to_string(TotalModesUnlock) + " is out of range; held to 0.." +
                         std::to_string(n) + ".");
  // With five buttons, a stored 3 opens modes 0, 1 and 2, and a stored 9 opens all five.
  const int open = std::clamp(TotalModesUnlock, 0, n);
  for (int i = 0; i < open; ++i) modeLook(i, true);
  // Past the count a mode can still be open through its own flag, so child 3 is shown only where
  // that flag is not 1.
  for (int i = std::max(open, 0); i < n; ++i)
    if (GameObject* b = Modes[static_cast<size_t>(i)].get())
      showChild(*b, 3, store().getInt(progresskeys::modeUnlocked(i)) != 1);
}

void Toolkit_MainMenuManager::MainMenuModeSelectionReward(int ModeNumber) {
  if (ModeNumber < 0 || ModeNumber >= static_cast<int>(Modes.size())) {
    engine::log::warning("Toolkit_MainMenuManager: there is no mode " + std::to_string(ModeNumber) +
                         " to unlock.");
    return;
  }
  // Opens a mode through its own flag and leaves the count alone, so mode 4 can open while mode 3
  // stays locked.
  store().setInt(progresskeys::modeUnlocked(ModeNumber), 1);
  for (int i = 0; i < static_cast<int>(Modes.size()); ++i)
    if (store().getInt(progresskeys::modeUnlocked(i)) == 1) modeLook(i, true);
}

// --- the level grid ---

void Toolkit_MainMenuManager::InitalizeLevel() {
  // Locks every level button without reading any progress; UpdateLevels has to follow to open what
  // the store allows.
  for (size_t i = 0; i < mainMenuManager_Levels.size(); ++i) {
    GameObject* b = mainMenuManager_Levels[i].get();
    if (!b) continue;
    setInteractable(*b, false);
    if (i < mainMenuManager_LevelLocks.size()) show(mainMenuManager_LevelLocks[i], true);
    showChild(*b, 1, false);
  }
}

// Changes only the look of the button; storing the level as open is the caller's task. An index
// outside the grid or a missing button is ignored.
void Toolkit_MainMenuManager::openLevel(int index) {
  if (index < 0 || index >= static_cast<int>(mainMenuManager_Levels.size())) return;
  GameObject* b = mainMenuManager_Levels[static_cast<size_t>(index)].get();
  if (!b) return;
  if (index < static_cast<int>(mainMenuManager_LevelLocks.size()))
    show(mainMenuManager_LevelLocks[static_cast<size_t>(index)], false);
  showChild(*b, 1, false);
  showChild(*b, 2, false);
  setInteractable(*b, true);
}

void Toolkit_MainMenuManager::UpdateLevels() {
  // This pass only opens levels and never locks one, so after a change of mode the grid must be
  // locked first or the old mode's levels stay open.
  const std::string& mode = selectedModeName;
  for (int i = 0; i < static_cast<int>(mainMenuManager_Levels.size()); ++i) {
    // Written on each pass, so every mode that gets here has its first level open.
    if (i == 0) store().setInt(progresskeys::selectedLvl(mode, 0), 1);
    if (store().getInt(progresskeys::selectedLvl(mode, i)) == 1) openLevel(i);
    if (GameObject* b = mainMenuManager_Levels[static_cast<size_t>(i)].get())
      b->transform().setLocalScale({1, 1, 1});
  }
  // The next mode opens when this mode is the one the chain waits for and enough of its levels are
  // unlocked. For the mode at place 0 with kModeLevels 0, the step raises kModeLevels to 1, so a
  // later pass finds 0 against 1 and does not count the mode twice.
  const int place = chainPlace(mode);
  if (place >= 0 && place == store().getInt(progresskeys::kModeLevels) &&
      store().getInt(progresskeys::totalLevelUnlocked(mode), 1) >= kChainThreshold) {
    // The two counters must move together: without the second, each later pass would open yet
    // another mode.
    ProgressStore::Batch batch(store());
    store().addInt(progresskeys::kTotalModesUnlocked, 1, 1);
    store().addInt(progresskeys::kModeLevels, 1);
    UpdateMode();
  }
}

// A negative place means that the name is not in the table; UpdateLevels then leaves the chain
// alone.
int Toolkit_MainMenuManager::chainPlace(std::string_view modeName) {
  return ModeTable::indexOf(modeName);
}

// Stores the level as open and raises the mode's level count before UpdateLevels runs, since that
// reads both and may open the next mode in the same call.
void Toolkit_MainMenuManager::MainMenuLevelSelection(int selectlevel) {
  const std::string& mode = selectedModeName;
  {
    ProgressStore::Batch batch(store());
    store().setInt(progresskeys::selectedLvl(mode, selectlevel), 1);
    mainMenuManager_TotalLevelUnlocked =
        store().addInt(progresskeys::totalLevelUnlocked(mode), 1, 1);
  }
  openLevel(selectlevel);
  UpdateLevels();
}

void Toolkit_MainMenuManager::UnlockLevel(int selectlevel) {
  MainMenuLevelSelection(selectlevel);
}

void Toolkit_MainMenuManager::UnlockAllLevels() {
  store().setInt(progresskeys::kTotalLevelUnlocked,
                 static_cast<int>(mainMenuManager_Levels.size()));
  UpdateLevels();
}

// The choice is stored before the load begins, so the gameplay scene can read it. A mode name that
// is not in the table leaves the stored mode index as it was.
void Toolkit_MainMenuManager::SelectLevel(int lvlnum) {
  {
    ProgressStore::Batch batch(store());
    store().setInt(progresskeys::selectedLevel(selectedModeName), lvlnum);
    const int mode = ModeTable::indexOf(selectedModeName);
    if (mode >= 0) store().setInt(progresskeys::kMode, mode);
  }
  PlayButtonSound();
  startCoroutine(LoadScene());
}

// Progress is held to 0..1 first, so 1.2 shows 100% and -0.1 shows 0%.
std::string Toolkit_MainMenuManager::loadingLabel(float progress) {
  // The small bias keeps a fraction such as 0.45 from truncating to 44; 0.999 still shows 99.
  const float p = std::clamp(progress, 0.f, 1.f);
  return std::to_string(static_cast<int>(p * 100.f + 1e-3f)) + "%";
}

engine::Co Toolkit_MainMenuManager::LoadScene() {
  show(mainMenuManager_LoadingPanel, true);
  std::shared_ptr<engine::AsyncOperation> op = engine().loadSceneAsync(scenes::kGameplay);
  // If no load could be started the panel is taken down again, which gives the menu back to the
  // player.
  if (!op) {
    show(mainMenuManager_LoadingPanel, false);
    co_return;
  }
  // The shared pointer is held across the frames, so the operation lives as long as this loop
  // reads it.
  while (!op->isDone) {
    setText(mainMenuManager_LoadingText, loadingLabel(op->progress));
    if (engine::Image* img = mainMenuManager_Loadingimage.get()) img->setFillAmount(op->progress);
    co_await engine::NextFrame{};
  }
}

// --- panels ---

void Toolkit_MainMenuManager::Play() {
  show(mainMenuManager_ModeSelectionPanel, true);
  show(mainMenuManager_MainMenuPanel, false);
  PlayButtonSound();
}

void Toolkit_MainMenuManager::SelecteMode() {
  // This only starts a coroutine whose first step is a wait, so the panels below switch before the
  // advert appears.
  Show_Intertial_Ad(0);
  updateGuns();
  show(mainMenuManager_LevelSelectionPanel, true);
  show(mainMenuManager_ModeSelectionPanel, false);
  PlayButtonSound();
}

void Toolkit_MainMenuManager::Shop() {
  show(mainMenuManager_ShopPanel, true);
  show(mainMenuManager_MainMenuPanel, false);
  PlayButtonSound();
}

void Toolkit_MainMenuManager::Setting() {
  show(mainMenuManager_SettingPanel, true);
  show(mainMenuManager_MainMenuPanel, false);
  Show_Intertial_Ad(0);
  PlayButtonSound();
}

void Toolkit_MainMenuManager::Exit() {
  show(mainMenuManager_ExitPanel, true);
  show(mainMenuManager_MainMenuPanel, false);
  Show_Intertial_Ad(0);
  PlayButtonSound();
}

void Toolkit_MainMenuManager::ReturntoMenu() {
  show(mainMenuManager_MainMenuPanel, true);
  // These are the panels opened from the main menu. The level panel is not among them; it leads
  // back to the mode panel through ReturntoGunSelection.
  for (auto* p : {&mainMenuManager_ShopPanel, &mainMenuManager_ExitPanel,
                  &mainMenuManager_SettingPanel, &mainMenuManager_ModeSelectionPanel})
    show(*p, false);
  PlayButtonSound();
}

void Toolkit_MainMenuManager::ReturntoModeSelection() {
  show(mainMenuManager_ModeSelectionPanel, true);
  show(mainMenuManager_3dGuns, false);
  PlayButtonSound();
}

// Leads to the mode panel, as ReturntoModeSelection does, but hides the level panel rather than
// the 3D robots.
void Toolkit_MainMenuManager::ReturntoGunSelection() {
  show(mainMenuManager_ModeSelectionPanel, true);
  show(mainMenuManager_LevelSelectionPanel, false);
  PlayButtonSound();
}

// Without a sound manager the press is simply silent.
void Toolkit_MainMenuManager::PlayButtonSound() {
  if (auto* s = Toolkit_SoundManager::instance) s->PlayBtnSound();
}

void Toolkit_MainMenuManager::OpenUrl(std::string_view Link) {
  // Only through the application's checked opener: http and https, no shell.
  auto* app = engine().findService<engine::Application>();
  if (!app) {
    engine::log::warning("Toolkit_MainMenuManager: no application service to open " +
                         std::string(Link) + ".");
    return;
  }
  app->openUrl(Link);
}

void Toolkit_MainMenuManager::CloseApplication() {
  if (auto* app = engine().findService<engine::Application>()) app->quit();
}

void Toolkit_MainMenuManager::SoundOnoff(const engine::Slider& slider) {
  // The volume is held to 0..1, so a slider that runs to 100 would give full volume from 1 upward.
  // Nothing is stored here.
  engine().setListenerVolume(std::clamp(slider.value(), 0.f, 1.f));
}

// --- adverts ---

void Toolkit_MainMenuManager::Show_Intertial_Ad(int id) {
  Show_Intertial_Wait(id);
}

void Toolkit_MainMenuManager::Show_Intertial_Wait(int id) {
  startCoroutine(interstitialSequence(id));
}

// An id of 0 asks for the interstitial and 1 for the MREC advert as well; any other id shows the
// wait panel and asks for nothing.
engine::Co Toolkit_MainMenuManager::interstitialSequence(int id) {
  co_await engine::WaitSeconds{kAdLeadIn};
  show(AdWAitPanel, true);
  co_await engine::WaitSeconds{kAdWaitPanel};
  // A throw that left the coroutine here would skip the last line and leave the wait panel on
  // screen.
  guarded("Show_Intertial_Wait", [&] {
    AdManager* ads = AdManager::Instance;
    if (id == 1) Show_MREC_Ad();
    if ((id == 0 || id == 1) && ads) ads->Applovin_Show_Intertial_Ad();
  });
  show(AdWAitPanel, false);
}

void Toolkit_MainMenuManager::Show_Banner_Ad() {
  // Without an advert manager the request is dropped quietly; the other advert methods do the
  // same.
  guarded("Show_Banner_Ad", [] {
    if (AdManager* a = AdManager::Instance) a->Applovin_Show_Banner_Ad();
  });
}

void Toolkit_MainMenuManager::Show_MREC_Ad() {
  guarded("Show_MREC_Ad", [] {
    if (AdManager* a = AdManager::Instance) a->Applovin_Show_MREC_Ad();
  });
}

void Toolkit_MainMenuManager::Hide_MREC_Ad() {
  guarded("Hide_MREC_Ad", [] {
    if (AdManager* a = AdManager::Instance) a->Applovin_Hide_MREC_Ad();
  });
}

void Toolkit_MainMenuManager::Show_AppOpen_Ad() {
  guarded("Show_AppOpen_Ad", [] {
    if (AdManager* a = AdManager::Instance) a->Applovin_Show_AppOpen_Ad();
  });
}

void Toolkit_MainMenuManager::Show_Rewarded_Ad(RewardCallback action) {
  guarded("Show_Rewarded_Ad", [&] {
    // The callback is handed over to the manager. With no manager it is not run, so no reward is
    // given.
    if (AdManager* a = AdManager::Instance) a->Applovin_Show_Rewarded_Ad(std::move(action));
  });
}

// --- robots ---

int Toolkit_MainMenuManager::priceOf(int s) const {
  // Prices sit in a list parallel to the robots, so a new robot needs a price at the same index.
  if (s < 0 || s >= static_cast<int>(mainMenuManager_GunPrice.size())) {
    engine::log::error("Toolkit_MainMenuManager: robot " + std::to_string(s) + " has no price.");
    return 0;
  }
  return mainMenuManager_GunPrice[static_cast<size_t>(s)];
}

void Toolkit_MainMenuManager::applyArrowRule() {
  // With three robots, 0 hides the left arrow, 2 hides the right and 1 shows both. At an end the
  // other arrow keeps its state.
  const int s = mainMenuManager_SelectedGun;
  if (s == 0) {
    show(mainMenuManager_LeftBtn, false);
  } else if (s == robotCount() - 1) {
    show(mainMenuManager_RightBtn, false);
  } else {
    show(mainMenuManager_LeftBtn, true);
    show(mainMenuManager_RightBtn, true);
  }
}

void Toolkit_MainMenuManager::initalizeGuns() {
  // The first robot is owned from the start, so there is something to play with before any
  // purchase.
  if (store().getInt(progresskeys::currentGun(0)) == 0)
    store().setInt(progresskeys::currentGun(0), 1);
  const int n = robotCount();
  int id = store().getInt(progresskeys::kRoboId);
  // With three robots a stored 7 becomes 2 and a stored -1 becomes 0. An empty list is left out
  // because clamping to 0..-1 is undefined.
  if (n > 0 && (id < 0 || id >= n)) {
    // A hand-edited store: show a robot that exists rather than read past the list.
    engine::log::warning("Toolkit_MainMenuManager: stored RoboId " + std::to_string(id) +
                         " names no robot; showing robot " +
                         std::to_string(std::clamp(id, 0, n - 1)) + ".");
    id = std::clamp(id, 0, n - 1);
  }
  mainMenuManager_SelectedGun = id;
  // All are hidden before one is shown, so whatever the scene left visible does not stand beside
  // the chosen robot.
  for (auto& g : mainMenuManager_Guns) show(g, false);
  if (n > 0) show(mainMenuManager_Guns[static_cast<size_t>(id)], true);
  applyArrowRule();
}

void Toolkit_MainMenuManager::updateGuns() {
  const int s = mainMenuManager_SelectedGun;
  if (s < 0 || s >= robotCount()) return;
  // Ownership decides the whole row: an owned robot offers Select, any other offers Buy, its price
  // and its rewarded button. A price of 500 reads "BUY :500Coins".
  const bool owned = store().getInt(progresskeys::currentGun(s)) == 1;
  show(mainMenuManager_SelectBtn, owned);
  show(mainMenuManager_BuyBtn, !owned);
  if (engine::Text* price = mainMenuManager_GunPriceText.get()) {
    price->gameObject().setActive(!owned);
    if (!owned) price->text = "BUY :" + std::to_string(priceOf(s)) + "Coins";
  }
  if (s < static_cast<int>(mainMenuManager_RewardedBtn.size()))
    show(mainMenuManager_RewardedBtn[static_cast<size_t>(s)], !owned);
}

void Toolkit_MainMenuManager::Left_Right(bool right) {
  const int next = mainMenuManager_SelectedGun + (right ? 1 : -1);
  // The arrows hide at the ends; a press that still gets through (keyboard, a script) stays.
  if (next < 0 || next >= robotCount()) return;
  show(mainMenuManager_Guns[static_cast<size_t>(mainMenuManager_SelectedGun)], false);
  // Browsing changes only this member; the store keeps the earlier choice until SelectGun or a
  // purchase.
  mainMenuManager_SelectedGun = next;
  show(mainMenuManager_Guns[static_cast<size_t>(next)], true);
  applyArrowRule();
  updateGuns();
}

// Writes the choice under two keys; initalizeGuns reads kRoboId to bring the robot back. Ownership
// is not checked here: updateGuns offers the Select button only for an owned robot.
void Toolkit_MainMenuManager::SelectGun() {
  ProgressStore::Batch batch(store());
  store().setInt(progresskeys::kSelectedGun, mainMenuManager_SelectedGun);
  store().setInt(progresskeys::kRoboId, mainMenuManager_SelectedGun);
}

// Confirms the robot on display and moves on to the levels.
void Toolkit_MainMenuManager::selectGun() {
  show(mainMenuManager_ModeSelectionPanel, false);
  show(mainMenuManager_LevelSelectionPanel, true);
  SelectGun();
  PlayButtonSound();
}

void Toolkit_MainMenuManager::BuyGun() {
  const int s = mainMenuManager_SelectedGun;
  const int price = priceOf(s);
  // Having exactly the price is enough. With a price of 500, 800 coins leave 300, while 400 coins
  // bring up the popup and change nothing in the store.
  if (s < 0 || s >= robotCount() || mainMenuManager_Coins < price) {
    show(mainMenuManager_InsufficentCoinsPopup, true);
  } else {
    {
      ProgressStore::Batch batch(store());
      store().setInt(progresskeys::currentGun(s), 1);
      store().setInt(progresskeys::kRoboId, s);
    }
    // Needs the ownership flag stored just above, or the Buy button would stay.
    updateGuns();
    DeductCoins(price);
    selectGun();
  }
  PlayButtonSound();
}

// Grants robot 2 without taking coins and stores it as the choice, which initalizeGuns then reads
// to put it on display.
void Toolkit_MainMenuManager::DinoPackShop() {
  {
    ProgressStore::Batch batch(store());
    store().setInt(progresskeys::currentGun(2), 1);
    store().setInt(progresskeys::kRoboId, 2);
  }
  updateGuns();
  initalizeGuns();
  // If robot 2 is the last, the arrow rule touches only the right arrow, and coming from robot 0
  // the left one would still be hidden.
  show(mainMenuManager_LeftBtn, true);
}

// Does the same for robot 1. With three or more robots that one lies in the middle, so the arrow
// rule shows both arrows by itself.
void Toolkit_MainMenuManager::DinoPack2Shop() {
  {
    ProgressStore::Batch batch(store());
    store().setInt(progresskeys::currentGun(1), 1);
    store().setInt(progresskeys::kRoboId, 1);
  }
  updateGuns();
  initalizeGuns();
}

// Only stores the flag; an advert already on screen is not taken down here.
void Toolkit_MainMenuManager::RemoveAds() {
  store().setInt(progresskeys::kRemoveAds, 1);
}

void Toolkit_MainMenuManager::UnlockAllGuns() {
  {
    ProgressStore::Batch batch(store());
    for (int i = 0; i < robotCount(); ++i) store().setInt(progresskeys::currentGun(i), 1);
  }
  // Refreshes the robot on display, so its Buy button gives way to Select; the stored choice stays
  // as it was.
  updateGuns();
}

void Toolkit_MainMenuManager::UnlockEveryThing() {
  RemoveAds();
  UnlockAllGuns();
  UnlockAllLevels();
}

// Both coin rewards go through AdCoins, so the store, the labels and the coin animation follow
// together.
void Toolkit_MainMenuManager::MainMenuReward() {
  AdCoins(100);
}

void Toolkit_MainMenuManager::RobotSelectionReward() {
  AdCoins(1000);
}
