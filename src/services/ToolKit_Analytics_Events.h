#pragma once
// Sits on a screen; each time the screen is shown it sends that screen's analytics event.
#include "platform/core/Behaviour.h"

class ToolKit_Analytics_Events : public engine::Behaviour {
 public:
  enum class Events {
    SplashScreen = 0,
    MenuScreen = 1,
    GarageScreen = 2,
    CharacterSelectionScreen = 3,
    SettingScreen = 4,
    ExitScreen = 5,
    ShopScreen = 6,
    LevelScreen = 7,
    PauseScreen = 8,
    GameplayScreen = 9,
    GameOverScreen = 10,
    GameCompleteScreen = 11,
    ModeScreen = 12,
    WeatherScreen = 13,
    EnviormentScreen = 14,
    DifficulityScreen = 15
  };
  Events AnalyticsEvents = Events::SplashScreen;

  void onEnable() override;
};
