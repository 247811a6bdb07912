#include "platform/core/Coroutine.h"

#include <new>

#include "platform/core/RecycledHeap.h"

namespace engine::detail {

// Frames come from the heap that hands freed blocks out again (runs of new ones at a time), so
// a game that keeps starting sequences takes nothing from the system heap once warm. Sanitizer
// builds use the plain heap, where a frame used after it ended is caught.
void* allocCoroutineFrame(std::size_t size) {
  if (!recycled::kInUse) return ::operator new(size);
  void* p = recycled::allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void freeCoroutineFrame(void* p, std::size_t) {
  if (!recycled::kInUse) {
    ::operator delete(p);
    return;
  }
  recycled::release(p);
}

}  // namespace engine::detail
