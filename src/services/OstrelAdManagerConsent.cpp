// The consent side of the mediation manager: requirements, form, result.
#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/SdkRuntime.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "services/OstrelAdManager.h"

namespace {

// Every way out but consent obtained: on to the intro with nothing stored.
void moveOnToIntro() {
  engine::Engine::current().loadScene(1);
}

}  // namespace

// Starts a chain in which each step runs from the callback of the one before: update,
// LoadConsentForm, ShowConsentForm, HandleConsentResult. An error in one of the three requests
// ends the chain in moveOnToIntro, which needs no member and so works even when this object is
// gone.
void OstrelAdManager::UpdateConsentInformation() {
  engine::log::info("Updating consent information.");
  engine::ConsentRequestParameters request;
  const engine::Dropdown* geo = SelectDebugGeography.get();
  const engine::Dropdown* age = SelectChildUser.get();
  // A missing dropdown counts as entry 0, and the clamp keeps the cast within 0 to 2: entry 1
  // stays 1, while entry 5 would become 2.
  request.debugGeography =
      static_cast<engine::DebugGeography>(std::clamp(geo ? geo->value() : 0, 0, 2));
  // Only entry 1 sets the tag; a missing dropdown or another entry leaves it false.
  request.tagForUnderAgeOfConsent = age && age->value() == 1;
  engine::Ref<OstrelAdManager> self(this);
  // The request is captured by copy because the local ends with this method, while the callback
  // still logs the values that were sent. The object is reached through the Ref, tested before
  // use.
  sdk().consent().update(request, [self, request](const engine::ConsentError* error) {
    if (error) {
      engine::log::error("Failed to update consent information with error: " + error->message);
      return moveOnToIntro();
    }
    OstrelAdManager* me = self.get();
    if (!me) return;
    engine::log::info(std::string("Consent information updated to ") +
                      engine::consentStatusName(me->sdk().consent().status()) +
                      ". You may load the consent form.");
    engine::log::info(std::string("Age is set to") +
                      (request.tagForUnderAgeOfConsent ? "True" : "False"));
    engine::log::info(std::string("Geography is set to") +
                      engine::debugGeographyName(request.debugGeography));
    me->LoadConsentForm();
  });
}

void OstrelAdManager::LoadConsentForm() {
  engine::log::info("Loading consent form.");
  engine::Ref<OstrelAdManager> self(this);
  sdk().consent().loadForm(
      [self](std::shared_ptr<engine::ConsentForm> form, const engine::ConsentError* error) {
        // The form decides success, not the error, so a null form without an error also leaves
        // here, logged as "unknown error".
        if (!form) {
          engine::log::error("Failed to load consent form with error: " +
                             (error ? error->message : std::string("unknown error")));
          return moveOnToIntro();
        }
        OstrelAdManager* me = self.get();
        if (!me) return;
        // Must come before ShowConsentForm, which takes the form from this member and not as an
        // argument.
        me->_consentForm = std::move(form);
        engine::log::info("Consent form is loaded and is ready to show.");
        me->ShowConsentForm();
      });
}

void OstrelAdManager::ShowConsentForm() {
  engine::Ref<OstrelAdManager> self(this);
  sdk().consent().showForm(_consentForm, [self](const engine::ConsentError* error) {
    if (error) {
      engine::log::error("Failed to show consent form with error: " + error->message);
      return moveOnToIntro();
    }
    if (OstrelAdManager* me = self.get()) me->HandleConsentResult();
  });
}

// Reads the status afresh from the SDK once the form has closed without an error. Only Obtained
// loads the scene and writes to the progress store.
void OstrelAdManager::HandleConsentResult() {
  switch (sdk().consent().status()) {
    case engine::ConsentStatus::Unknown:
      engine::log::info("Consent Unknown By The User");
      break;
    case engine::ConsentStatus::NotRequired:
      engine::log::info("Consent NotRequired By The User");
      break;
    case engine::ConsentStatus::Required:
      engine::log::info("Consent Required By The User");
      break;
    case engine::ConsentStatus::Obtained: {
      engine::Engine::current().loadScene(1);
      engine::log::info("Consent Obtained By The User");
      ProgressStore& store = ProgressStore::current();
      // Lives until the closing brace of this case, so it spans both writes below.
      ProgressStore::Batch batch(store);
      store.setInt(progresskeys::kConcent, 1);
      store.setInt(progresskeys::kMobileControls, 1);
      break;
    }
  }
}

void OstrelAdManager::ResetConsentInformation() {
  sdk().consent().reset();
  engine::log::info("Consent information has been reset.");
}
