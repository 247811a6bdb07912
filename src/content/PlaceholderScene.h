#pragma once
// Stands in for a scene that is not built yet: says so, and moves on to the next scene of the
// first-start flow after a moment, so a run from position 0 still walks the whole list.
#include <string>

#include "platform/core/Behaviour.h"

namespace content {

class PlaceholderScene : public engine::Behaviour {
 public:
  std::string nextScene;  // empty: stay
  float advanceAfter = 1.f;
  void start() override;
  engine::Co advance();
};

void buildPlaceholder(engine::Engine& e, const std::string& name, const std::string& next);

}  // namespace content
