#pragma once
// Small helpers the player component's files share for scene-assigned references.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace player_refs {

// Shows or hides an optional object; a missing one is skipped.
inline void show(const engine::Ref<engine::GameObject>& obj, bool on) {
  if (engine::GameObject* g = obj.get()) g->setActive(on);
}

// The list's entry at `index`, or null when the index is outside it or the entry is empty.
template <class T>
T* entry(const std::vector<engine::Ref<T>>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size())
             ? list[static_cast<size_t>(index)].get()
             : nullptr;
}

}  // namespace player_refs
