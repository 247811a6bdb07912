// The heap for what is freed and asked for again: what is freed is handed out again.
#include "platform/core/RecycledHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr auto recycledAlloc = engine::recycled::allocate;
constexpr auto recycledFree = engine::recycled::release;
constexpr auto recycledIdleBytes = engine::recycled::idleBytes;

TEST(RecycledHeapTest, AFreedBlockServesTheNextRequestOfItsSizeAndOnlyThat) {
  struct Case {
    const char* name;
    std::size_t first, second;
    bool same;
  } cases[] = {
      {"the same size", 100, 100, true},
      {"a smaller size of the same class", 100, 90, true},
      {"a size of the next class", 100, 300, false},
      {"zero bytes", 0, 0, true},
      {"past the largest class, straight from the heap", std::size_t{80} << 20,
       std::size_t{80} << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* a = recycledAlloc(c.first);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u) << "aligned for any type";
    std::memset(a, 0xab, c.first);  // the whole request is the caller's
    const std::size_t idle = recycledIdleBytes();
    recycledFree(a);
    if (c.first < (std::size_t{64} << 20)) EXPECT_GT(recycledIdleBytes(), idle);
    void* b = recycledAlloc(c.second);
    ASSERT_NE(b, nullptr);
    if (c.same) EXPECT_EQ(a, b);
    recycledFree(b);
  }
}

TEST(RecycledHeapTest, LiveBlocksNeverShareMemory) {
  std::vector<unsigned char*> live;
  for (int i = 0; i < 64; ++i) {
    auto* p = static_cast<unsigned char*>(recycledAlloc(static_cast<std::size_t>(24 + i * 13)));
    ASSERT_NE(p, nullptr);
    std::memset(p, i, static_cast<std::size_t>(24 + i * 13));
    live.push_back(p);
  }
  for (int i = 0; i < 64; i += 2) recycledFree(live[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 64; i += 2) {
    live[static_cast<std::size_t>(i)] =
        static_cast<unsigned char*>(recycledAlloc(static_cast<std::size_t>(24 + i * 13)));
    std::memset(live[static_cast<std::size_t>(i)], i, static_cast<std::size_t>(24 + i * 13));
  }
  for (int i = 0; i < 64; ++i) {
    const unsigned char* p = live[static_cast<std::size_t>(i)];
    for (int k = 0; k < 24 + i * 13; ++k) ASSERT_EQ(p[k], i) << "block " << i << " byte " << k;
  }
  for (unsigned char* p : live) recycledFree(p);
  recycledFree(nullptr);
}

}  // namespace
