/*
 * Each enable turns the AnalyticsEvents value into one call on the analytics object reached
 * through AdManager. The lookup is repeated every time, so a screen enabled before the manager
 * exists sends nothing then but can still report at a later enable.
 */
#include "services/ToolKit_Analytics_Events.h"

#include "services/AdManager.h"
#include "services/OstrelAnalytics.h"

void ToolKit_Analytics_Events::onEnable() {
  AdManager* f = AdManager::Instance;
  OstrelAnalytics* a = f ? f->OstrelAnalytics.get() : nullptr;
  if (!a) return;
  using E = Events;
  // With no default label, a compiler can warn when an enumerator has no case here.
  switch (AnalyticsEvents) {
    case E::SplashScreen:
      return a->Splash_Screen_Event();
    case E::MenuScreen:
      return a->Main_Menu_Screen_Event();
    case E::GarageScreen:
      return a->Garage_Screen_Event();
    case E::CharacterSelectionScreen:
      return a->Character_Selection_Screen_Event();
    case E::SettingScreen:
      return a->Setting_Screen_Event();
    case E::ExitScreen:
      return a->Exit_Screen_Event();
    case E::ShopScreen:
      return a->Shop_Screen_Event();
    case E::LevelScreen:
      return a->LevelSelection_Screen_Event();
    case E::PauseScreen:
      return a->GamePaused_Screen_Event();
    case E::GameplayScreen:
      return a->Gameplay_Screen_Event();
    case E::GameOverScreen:
      return a->GameFailed_Screen_Event();
    case E::GameCompleteScreen:
      return a->GameComplete_Screen_Event();
    case E::ModeScreen:
      return a->Mode_Screen_Event();
    case E::WeatherScreen:
      return a->Weather_Screen_Event();
    case E::EnviormentScreen:
      return a->Enviorment_Screen_Event();
    case E::DifficulityScreen:
      return a->Difficulity_Screen_Event();
  }
  // A value outside the list sends nothing.
}
