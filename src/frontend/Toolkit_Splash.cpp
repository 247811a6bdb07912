/*
 * Runs the intro scene from first display to the next scene. On start it reads whether the intro
 * was finished before, which decides if a skip button appears. Loadscene() then runs a timed bar
 * that ends in Load(), where the intro is marked as seen and the next scene is picked from the
 * tutorial flag.
 */
#include "frontend/Toolkit_Splash.h"

#include "frontend/SplashLoadingBar.h"
#include "gameplay/SceneNames.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "services/AdManager.h"

void Toolkit_Splash::start() {
  if (engine::GameObject* c = cutScene.get()) c->setActive(true);
  ProgressStore& store = ProgressStore::current();
  const bool seenBefore = store.getInt(progresskeys::kFirstTimeCutScene) == 1;
  if (engine::GameObject* s = skipBtn3x.get()) s->setActive(seenBefore);
  if (engine::GameObject* s = skipBtn5x.get()) s->setActive(false);
  // Written on every start, so mode 0 is open even with an empty store.
  store.setInt(progresskeys::modeUnlocked(0), 1);
  engine::log::info(seenBefore ? "Intro cutscene playing; it can be skipped."
                               : "Intro cutscene playing for the first time.");
}

bool Toolkit_Splash::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"Loadscene", &Toolkit_Splash::Loadscene},
                   {"Load", &Toolkit_Splash::Load},
                   {"reward", &Toolkit_Splash::reward}});
}

void Toolkit_Splash::Loadscene() {
  startCoroutine(loadingBar(frontend::checkedWaitTime(splash_Wait_Timer, "Toolkit_Splash")));
}

void Toolkit_Splash::Load() {
  ProgressStore& store = ProgressStore::current();
  // start() reads this flag on the next run; 1 is the only value that shows the skip button.
  store.setInt(progresskeys::kFirstTimeCutScene, 1);
  const bool tutorialDone = store.getInt(progresskeys::kTutorialDone) != 0;
  engine::log::info(std::string("Intro done; loading ") +
                    (tutorialDone ? scenes::kMainMenu : scenes::kGameplay) + ".");
  engine().loadScene(tutorialDone ? scenes::kMainMenu : scenes::kGameplay);
}

void Toolkit_Splash::reward() {
  AdManager* ads = AdManager::Instance;
  if (!ads) return;
  // The advert may finish after this scene is gone, so the callback holds a Ref and checks it
  // instead of capturing a raw pointer.
  engine::Ref<Toolkit_Splash> self(*this);
  ads->Applovin_Show_Rewarded_Ad([self] {
    Toolkit_Splash* s = self.get();
    if (!s) return;
    if (engine::GameObject* c = s->cutScene.get()) c->setActive(false);
    if (engine::GameObject* l = s->loading.get()) l->setActive(true);
  });
}

engine::Co Toolkit_Splash::loadingBar(float waitTime) {
  return frontend::loadingBar(progressBar, waitTime, [this] { Load(); });
}
