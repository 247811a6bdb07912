#include "platform/core/Object.h"

namespace engine {
namespace detail {
ObjectTable& objectTable() {
  static ObjectTable table;
  return table;
}
CloneContext* g_cloneContext = nullptr;
}  // namespace detail

Object::Object() {
  auto& t = detail::objectTable();
  if (!t.freeSlots.empty()) {
    slot_ = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(t.gens.size());
    t.gens.push_back(1);
  }
  gen_ = t.gens[slot_];
}

Object::Object(const Object&) : Object() {}

Object::~Object() {
  auto& t = detail::objectTable();
  ++t.gens[slot_];
  t.freeSlots.push_back(slot_);
}

void RefBase::remap(const std::unordered_map<const Object*, Object*>& map) {
  Object* o = object();
  if (!o) return;
  auto it = map.find(o);
  if (it != map.end()) assign(it->second);
}

}  // namespace engine
