#pragma once
// The loading bar that both splash screens fill: over `waitTime` seconds of scaled game time,
// stepping at the end of each frame, then `endAction` once. A bar that starts above 0.99 full
// is left alone and nothing follows.
#include <functional>

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace frontend {

engine::Co loadingBar(engine::Ref<engine::Image> bar, float waitTime,
                      std::function<void()> endAction);

// A usable fill time: a value that is not positive would divide by zero; it becomes 1 s with a
// warning naming `who`.
float checkedWaitTime(float waitTime, const char* who);

}  // namespace frontend
