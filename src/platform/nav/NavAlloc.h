#pragma once
// The heap that Recast and Detour get. Building a tile allocates and frees the same sizes each
// time, so freed blocks are kept by size and handed out again: once every size has been seen,
// rebuilding tiles in play (a building falls, or comes back) takes nothing from the heap.
#include <cstddef>

namespace engine::nav_detail {

// Blocks of up to 2^kLargestClass bytes come back recycled; larger ones go to the heap directly.
void* recycledAlloc(std::size_t size);
void recycledFree(void* p);  // null is ignored
// Bytes held by the free lists, ready to be handed out again.
std::size_t recycledIdleBytes();

// Points Recast and Detour at the recycled heap; the first call does it, later ones nothing.
// Sanitizer builds keep the libraries on the plain heap, where a stale pointer is caught.
void useRecycledHeap();

}  // namespace engine::nav_detail
