#pragma once
// The second advert SDK stand-in (it shows no advert of its own; the game initialises it and
// reads its adapters) and its consent service, whose form is a dialog with choices.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/SdkRuntime.h"

namespace engine {

class AdNetworkSdk {
 public:
  enum class AdapterState { NotReady, Ready };
  struct InitializationStatus {
    std::map<std::string, AdapterState> adapters;  // adapter class name -> state
  };

  explicit AdNetworkSdk(SdkRuntime& runtime) : rt_(runtime) {}

  void setRaiseEventsOnMainThread(bool on) { mainThread_ = on; }
  bool raisesEventsOnMainThread() const { return mainThread_; }
  // Pauses the app while this SDK's full-screen adverts show; only acts on one mobile system.
  void setAppPauseOnBackground(bool on) { pauseOnBackground_ = on; }
  bool appPauseOnBackground() const { return pauseOnBackground_; }
  void setTestDeviceIds(std::vector<std::string> ids) { testDevices_ = std::move(ids); }
  const std::vector<std::string>& testDeviceIds() const { return testDevices_; }
  // `done` gets the status, or null when initialisation failed (no network).
  void initialize(std::function<void(const InitializationStatus*)> done);
  bool initialized() const { return initialized_; }

 private:
  SdkRuntime& rt_;
  bool mainThread_ = false;
  bool pauseOnBackground_ = false;
  bool initialized_ = false;
  std::vector<std::string> testDevices_;
};

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* consentStatusName(ConsentStatus s);
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };
const char* debugGeographyName(DebugGeography g);

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  DebugGeography debugGeography = DebugGeography::Disabled;
};

struct ConsentError {
  std::string message;
};

// A loaded form; shown once through ConsentService::showForm.
struct ConsentForm {
  int id = 0;
};

class ConsentService {
 public:
  // The dialog's answers. Both are a choice made, so both leave the status Obtained; only the
  // first allows personalised adverts.
  enum class Choice { Consent, DoNotConsent };

  explicit ConsentService(SdkRuntime& runtime) : rt_(runtime) {}

  void update(const ConsentRequestParameters& request,
              std::function<void(const ConsentError*)> done);
  ConsentStatus status() const { return status_; }
  // `done` gets the form, or null with an error, or null with none (nothing to show).
  void loadForm(std::function<void(std::shared_ptr<ConsentForm>, const ConsentError*)> done);
  void showForm(const std::shared_ptr<ConsentForm>& form,
                std::function<void(const ConsentError*)> done);
  void reset();

  // --- the dialog on screen ---
  bool formShowing() const { return showing_ != nullptr; }
  void choose(Choice c);
  // Closed without a choice: the status stays as it was.
  void dismiss();
  // Only an explicit yes allows personalised adverts.
  bool personalisedAllowed() const { return status_ == ConsentStatus::Obtained && personalised_; }

  // What the last update asked for (the stand-in keeps it to be checked).
  const ConsentRequestParameters* lastRequest() const { return updated_ ? &last_ : nullptr; }
  int updateCount() const { return updates_; }

 private:
  void closeForm(const ConsentError* error);
  SdkRuntime& rt_;
  ConsentStatus status_ = ConsentStatus::Unknown;
  bool personalised_ = false;
  bool updated_ = false;
  int updates_ = 0;
  ConsentRequestParameters last_;
  int nextForm_ = 1;
  std::shared_ptr<ConsentForm> showing_;
  std::function<void(const ConsentError*)> onDismissed_;
};

}  // namespace engine
