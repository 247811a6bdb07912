/*
 * Shows the splash screen, if one is set, while a coroutine waits and then loads the main menu.
 */
#include "frontend/Splash.h"

#include "gameplay/SceneNames.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

void Splash::start() {
  if (engine::GameObject* s = splashScreen.get()) s->setActive(true);
  startCoroutine(showThenLoad());
}

engine::Co Splash::showThenLoad() {
  co_await engine::WaitSeconds{kSeconds};
  engine().loadScene(scenes::kMainMenu);
}
