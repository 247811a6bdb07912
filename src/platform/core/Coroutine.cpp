#include "platform/core/Coroutine.h"

#include <array>
#include <new>
#include <vector>

namespace engine::detail {
namespace {
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 64;  // frames up to 4 KiB are recycled
std::vector<void*>& freeList(std::size_t cls) {
  // Never destroyed, so recycled frames stay reachable (and are not reported as leaks) at exit.
  static auto& lists = *new std::array<std::vector<void*>, kClasses>;
  return lists[cls];
}
}  // namespace

void* allocCoroutineFrame(std::size_t size) {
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
  std::size_t cls = (size + kGrain - 1) / kGrain;
  if (cls >= kClasses) {
    ::operator delete(p);
    return;
  }
  freeList(cls).push_back(p);
}

}  // namespace engine::detail
