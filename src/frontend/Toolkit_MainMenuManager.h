#pragma once
// The menu scene: coins, the menu panels, the mode grid with its locks, the level grid of the
// chosen mode, the mode-unlock chain, the robot chooser and shop, and the load of the gameplay
// scene behind a loading panel. Everything it shows comes from the progress store, and every
// change goes straight back to it. Others reach it through `instance`.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdManager.h"

namespace engine {
class Slider;
}

class Toolkit_MainMenuManager : public engine::Behaviour {
 public:
  // The live manager; null when there is none.
  static Toolkit_MainMenuManager* instance;

  static constexpr float kCoinBlastSeconds = 0.7f;
  static constexpr float kCoinAnimationSeconds = 1.f;
  static constexpr float kAdLeadIn = 0.2f;    // before the wait panel
  static constexpr float kAdWaitPanel = 1.f;  // the wait panel on screen
  static constexpr int kChainThreshold = 5;   // unlocked levels that move the chain on
  static constexpr float kPulseScale = 1.1f;
  static constexpr float kPulseSeconds = 0.25f;

  engine::Ref<engine::GameObject> mainMenuManager_MainMenuPanel;
  engine::Ref<engine::GameObject> mainMenuManager_LoadingPanel;
  engine::Ref<engine::GameObject> mainMenuManager_ModeSelectionPanel;
  engine::Ref<engine::GameObject> mainMenuManager_LevelSelectionPanel;
  engine::Ref<engine::GameObject> mainMenuManager_SettingPanel;
  engine::Ref<engine::GameObject> mainMenuManager_ExitPanel;
  engine::Ref<engine::GameObject> mainMenuManager_ShopPanel;
  engine::Ref<engine::Text> mainMenuManager_MainMenuCoins;
  engine::Ref<engine::Text> mainMenuManager_LevelSelectionCoins;
  engine::Ref<engine::Text> mainMenuManager_GunSelectionCoins;
  int mainMenuManager_Coins = 0;
  engine::Ref<engine::GameObject> CoinAnimation;
  engine::Ref<engine::GameObject> CoinBlast;
  std::vector<engine::Ref<engine::GameObject>> mainMenuManager_Levels;
  std::vector<engine::Ref<engine::GameObject>> mainMenuManager_LevelLocks;
  int mainMenuManager_LevelLockChildNumber = 0;
  int mainMenuManager_TotalLevelUnlocked = 0;
  std::string selectedModeName;
  engine::Ref<engine::GameObject> mainMenuManager_InsufficentCoinsPopup;
  engine::Ref<engine::GameObject> mainMenuManager_SelectBtn;
  engine::Ref<engine::GameObject> mainMenuManager_BuyBtn;
  int mainMenuManager_SelectedGun = 0;
  engine::Ref<engine::Text> mainMenuManager_GunPriceText;
  engine::Ref<engine::GameObject> mainMenuManager_LeftBtn;
  engine::Ref<engine::GameObject> mainMenuManager_RightBtn;
  engine::Ref<engine::GameObject> mainMenuManager_3dGuns;
  std::vector<engine::Ref<engine::GameObject>> mainMenuManager_Guns;
  std::vector<int> mainMenuManager_GunPrice;
  std::vector<engine::Ref<engine::GameObject>> mainMenuManager_RewardedBtn;
  std::vector<engine::Ref<engine::GameObject>> Modes;
  std::vector<engine::Ref<engine::GameObject>> ModesLock;
  int TotalModesUnlock = 0;
  engine::Ref<engine::Image> mainMenuManager_Loadingimage;
  engine::Ref<engine::Text> mainMenuManager_LoadingText;
  engine::Ref<engine::GameObject> AdWAitPanel;

  void awake() override;
  void start() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  // Coins.
  void UpdateCoins();
  void AdCoins(int CoinsToAd);
  void DeductCoins(int CoinstoDeduct);
  void coinAnim();

  // The mode grid.
  void InitalizemMode();
  void UpdateMode();
  void MainMenuModeSelectionReward(int ModeNumber);

  // The level grid of `selectedModeName`.
  void InitalizeLevel();
  void UpdateLevels();
  void MainMenuLevelSelection(int selectlevel);
  void UnlockLevel(int selectlevel);
  void UnlockAllLevels();
  void SelectLevel(int lvlnum);
  engine::Co LoadScene();

  // Panels.
  void Play();
  void SelecteMode();
  void Shop();
  void Setting();
  void Exit();
  void ReturntoMenu();
  void ReturntoModeSelection();
  void ReturntoGunSelection();
  void PlayButtonSound();
  void OpenUrl(std::string_view Link);
  void CloseApplication();
  void SoundOnoff(const engine::Slider& slider);

  // Adverts.
  void Show_Intertial_Ad(int id);
  void Show_Intertial_Wait(int id);
  void Show_Banner_Ad();
  void Show_MREC_Ad();
  void Hide_MREC_Ad();
  void Show_AppOpen_Ad();
  void Show_Rewarded_Ad(RewardCallback action);

  // The robot chooser and shop.
  void initalizeGuns();
  void updateGuns();
  void Left_Right(bool right);
  void SelectGun();
  void selectGun();
  void BuyGun();
  void DinoPackShop();
  void DinoPack2Shop();
  void RemoveAds();
  void UnlockAllGuns();
  void UnlockEveryThing();
  void MainMenuReward();
  void RobotSelectionReward();

  // The loading label for a load progress: the whole percent, never rounded up.
  static std::string loadingLabel(float progress);
  // A mode name's place in the unlock chain; -1 for any other name.
  static int chainPlace(std::string_view modeName);

 private:
  engine::Co coinSequence();
  engine::Co interstitialSequence(int id);
  void modeLook(int index, bool unlocked);
  void openLevel(int index);
  void applyArrowRule();
  int robotCount() const { return static_cast<int>(mainMenuManager_Guns.size()); }
  // The price of robot `s`; 0 with an error when the price list has no entry for it.
  int priceOf(int s) const;
};
