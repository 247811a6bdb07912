/*
 * Fills a progress bar over time for a splash screen and calls an action when it is full;
 * checkedWaitTime prepares the divisor that loadingBar needs.
 */
#include "frontend/SplashLoadingBar.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace frontend {

engine::Co loadingBar(engine::Ref<engine::Image> bar, float waitTime,
                      std::function<void()> endAction) {
  for (;;) {
    engine::Image* b = bar.get();
    if (!b || b->fillAmount() > 0.99f) co_return;
    float timer = 0;
    while (timer <= waitTime) {
      timer += engine::time::deltaTime();
      // The reference is looked up again after each wait, since the image may be gone by then.
      // With a wait of 2 s, a timer at 0.5 gives 0.25.
      if (engine::Image* i = bar.get()) i->setFillAmount(timer / waitTime);
      co_await engine::EndOfFrame{};
    }
    engine::Image* full = bar.get();
    if (!full) co_return;
    if (full->fillAmount() >= 0.98f && endAction) endAction();
    if (full->fillAmount() > 0.99f) co_return;
  }
}

float checkedWaitTime(float waitTime, const char* who) {
  if (waitTime > 0) return waitTime;
  engine::log::warning(std::string(who) + ": splash_Wait_Timer must be positive; using 1 s.");
  return 1;
}

}  // namespace frontend
