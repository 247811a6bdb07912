#include "platform/core/Coroutine.h"

#include "platform/core/RecycledHeap.h"

namespace engine::detail {

// Frames come from the heap that hands freed blocks out again (runs of new ones at a time), so
// a game that keeps starting sequences takes nothing from the system heap once warm. Sanitizer
// builds use the plain heap, where a frame used after it ended is caught.
void* allocCoroutineFrame(std::size_t size) {
  return recycled::take(size);
}

void freeCoroutineFrame(void* p, std::size_t) {
  recycled::give(p);
}

}  // namespace engine::detail
