#pragma once
// The analytics wrapper: initialises the analytics service and its push-messaging companion at
// the first start with a network, tells the façade when it is ready, and offers one operation
// per event of the catalogue. Screen, level and score events wait for `isAnalyticsInitialized`.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace engine {
class SdkRuntime;
}

class OstrelAnalytics : public engine::Behaviour {
 public:
  std::string deviceId;
  engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;
  bool analyticsInitialized = false;
  bool isAnalyticsInitialized = false;
  std::string topic = "TestTopic";

  void awake() override;
  void start() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  void InitializeAnalytics();

  void Splash_Screen_Event();
  void Main_Menu_Screen_Event();
  void Garage_Screen_Event();
  void Character_Selection_Screen_Event();
  void Setting_Screen_Event();
  void Exit_Screen_Event();
  void Shop_Screen_Event();
  void LevelSelection_Screen_Event();
  void GamePaused_Screen_Event();
  void Gameplay_Screen_Event();
  void GameFailed_Screen_Event();
  void GameComplete_Screen_Event();
  void Mode_Screen_Event();
  void Weather_Screen_Event();
  void Enviorment_Screen_Event();
  void Difficulity_Screen_Event();
  void Loading_Screen_Event();
  void LevelNumber_Event(int levelnumber);
  void Score_Event(int score);

  void AnalyticsLogin();
  void AnalyticsProgress();
  void AnalyticsScore();
  void AnalyticsGroupJoin();
  void AnalyticsLevelUp();
  void ResetAnalyticsData();

  void DebugLog(const std::string& s);
  // The request's end is logged on the main thread; `done` (optional) sees it too.
  void DisplayAnalyticsInstanceId(std::function<void(const engine::SdkTask&)> done = {});
  bool LogTaskCompletion(const engine::SdkTask& task, const std::string& operation);
  void Subscribe();
  void Unsubscribe();
  void GetToken();
  void DeleteToken();
  void ToggleTokenOnInit();
  void Toggle_Token_On_Init() { ToggleTokenOnInit(); }

  void OnMessageReceived(const engine::PushMessage& message);
  void OnTokenReceived(const std::string& token);

 private:
  engine::SdkRuntime& sdk() const;
  void screen(const char* name);
  int messageHandler_ = 0;
  int tokenHandler_ = 0;
};
