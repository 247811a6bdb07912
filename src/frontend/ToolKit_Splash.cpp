/*
 * Chooses between the consent form and the splash screen by the stored consent, and in the second
 * case fills the bar and loads scene 1. Any stored value other than 0 counts as consent.
 */
#include "frontend/ToolKit_Splash.h"

#include "frontend/SplashLoadingBar.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

void ToolKit_Splash::start() {
  const bool consented = ProgressStore::current().getInt(progresskeys::kConcent) != 0;
  if (engine::GameObject* c = consentform.get()) c->setActive(!consented);
  if (engine::GameObject* s = splashscreen.get()) s->setActive(consented);
  // Without consent the consent form's own flow moves on when it is done.
  if (!consented) return;
  engine::log::info("Splash: consent given before; loading.");
  startCoroutine(loadingBar(frontend::checkedWaitTime(splash_Wait_Timer, "ToolKit_Splash")));
}

void ToolKit_Splash::ToolKit_Splash_Load_Scene(const std::string& scene_Name) {
  engine().loadScene(scene_Name);
}

engine::Co ToolKit_Splash::loadingBar(float waitTime) {
  // Hands back the shared coroutine, which runs only once it is started. The callback keeps a
  // pointer to this object, so the object must outlive the fill.
  return frontend::loadingBar(progressBar, waitTime, [this] { engine().loadScene(1); });
}
