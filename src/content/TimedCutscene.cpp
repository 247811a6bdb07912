#include "content/TimedCutscene.h"

#include "platform/core/GameObject.h"

namespace content {

engine::Co TimedCutscene::play() {
  co_await engine::WaitSeconds{duration};
  // Hiding ends this sequence, so take what is needed first.
  engine::Event<> finished = onFinished;
  if (hideWhenDone) gameObject().setActive(false);
  finished.invoke();
}

}  // namespace content
