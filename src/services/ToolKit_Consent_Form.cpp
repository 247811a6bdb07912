/*
 * Runs a timed loading bar, then either starts the consent update of the mediation manager or goes
 * on to scene 1. start() launches loadingBar(), which calls Submit_Consent_Form() once the bar is
 * full; that method can also be called by name. Age_Consent() and Geography_Consent() store a
 * choice and copy it to the ticks, this screen's dropdown and the manager's dropdown.
 */
#include "services/ToolKit_Consent_Form.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "services/AdManager.h"
#include "services/OstrelAdManager.h"

ToolKit_Consent_Form* ToolKit_Consent_Form::Instance = nullptr;

namespace {

// Exactly the chosen entry shows its tick mark (child 1 of each option).
void tick(const std::vector<engine::Ref<engine::GameObject>>& options, int chosen) {
  // An index outside the list matches no entry, so the ticks all go off. With three options and
  // chosen 1, entries 0 and 2 go off and entry 1 goes on.
  for (size_t i = 0; i < options.size(); ++i) {
    engine::GameObject* o = options[i].get();
    if (!o || o->transform().childCount() < 2) continue;
    o->transform().child(1)->gameObject().setActive(static_cast<int>(i) == chosen);
  }
}

}  // namespace

void ToolKit_Consent_Form::awake() {
  Instance = this;
}

void ToolKit_Consent_Form::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ToolKit_Consent_Form::start() {
  // The negated test also catches NaN; a zero would make loadingBar() divide by zero.
  if (!(waitTime > 0)) {
    engine::log::warning("ToolKit_Consent_Form: waitTime must be positive; using 1 s.");
    waitTime = 1;
  }
  startCoroutine(loadingBar(waitTime));
}

bool ToolKit_Consent_Form::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"Submit_Consent_Form", &ToolKit_Consent_Form::Submit_Consent_Form}});
}

::OstrelAdManager* ToolKit_Consent_Form::manager() const {
  if (::OstrelAdManager* m = adManager.get()) return m;
  AdManager* f = AdManager::Instance;
  return f ? f->OstrelAdManager.get() : nullptr;
}

void ToolKit_Consent_Form::Age_Consent(int Id) {
  ageConsent = Id;
  if (engine::Dropdown* d = SelectChildUserDropdown.get()) d->setValue(Id);
  tick(ageConsentCheckbox, ageConsent);
  if (::OstrelAdManager* m = manager())
    if (engine::Dropdown* d = m->SelectChildUser.get()) d->setValue(ageConsent);
}

void ToolKit_Consent_Form::Geography_Consent(int Id) {
  geographyConsent = Id;
  if (engine::Dropdown* d = SelectDebugGeographyDropdown.get()) d->setValue(Id);
  tick(geographyCheckbox, geographyConsent);
  if (::OstrelAdManager* m = manager())
    if (engine::Dropdown* d = m->SelectDebugGeography.get()) d->setValue(geographyConsent);
}

void ToolKit_Consent_Form::Submit_Consent_Form() {
  AdManager* f = AdManager::Instance;
  ::OstrelAdManager* m = manager();
  // Without a configured façade and a manager there is nobody to ask, so the game moves on.
  if (f && f->isConfigured && m) {
    m->UpdateConsentInformation();
  } else {
    engine().loadScene(1);
  }
}

engine::Co ToolKit_Consent_Form::loadingBar(float wait) {
  for (;;) {
    engine::Image* bar = progressBar.get();
    if (!bar || bar->fillAmount() > 0.99f) co_return;
    float timer = 0;
    // The loop ends only once timer has passed wait, so the last ratio written is above 1: with
    // wait 3, a timer of 3.03 writes 1.01.
    while (timer <= wait) {
      timer += engine::time::deltaTime();
      if (engine::Image* b = progressBar.get()) b->setFillAmount(timer / wait);
      co_await engine::EndOfFrame{};
    }
    engine::Image* b = progressBar.get();
    if (b && b->fillAmount() >= 0.98f) {
      Submit_Consent_Form();
      engine::log::info("Consent Form is showing");
    } else {
      engine().loadScene(1);
    }
  }
}
