#pragma once
// The game's resource store: named templates that code creates by name at run time (the
// no-video popup). Content registers the builders.
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"

class Resources {
 public:
  // Builds one fresh instance at the scene root and returns it.
  using Builder = std::function<engine::GameObject&(engine::Engine&)>;
  static void add(std::string name, Builder builder);
  static void remove(std::string_view name);
  static bool has(std::string_view name);
  // One instance of the named template at the scene root; null when there is no such template.
  static engine::GameObject* instantiate(engine::Engine& e, std::string_view name);
};
