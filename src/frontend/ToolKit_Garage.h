#pragma once
// A garage record: the characters on offer and the one selected. It has no behaviour of its
// own; the scene fills the list.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

struct ToolKit_Characters {
  std::string ToolKit_Character_Name;
  engine::Ref<engine::GameObject> ToolKit_Character_Object;
  int ToolKit_Character_Price = 0;
};

class ToolKit_Garage : public engine::Behaviour {
 public:
  int ToolKit_Gararge_Characters_Index = 0;
  std::vector<ToolKit_Characters> ToolKit_Gararge_Characters;
};
