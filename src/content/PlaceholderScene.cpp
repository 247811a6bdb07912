#include "content/PlaceholderScene.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace content {

void PlaceholderScene::start() {
  engine::log::info("Scene '" + engine().activeSceneName() + "' is a placeholder.");
  // Tested only here, so a name given after start() has no effect.
  if (!nextScene.empty()) startCoroutine(advance());
}

engine::Co PlaceholderScene::advance() {
  co_await engine::WaitSeconds{advanceAfter};
  engine().loadScene(nextScene);
}

void buildPlaceholder(engine::Engine& e, const std::string& name, const std::string& next) {
  auto& root = e.createObject(name);
  root.addComponent<PlaceholderScene>().nextScene = next;
}

}  // namespace content
