/*
 * Hides the policy panel at start if acceptance is stored, and otherwise leaves it to its two
 * buttons. Accepting stores the answer and hides the panel; declining quits.
 */
#include "frontend/ToolKit_Privacy_Policy.h"

#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

void ToolKit_Privacy_Policy::start() {
  // Only the exact value 1 counts as accepted, the value that the accept button writes.
  const bool accepted = ProgressStore::current().getInt(progresskeys::kPrivacyPolicyAccepted) == 1;
  if (accepted) gameObject().setActive(false);
}

bool ToolKit_Privacy_Policy::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"ToolKit_Splash_Privay_Policy_Accept_Btn",
                    &ToolKit_Privacy_Policy::ToolKit_Splash_Privay_Policy_Accept_Btn},
                   {"ToolKit_Splash_Privay_Policy_Decline_Btn",
                    &ToolKit_Privacy_Policy::ToolKit_Splash_Privay_Policy_Decline_Btn}});
}

void ToolKit_Privacy_Policy::ToolKit_Splash_Privay_Policy_Accept_Btn() {
  ProgressStore::current().setInt(progresskeys::kPrivacyPolicyAccepted, 1);
  gameObject().setActive(false);
}

// Stores nothing, so the panel is there again at the next start.
void ToolKit_Privacy_Policy::ToolKit_Splash_Privay_Policy_Decline_Btn() {
  engine().service<engine::Application>().quit();
}

void ToolKit_Privacy_Policy::ToolKit_Splash_Load_Scene(const std::string&) {}
