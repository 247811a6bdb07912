#pragma once
// A heap for blocks that are freed and asked for again at the same sizes: freed blocks are kept
// by size class and handed out again. Object trees that are spawned and destroyed and the
// navigation tiles that are rebuilt in play use it, so once every size has been seen they take
// nothing from the heap. Single-threaded, like the engine.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory_resource>
#include <utility>
#include <vector>

namespace engine::recycled {

// Blocks of up to 64 MiB come back recycled; larger ones go to the heap directly. 16-byte
// aligned; nullptr when the heap is out of memory.
void* allocate(std::size_t size);
void release(void* p);  // null is ignored
// Bytes held by the free lists, ready to be handed out again.
std::size_t idleBytes();
// The size class a block of `size` bytes comes from; -1 past the largest, which is not kept.
int sizeClass(std::size_t size);
// Makes sure at least `count` blocks of a class are idle, taking what is missing from the heap
// in one run: for growth known to come later, at a time when a trip to the heap costs nothing.
// False when the heap is out of memory or the class is not kept.
bool keepIdle(int sizeClass, std::size_t count);

// Where the engine's own objects come from: this heap, or the plain heap in sanitizer builds
// (kInUse below). Throws std::bad_alloc like operator new.
void* take(std::size_t size);
void give(void* p);  // null is ignored
// A base for types made with take() and freed with give().
struct Taken {
  static void* operator new(std::size_t size) { return take(size); }
  static void operator delete(void* p) { give(p); }
};

// Sanitizer builds keep everything on the plain heap, where a stale pointer is caught; the
// users of this heap ask here.
constexpr bool kInUse =
#if defined(__SANITIZE_ADDRESS__)
    false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    false;
#else
    true;
#endif
#else
    true;
#endif

// For the containers inside objects (component lists, children): a pool whose freed blocks are
// handed out again; the plain heap in sanitizer builds. Lives to the end of the process.
std::pmr::memory_resource* containers();

// A resource over this heap's own blocks (the plain heap in sanitizer builds), for what is kept
// a long while and comes in sizes past the containers' pool: cached navigation tiles.
std::pmr::memory_resource* blocks();

// A vector on the containers' pool whose copies are on it too (a plain pmr vector's copy goes
// to the default heap). For the lists inside components that are copied with every spawn.
template <class T>
class Vector : public std::pmr::vector<T> {
  using Base = std::pmr::vector<T>;

 public:
  Vector() : Base(containers()) {}
  Vector(std::initializer_list<T> items) : Base(items, containers()) {}
  Vector(const Vector& o) : Base(o, containers()) {}
  Vector(Vector&& o) noexcept : Base(std::move(o)) {}
  Vector& operator=(const Vector& o) {
    Base::operator=(o);
    return *this;
  }
  Vector& operator=(Vector&& o) {
    Base::operator=(std::move(o));
    return *this;
  }
};

// Room for n in a list that never holds more than its table has made (a free list, a pool's
// stack), taken when the table grows: putting things back then never goes to the heap.
template <class List>
void keepRoom(List& list, size_t n) {
  if (list.capacity() < n) list.reserve(std::max(n, 2 * list.capacity()));
}

}  // namespace engine::recycled
