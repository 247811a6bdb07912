#include "platform/core/RecycledHeap.h"

#include <cstdint>
#include <new>

namespace engine::recycled {
namespace {

// A block starts with its class, padded so the caller's part stays 16-byte aligned.
struct alignas(16) Header {
  std::uint32_t sizeClass;
};
constexpr int kSmallestClass = 5;  // 32 bytes, header included
constexpr int kLargestClass = 26;  // 64 MiB
constexpr std::uint32_t kDirect = 0xffffffffu;

struct FreeLists {
  void* head[kLargestClass + 1] = {};
  std::size_t idle = 0;
};

FreeLists& lists() {
  static FreeLists l;
  return l;
}

int classFor(std::size_t bytes) {
  int k = kSmallestClass;
  while (k <= kLargestClass && (std::size_t{1} << k) < bytes) ++k;
  return k;
}

}  // namespace

// First-time blocks come from operator new, so allocation counts still see them.
void* allocate(std::size_t size) {
  const std::size_t bytes = size + sizeof(Header);
  if (bytes < size) return nullptr;
  const int k = classFor(bytes);
  void* block = nullptr;
  if (k > kLargestClass) {
    block = ::operator new(bytes, std::nothrow);
    if (!block) return nullptr;
    static_cast<Header*>(block)->sizeClass = kDirect;
  } else {
    FreeLists& l = lists();
    block = l.head[k];
    if (block) {
      l.head[k] = *static_cast<void**>(static_cast<void*>(static_cast<Header*>(block) + 1));
      l.idle -= std::size_t{1} << k;
    } else {
      block = ::operator new(std::size_t{1} << k, std::nothrow);
      if (!block) return nullptr;
    }
    static_cast<Header*>(block)->sizeClass = static_cast<std::uint32_t>(k);
  }
  return static_cast<Header*>(block) + 1;
}

void release(void* p) {
  if (!p) return;
  Header* block = static_cast<Header*>(p) - 1;
  const std::uint32_t k = block->sizeClass;
  if (k == kDirect) {
    ::operator delete(block);
    return;
  }
  FreeLists& l = lists();
  *static_cast<void**>(p) = l.head[k];
  l.head[k] = block;
  l.idle += std::size_t{1} << k;
}

std::size_t idleBytes() { return lists().idle; }

std::pmr::memory_resource* containers() {
  if (!kInUse) return std::pmr::new_delete_resource();
  // Never destroyed: objects freed during the process's own teardown still give memory back.
  static auto* pool = new std::pmr::unsynchronized_pool_resource(
      std::pmr::pool_options{0, std::size_t{1} << 16}, std::pmr::new_delete_resource());
  return pool;
}

}  // namespace engine::recycled
