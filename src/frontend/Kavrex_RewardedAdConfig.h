#pragma once
// A rewarded offer on a menu button: each press asks for a rewarded advert and counts one at
// once, and an advert watched to its reward counts one more. At the total it grants its reward
// through the menu manager: coins (and it starts again), a robot pack, or a locked mode. The
// count is stored under the button's object name, so it survives restarts.
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"
#include "services/AdManager.h"

class Kavrex_RewardedAdConfig : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> counter;
  int currentCount = 0;
  int TotalCount = 0;
  int reward = 0;
  int modeid = 0;
  std::string ItemName;

  void awake() override;
  void start() override;
  bool callMethod(std::string_view name) override;

  // Button handlers, one per kind of offer.
  void rewarded();
  void rewardedDinoPack();
  void rewardedDinoPack2();
  void RewardedForModes();

  void RewardCheck(const RewardCallback& grant);
  void RewardCheckDinoPack(const RewardCallback& grant);
  void RewardCheckDinoPack2(const RewardCallback& grant);
  void RewardCheckModes(const RewardCallback& grant);

 private:
  // Asks for the advert with `check` as its reward, then runs `check` once at once.
  void press(void (Kavrex_RewardedAdConfig::*check)(const RewardCallback&), RewardCallback grant);
  void load();
  void advance();
  void refresh();
  void disable();
};
