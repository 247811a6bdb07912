#pragma once
// On a level button: keeps the mode chosen when the button first started, and writes a flag
// for it when pressed (nothing reads that flag; the level grid uses the per-level flags).
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"

class Kavrex_LevelConfig : public engine::Behaviour {
 public:
  std::string NAME;
  int levelnum = 0;
  int flagsIcon = 0;  // no sprite is shown
  bool Unlock = false;

  void start() override;
  bool callMethod(std::string_view name) override;

  void Selected();
};
