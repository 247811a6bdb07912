// Scenes: the list, loads now and in the background, and the switch.
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- scenes

int Engine::registerScene(std::string name, SceneBuilder builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
  return static_cast<int>(scenes_.size()) - 1;
}

int Engine::sceneIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

const std::string& Engine::sceneName(int index) const {
  static const std::string none;
  return index >= 0 && index < sceneCount() ? scenes_[index].name : none;
}

const std::string& Engine::activeSceneName() const { return sceneName(activeScene_); }

void Engine::loadScene(std::string_view name) {
  int i = sceneIndex(name);
  if (i < 0) {
    log::error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the scene list.");
    return;
  }
  loadScene(i);
}

void Engine::loadScene(int index) {
  if (index < 0 || index >= sceneCount()) {
    log::error("Scene with build index " + std::to_string(index) +
               " couldn't be loaded because it is not in the scene list.");
    return;
  }
  if (pending_.index == index) return;  // already under way: it goes on
  cancelPendingOp();
  pending_ = PendingLoad{index, nullptr, 0, 0};
}

void Engine::cancelPendingOp() {
  if (pending_.op) {
    pending_.op->cancelled = true;
    pending_.op->isDone = true;
  }
  pending_ = PendingLoad{};
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(std::string_view name) {
  int i = sceneIndex(name);
  if (i < 0) {
    log::error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the scene list.");
    return nullptr;
  }
  return loadSceneAsync(i);
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(int index) {
  if (index < 0 || index >= sceneCount()) {
    log::error("Scene with build index " + std::to_string(index) +
               " couldn't be loaded because it is not in the scene list.");
    return nullptr;
  }
  if (pending_.index == index) {
    // Joins the load under way; a plain one still switches next frame and reports then.
    if (!pending_.op) pending_.op = std::make_shared<AsyncOperation>();
    return pending_.op;
  }
  cancelPendingOp();
  auto op = std::make_shared<AsyncOperation>();
  const int frames = std::max(1, asyncLoadFrames);
  pending_ = PendingLoad{index, op, frames, frames};
  return op;
}

void Engine::loadSceneNow(int index) {
  if (index < 0 || index >= sceneCount()) return;
  switchScene(index);
}

void Engine::switchScene(int index) {
  // Root by root as they stand, so objects that old-scene hooks make during the teardown go too.
  for (;;) {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [](Transform* r) { return !r->gameObject().dontDestroy_; });
    if (it == roots_.end()) break;
    destroyNow((*it)->gameObject());
  }
  // Survivors keep their timed destroys.
  std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.target; });
  activeScene_ = index;
  ++sceneHandle_;
  // While a scene loads the heap is fair game: names for the copies its play will make.
  while (spareNames_.size() < kSpareNames) {
    spareNames_.emplace_back();
    spareNames_.back().reserve(kSpareNameRoom);
  }
  building_ = true;
  scenes_[index].builder(*this);
  building_ = false;
  std::vector<Transform*> roots = roots_;
  for (Transform* r : roots) {
    Ref<GameObject> g(r->gameObject());
    if (g) wakeTree(*g);
  }
  forEachSystem([&](EngineSystem& s) { s.sceneLoaded(); });
}

}  // namespace engine
