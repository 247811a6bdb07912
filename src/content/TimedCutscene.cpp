#include "content/TimedCutscene.h"

#include "platform/core/GameObject.h"

namespace content {

void TimedCutscene::reachedEnd() {
  // Hiding may destroy what listens: take the event first.
  engine::Event<> finished = onFinished;
  if (hideWhenDone) gameObject().setActive(false);
  finished.invoke();
}

}  // namespace content
