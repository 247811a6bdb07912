#pragma once
// The first scene: the consent form until consent has been stored, after that the splash
// screen, whose loading bar leads on to the intro.
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

class ToolKit_Splash : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> consentform;
  engine::Ref<engine::GameObject> splashscreen;
  engine::Ref<engine::Image> progressBar;  // must start below 0.99
  float splash_Wait_Timer = 2;
  std::string splash_SceneName;  // not used

  void start() override;
  void ToolKit_Splash_Load_Scene(const std::string& scene_Name);
  engine::Co loadingBar(float waitTime);
};
