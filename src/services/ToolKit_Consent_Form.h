#pragma once
// The consent screen: a loading bar fills while the player may pick an age and a geography
// option; when it is full the consent service is asked, through the mediation manager, for the
// requirements and its form.
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"

class OstrelAdManager;

class ToolKit_Consent_Form : public engine::Behaviour {
 public:
  static ToolKit_Consent_Form* Instance;

  float waitTime = 3;  // must be positive
  engine::Ref<engine::Image> progressBar;
  engine::Ref<engine::Dropdown> SelectChildUserDropdown;
  engine::Ref<engine::Dropdown> SelectDebugGeographyDropdown;
  int ageConsent = 0;
  std::vector<engine::Ref<engine::GameObject>> ageConsentCheckbox;
  int geographyConsent = 0;
  std::vector<engine::Ref<engine::GameObject>> geographyCheckbox;
  // The mediation manager whose consent side the screen drives (assigned in the scene).
  engine::Ref<::OstrelAdManager> adManager;

  void awake() override;
  void start() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  void Age_Consent(int Id);
  void Geography_Consent(int Id);
  void Submit_Consent_Form();
  engine::Co loadingBar(float waitTime);

 private:
  ::OstrelAdManager* manager() const;
};
