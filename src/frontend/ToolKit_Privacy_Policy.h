#pragma once
// The privacy-policy panel (the component sits on the panel): shown until the policy has been
// accepted once; accepting hides it for good, declining quits.
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"

class ToolKit_Privacy_Policy : public engine::Behaviour {
 public:
  std::string splash_SceneName;  // not used

  void start() override;
  bool callMethod(std::string_view name) override;

  void ToolKit_Splash_Privay_Policy_Accept_Btn();
  void ToolKit_Splash_Privay_Policy_Decline_Btn();
  void ToolKit_Splash_Load_Scene(const std::string& scene_Name);
};
