#pragma once
// The control-scheme choice: one option entry per scheme (child 0 of an entry is its mark);
// picking one stores it.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

class ToolKit_Controls : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::GameObject>> ToolKit_Controls_Settings_Menu_Quality;

  void start() override;
  void ToolKit_Quality_Settings_Menu_Quality_Check(int qualityID);
  void ToolKit_Quality_Settings_Menu_Quality_Set_Btn(int id);
};
