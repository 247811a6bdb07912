#include "platform/core/RecycledHeap.h"

#include <cstddef>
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
  std::size_t made[kLargestClass + 1] = {};  // blocks of each class ever taken from the heap
  std::size_t free[kLargestClass + 1] = {};  // blocks of each class on its list
};

// New blocks come in runs that grow with what the class has needed so far (as many again, up to
// a mebibyte a run): a crowd that keeps growing takes from the heap a few times, not once per
// object, and a fight's new peaks rarely outgrow what is already there.
constexpr std::size_t kRunBytes = std::size_t{1} << 20;

void push(FreeLists& l, int k, void* block) {
  *static_cast<void**>(static_cast<void*>(static_cast<Header*>(block) + 1)) = l.head[k];
  l.head[k] = block;
  ++l.free[k];
}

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
      // The freed blocks lie cold: the next one of the class is read for its link when it is
      // handed out, and objects come in runs of the same sizes.
      if (l.head[k]) __builtin_prefetch(l.head[k], 1);
      --l.free[k];
    } else {
      const std::size_t size = std::size_t{1} << k;
      const std::size_t most = size >= kRunBytes ? 1 : kRunBytes / size;
      std::size_t n = l.made[k];
      n = n < 1 ? 1 : n > most ? most : n;
      auto* run = static_cast<unsigned char*>(::operator new(size * n, std::nothrow));
      if (!run && n > 1) {
        n = 1;
        run = static_cast<unsigned char*>(::operator new(size, std::nothrow));
      }
      if (!run) return nullptr;
      l.made[k] += n;
      for (std::size_t i = n - 1; i > 0; --i) push(l, k, run + i * size);
      block = run;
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
  push(lists(), static_cast<int>(k), block);
}

std::size_t idleBytes() {
  const FreeLists& l = lists();
  std::size_t bytes = 0;
  for (int k = kSmallestClass; k <= kLargestClass; ++k) bytes += l.free[k] << k;
  return bytes;
}

int sizeClass(std::size_t size) {
  const std::size_t bytes = size + sizeof(Header);
  if (bytes < size) return -1;
  const int k = classFor(bytes);
  return k > kLargestClass ? -1 : k;
}

bool keepIdle(int k, std::size_t count) {
  if (k < kSmallestClass || k > kLargestClass) return false;
  FreeLists& l = lists();
  if (l.free[k] >= count) return true;
  const std::size_t size = std::size_t{1} << k, n = count - l.free[k];
  if (n > (std::size_t{1} << 40) / size) return false;  // more than any machine holds
  auto* run = static_cast<unsigned char*>(::operator new(size * n, std::nothrow));
  if (!run) return false;
  l.made[k] += n;
  for (std::size_t i = 0; i < n; ++i) push(l, k, run + i * size);
  return true;
}

void* take(std::size_t size) {
  if (!kInUse) return ::operator new(size);
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}

void give(void* p) {
  if (kInUse)
    release(p);
  else
    ::operator delete(p);
}

namespace {
class Blocks final : public std::pmr::memory_resource {
  // Past the heap's own alignment, the plain heap; the alignment comes back with the block.
  static bool plain(std::size_t align) { return align > alignof(std::max_align_t); }
  void* do_allocate(std::size_t bytes, std::size_t align) override {
    if (plain(align)) return std::pmr::new_delete_resource()->allocate(bytes, align);
    return take(bytes);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t align) override {
    if (plain(align))
      std::pmr::new_delete_resource()->deallocate(p, bytes, align);
    else
      give(p);
  }
  bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override {
    return this == &o;
  }
};
}  // namespace

std::pmr::memory_resource* blocks() {
  static auto* b = new Blocks;  // never destroyed, like the containers' pool
  return b;
}

std::pmr::memory_resource* containers() {
  if (!kInUse) return std::pmr::new_delete_resource();
  // Never destroyed: objects freed during the process's own teardown still give memory back.
  static auto* pool = new std::pmr::unsynchronized_pool_resource(
      std::pmr::pool_options{0, std::size_t{1} << 16}, std::pmr::new_delete_resource());
  return pool;
}

}  // namespace engine::recycled
