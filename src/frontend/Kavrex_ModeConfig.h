#pragma once
// On a mode button (whose object is named after its mode): shows how many levels of the mode
// are open, and when pressed makes the mode the menu's chosen one and redraws the level grid.
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

class Kavrex_ModeConfig : public engine::Behaviour {
 public:
  static constexpr int kMaxShown = 10;

  engine::Ref<engine::Text> counter;
  int currentCount = 0;
  int TotalCount = 0;
  std::string ItemName;

  void onEnable() override;
  void start() override;
  bool callMethod(std::string_view name) override;

  void SelectLevel();

 private:
  void refresh();
};
