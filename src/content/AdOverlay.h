#pragma once
// Draws what the advert and consent stand-ins have on screen: a full-screen advert card (an
// interstitial, app-open or rewarded video with its countdown and close button), the banner and
// the MREC at their anchors, the consent form as a dialog, and a short line after a rewarded
// advert says whether it paid out. It only mirrors the services' state; presses go back to them.
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace content {

class AdOverlay : public engine::Behaviour {
 public:
  static constexpr float kOutcomeSeconds = 2;

  engine::Ref<engine::GameObject> fullScreen, banner, mrec, consentDialog, outcome;
  engine::Ref<engine::Text> title, countdown, hint, bannerText, mrecText, outcomeText;
  engine::Ref<engine::Image> bannerImage, mrecImage, progress;
  engine::Ref<engine::Button> closeButton;

  void update() override;

 private:
  bool wasOnScreen_ = false;
  bool wasRewarded_ = false;
  bool rewardGranted_ = false;
  float outcomeLeft_ = 0;
};

}  // namespace content
