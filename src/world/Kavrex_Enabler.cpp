#include "world/Kavrex_Enabler.h"

#include <string>

#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

void Kavrex_Enabler::showChosen() {
  for (auto& o : objects)
    if (engine::GameObject* g = o.get()) g->setActive(false);
  const int id = ProgressStore::current().getInt(progresskeys::kRoboId, 0);
  if (id < 0 || id >= static_cast<int>(objects.size())) {
    // A robot the scene has no model for: show none rather than a wrong one.
    engine::log::error("Kavrex_Enabler on " + gameObject().name + ": stored RoboId " +
                       std::to_string(id) + " is outside its " + std::to_string(objects.size()) +
                       " objects");
    return;
  }
  if (engine::GameObject* g = objects[static_cast<size_t>(id)].get()) g->setActive(true);
}
