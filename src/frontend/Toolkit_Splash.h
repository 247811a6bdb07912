#pragma once
// The intro cutscene's scene: marks the first mode open, offers a skip from the second viewing
// on, and when told to load fills its bar and goes on to the tutorial (first start) or the menu.
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

class Toolkit_Splash : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> cutScene;
  engine::Ref<engine::GameObject> skipBtn3x;  // shown from the second viewing on
  engine::Ref<engine::GameObject> skipBtn5x;  // always hidden at start
  engine::Ref<engine::GameObject> loading;    // shown by the rewarded skip
  engine::Ref<engine::Image> progressBar;     // must start below 0.99
  float splash_Wait_Timer = 2;
  std::string splash_SceneName;  // not used

  void start() override;
  bool callMethod(std::string_view name) override;

  void Loadscene();
  void Load();
  void reward();
  engine::Co loadingBar(float waitTime);
};
