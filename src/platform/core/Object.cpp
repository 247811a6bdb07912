#include "platform/core/Object.h"

#include "platform/core/RecycledHeap.h"

namespace engine {
namespace detail {
CloneContext* g_cloneContext = nullptr;
}  // namespace detail

Object::Object() {
  auto& t = detail::objectTable();
  if (t.gens.empty()) {
    // Objects and components both take slots: a level keeps some three thousand objects and
    // several times as many components.
    t.gens.reserve(32768);
    t.freeSlots.reserve(32768);
    t.gens.push_back(0);
  }
  if (!t.freeSlots.empty()) {
    slot_ = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(t.gens.size());
    t.gens.push_back(1);
    recycled::keepRoom(t.freeSlots, t.gens.size());
  }
  gen_ = t.gens[slot_];
}

Object::Object(const Object&) : Object() {}

void* Object::operator new(std::size_t size) {
  return recycled::take(size);
}

void Object::operator delete(void* p) {
  recycled::give(p);
}

Object::~Object() {
  auto& t = detail::objectTable();
  ++t.gens[slot_];
  t.freeSlots.push_back(slot_);
}

void RefBase::remap(const std::pmr::unordered_map<const Object*, Object*>& map) {
  Object* o = object();
  if (!o) return;
  auto it = map.find(o);
  if (it != map.end()) assign(it->second);
}

}  // namespace engine
