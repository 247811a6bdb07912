// The heap for what is freed and asked for again: what is freed is handed out again.
#include "platform/core/RecycledHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    if (c.first < (std::size_t{64} << 20)) {
      EXPECT_GT(recycledIdleBytes(), idle);
    }
    void* b = recycledAlloc(c.second);
    ASSERT_NE(b, nullptr);
    if (c.same) {
      EXPECT_EQ(a, b);
    }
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

// A crowd that keeps growing takes new blocks in runs that grow with it, so its spawns go to
// the system heap a few times rather than once each: most new blocks sit right after another.
TEST(RecycledHeapTest, NewBlocksComeInGrowingRuns) {
  constexpr std::size_t kSize = 2000, kBlock = 2048;  // a block of its class, header included
  std::vector<std::uintptr_t> at;
  std::vector<void*> live;
  for (int i = 0; i < 2000; ++i) {
    live.push_back(recycledAlloc(kSize));
    ASSERT_NE(live.back(), nullptr);
    at.push_back(reinterpret_cast<std::uintptr_t>(live.back()));
  }
  std::sort(at.begin(), at.end());
  int breaks = 0;
  for (size_t i = 1; i < at.size(); ++i) breaks += at[i] - at[i - 1] != kBlock;
  EXPECT_LT(breaks, 60);
  for (void* p : live) recycledFree(p);
}

// The resource over the heap's blocks keeps whatever alignment it is asked for, the heap's own
// and past it, and hands a freed block of its own alignment out again.
TEST(RecycledHeapTest, BlocksResourceKeepsAlignmentsAndReusesItsBlocks) {
  std::pmr::memory_resource* r = engine::recycled::blocks();
  for (std::size_t align : {std::size_t{1}, std::size_t{8}, std::size_t{16}, std::size_t{64},
                            std::size_t{4096}}) {
    SCOPED_TRACE(align);
    for (std::size_t bytes : {std::size_t{1}, std::size_t{200}, std::size_t{100000}}) {
      void* p = r->allocate(bytes, align);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u);
      std::memset(p, 0xab, bytes);
      r->deallocate(p, bytes, align);
    }
  }
  if (engine::recycled::kInUse) {
    void* a = r->allocate(70000, 16);
    r->deallocate(a, 70000, 16);
    void* b = r->allocate(70000, 16);
    EXPECT_EQ(a, b);
    r->deallocate(b, 70000, 16);
  }
  std::pmr::vector<int> v(r);
  for (int i = 0; i < 10000; ++i) v.push_back(i);
  EXPECT_EQ(v[9999], 9999);
}

// Room kept ahead serves later requests from the free list: each takes one idle block, and none
// goes to the system heap for a new run (which would leave more idle than before).
TEST(RecycledHeapTest, KeptIdleBlocksServeTheBurstTheyWereKeptFor) {
  using engine::recycled::keepIdle;
  using engine::recycled::sizeClass;
  struct Case {
    std::size_t size;
    int sizeClass;
  } classes[] = {{0, 5}, {16, 5}, {17, 6}, {2032, 11}, {2033, 12}, {std::size_t{64} << 20, -1}};
  for (const Case& c : classes) EXPECT_EQ(sizeClass(c.size), c.sizeClass) << c.size;
  EXPECT_FALSE(keepIdle(-1, 4));
  EXPECT_FALSE(keepIdle(40, 4));

  constexpr std::size_t kSize = 3000;  // a class the other tests leave alone
  const int k = sizeClass(kSize);
  ASSERT_TRUE(keepIdle(k, 40));
  ASSERT_TRUE(keepIdle(k, 10)) << "already there";
  std::vector<void*> live;
  for (int i = 0; i < 40; ++i) {
    const std::size_t idle = recycledIdleBytes();
    live.push_back(recycledAlloc(kSize));
    ASSERT_NE(live.back(), nullptr);
    EXPECT_EQ(idle - recycledIdleBytes(), std::size_t{1} << k) << "request " << i;
  }
  for (void* p : live) recycledFree(p);
}

}  // namespace
