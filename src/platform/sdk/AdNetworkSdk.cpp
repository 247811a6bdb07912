/*
 * Imitates an ad network's start-up and its consent flow by posting delayed tasks on rt_, which
 * also says whether the network is online. Consent runs in order: update settles the status,
 * loadForm hands out a form, showForm holds it, and choose or dismiss ends it through closeForm.
 * Results arrive through callbacks run from posted tasks, not inside the call that asked for them.
 */
#include "platform/sdk/AdNetworkSdk.h"

#include <optional>

namespace engine {

void AdNetworkSdk::initialize(std::function<void(const InitializationStatus*)> done) {
  const bool slow = rt_.behaviour() == AdsBehaviour::Slow;
  rt_.post(rt_.latency(slow ? 2.f : 0.2f, slow ? 4.f : 0.5f), [this, done = std::move(done)] {
    // Connectivity is read when the task runs, not when initialize was called. Offline, done gets
    // null and initialized_ is left as it was.
    if (!rt_.online()) {
      if (done) done(nullptr);
      return;
    }
    InitializationStatus status;
    status.adapters["StandIn.MediationAdapter"] = AdapterState::Ready;
    status.adapters["StandIn.HouseAdapter"] =
        rt_.behaviour() == AdsBehaviour::NoFill ? AdapterState::NotReady : AdapterState::Ready;
    initialized_ = true;
    // The status is a local of this task, so done must copy whatever it wants to keep.
    if (done) done(&status);
  });
}

const char* consentStatusName(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown:
      return "Unknown";
    case ConsentStatus::NotRequired:
      return "NotRequired";
    case ConsentStatus::Required:
      return "Required";
    case ConsentStatus::Obtained:
      return "Obtained";
  }
  // Reached only by a value outside the enumerators; leaving out a default lets compilers warn
  // when a new one is not handled.
  return "Unknown";
}

const char* debugGeographyName(DebugGeography g) {
  switch (g) {
    case DebugGeography::Disabled:
      return "Disabled";
    case DebugGeography::EEA:
      return "EEA";
    case DebugGeography::NotEEA:
      return "NotEEA";
  }
  return "Disabled";
}

void ConsentService::update(const ConsentRequestParameters& request,
                            std::function<void(const ConsentError*)> done) {
  // The request is copied now: later choices on the screen do not change it.
  last_ = request;
  updated_ = true;
  ++updates_;
  rt_.post(rt_.latency(0.2f, 0.6f), [this, request, done = std::move(done)] {
    if (!rt_.online()) {
      ConsentError e{"Network error: the consent service cannot be reached."};
      if (done) done(&e);
      return;
    }
    // A choice already made survives later updates; only reset clears it.
    if (status_ != ConsentStatus::Obtained) {
      // This machine counts as inside the area unless a test geography says otherwise.
      status_ = request.tagForUnderAgeOfConsent || request.debugGeography == DebugGeography::NotEEA
                    ? ConsentStatus::NotRequired
                    : ConsentStatus::Required;
    }
    if (done) done(nullptr);
  });
}

void ConsentService::loadForm(
    std::function<void(std::shared_ptr<ConsentForm>, const ConsentError*)> done) {
  rt_.post(rt_.latency(0.2f, 0.5f), [this, done = std::move(done)] {
    if (!done) return;
    if (!rt_.online()) {
      ConsentError e{"Network error: the consent form cannot be loaded."};
      return done(nullptr, &e);
    }
    if (!updated_) {
      ConsentError e{"Consent information has not been updated."};
      return done(nullptr, &e);
    }
    // Nothing to show to someone under the age of consent; the service says no more.
    if (last_.tagForUnderAgeOfConsent) return done(nullptr, nullptr);
    auto form = std::make_shared<ConsentForm>();
    form->id = nextForm_++;
    done(form, nullptr);
  });
}

void ConsentService::showForm(const std::shared_ptr<ConsentForm>& form,
                              std::function<void(const ConsentError*)> done) {
  if (!form || showing_) {
    ConsentError e{form ? "A consent form is already showing." : "No consent form to show."};
    // Posted even for an immediate failure, so done never runs before showForm returns; the error
    // is captured by value to last until then.
    rt_.post(0, [done = std::move(done), e] {
      if (done) done(&e);
    });
    return;
  }
  showing_ = form;
  // Kept until closeForm; success reports nothing at this point.
  onDismissed_ = std::move(done);
}

void ConsentService::closeForm(const ConsentError* error) {
  // With nothing showing this does nothing, so a second close cannot call done again.
  if (!showing_) return;
  showing_.reset();
  auto done = std::move(onDismissed_);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  onDismissed_ = nullptr;
  std::optional<ConsentError> copy;
  // The caller's error may be gone when the task runs, hence the copy.
  if (error) copy = *error;
  rt_.post(0, [done = std::move(done), copy] {
    if (done) done(copy ? &*copy : nullptr);
  });
}

void ConsentService::choose(Choice c) {
  if (!showing_) return;
  // Either answer counts as obtained; personalised_ alone records which it was. Both are set
  // before the close is reported.
  status_ = ConsentStatus::Obtained;
  personalised_ = c == Choice::Consent;
  closeForm(nullptr);
}

void ConsentService::dismiss() {
  // The status stays as it was, and done gets null just as after a choice, so callers must read
  // the status to tell them apart.
  closeForm(nullptr);
}

void ConsentService::reset() {
  status_ = ConsentStatus::Unknown;
  personalised_ = false;
  // loadForm refuses again until the next update.
  updated_ = false;
}

}  // namespace engine
