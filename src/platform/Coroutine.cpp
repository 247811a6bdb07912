/*
 * Hands out memory for coroutine frames from free lists kept by size class, so a freed block
 * serves a later frame of its class.
 */
#include "platform/Coroutine.h"

#include <new>
#include <vector>

namespace engine::detail {
namespace {
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 64;  // frames up to 4 KiB are recycled
std::vector<void*>& freeList(std::size_t cls) {
  static std::vector<void*> lists[kClasses];
  return lists[cls];
}
}  // namespace

void* allocCoroutineFrame(std::size_t size) {
  // Rounds up to whole grains: 65 bytes gives class 2, a block of 128. The largest recycled class
  // is 63, or 4032 bytes.
  std::size_t cls = (size + kGrain - 1) / kGrain;
  if (cls >= kClasses) return ::operator new(size);
  auto& list = freeList(cls);
  if (!list.empty()) {
    void* p = list.back();
    list.pop_back();
    return p;
  }
  return ::operator new(cls * kGrain);
}

void freeCoroutineFrame(void* p, std::size_t size) {
  // The size must be the one given at allocation, as it alone picks the list.
  std::size_t cls = (size + kGrain - 1) / kGrain;
  if (cls >= kClasses) {
    ::operator delete(p);
    return;
  }
  freeList(cls).push_back(p);
}

}  // namespace engine::detail
