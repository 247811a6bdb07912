#pragma once
// The graphics-quality choice: one option entry per quality level (child 0 of an entry is its
// mark); picking one stores it and applies it to the engine.
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

class ToolKit_Quality : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::GameObject>> toolKit_Quality_Settings_Menu_Quality;

  void start() override;
  void ToolKit_Quality_Settings_Menu_Quality_Check(int qualityID);
  void ToolKit_Quality_Settings_Menu_Quality_Set_Btn(int id);
};

namespace frontend {
// Shows child 0 of entry `chosen` and hides it on every other entry; an id outside the entries
// marks none.
void markOption(const std::vector<engine::Ref<engine::GameObject>>& entries, int chosen);
}  // namespace frontend
