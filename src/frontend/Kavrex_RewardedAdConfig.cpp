/*
 * Counts presses of a reward offer towards a total and grants the reward once the total is
 * reached. Each entry reached by name pairs a grant with a check and hands both to press; the
 * check advances the stored count and decides whether the grant runs. The checks differ in what
 * follows the grant: coins start over from zero, a pack stays complete and disabled, and a mode
 * offer is also hidden. The count is stored under the object's own name, so renaming the object
 * starts another count.
 */
#include "frontend/Kavrex_RewardedAdConfig.h"

#include <cstdint>

#include "frontend/Toolkit_MainMenuManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "services/Kavrex_AdCaller.h"

namespace {

// Grants call this when they run, so no menu pointer is held while an advert is open.
Toolkit_MainMenuManager* menu() {
  Toolkit_MainMenuManager* m = Toolkit_MainMenuManager::instance;
  if (!m) engine::log::error("Kavrex_RewardedAdConfig: no Toolkit_MainMenuManager to grant to.");
  return m;
}

}  // namespace

void Kavrex_RewardedAdConfig::awake() {
  // Read as soon as the button is first shown, so its first frame shows the stored count.
  load();
}

void Kavrex_RewardedAdConfig::start() {
  load();
  // Pack offers leave their full count in the store, so a finished one is disabled again each time
  // it starts.
  if ((ItemName == progresskeys::kDinoPack || ItemName == progresskeys::kDinoPack2) &&
      currentCount >= TotalCount)
    disable();
}

void Kavrex_RewardedAdConfig::load() {
  ItemName = gameObject().name;
  currentCount = ProgressStore::current().getInt(ItemName);
  // Only the copy in memory is corrected here; the store keeps the negative value until advance
  // next writes.
  if (currentCount < 0) {
    engine::log::warning("Kavrex_RewardedAdConfig: stored count " + std::to_string(currentCount) +
                         " of " + ItemName + " is below zero; counting from 0.");
    currentCount = 0;
  }
  refresh();
}

bool Kavrex_RewardedAdConfig::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"rewarded", &Kavrex_RewardedAdConfig::rewarded},
                   {"rewardedDinoPack", &Kavrex_RewardedAdConfig::rewardedDinoPack},
                   {"rewardedDinoPack2", &Kavrex_RewardedAdConfig::rewardedDinoPack2},
                   {"RewardedForModes", &Kavrex_RewardedAdConfig::RewardedForModes}});
}

// The check is passed as a member pointer so that one routine serves every kind of offer; it
// receives the grant and runs it only at the total.
void Kavrex_RewardedAdConfig::press(void (Kavrex_RewardedAdConfig::*check)(const RewardCallback&),
                                    RewardCallback grant) {
  Kavrex_AdCaller* caller = Kavrex_AdCaller::instance;
  if (!caller) {
    engine::log::error("Kavrex_RewardedAdConfig: no Kavrex_AdCaller for " + ItemName +
                       "; the offer does not count.");
    return;
  }
  // The advert may close after this offer is gone (a scene change): then it counts nothing.
  engine::Ref<Kavrex_RewardedAdConfig> self(*this);
  caller->Show_rewarded([self, check, grant] {
    if (Kavrex_RewardedAdConfig* o = self.get()) (o->*check)(grant);
  });
  (this->*check)(grant);
}

void Kavrex_RewardedAdConfig::rewarded() {
  // Copied so that the grant carries its own amount and does not reach back into this object.
  const int coins = reward;
  press(&Kavrex_RewardedAdConfig::RewardCheck, [coins] {
    if (auto* m = menu()) m->AdCoins(coins);
  });
}

void Kavrex_RewardedAdConfig::rewardedDinoPack() {
  press(&Kavrex_RewardedAdConfig::RewardCheckDinoPack, [] {
    if (auto* m = menu()) m->DinoPackShop();
  });
}

void Kavrex_RewardedAdConfig::rewardedDinoPack2() {
  press(&Kavrex_RewardedAdConfig::RewardCheckDinoPack, [] {
    if (auto* m = menu()) m->DinoPack2Shop();
  });
}

void Kavrex_RewardedAdConfig::RewardedForModes() {
  const int mode = modeid;
  press(&Kavrex_RewardedAdConfig::RewardCheckModes, [mode] {
    if (auto* m = menu()) m->MainMenuModeSelectionReward(mode);
  });
}

void Kavrex_RewardedAdConfig::advance() {
  // Stops at the largest value, since adding one more would overflow a signed int.
  if (currentCount < INT32_MAX) ++currentCount;
  ProgressStore::current().setInt(ItemName, currentCount);
  refresh();
}

// With a TotalCount of 3 and 2 stored, advance saves 3, the grant runs, and both the store and the
// label go back to 0. With 1 stored it saves 2 and returns early.
void Kavrex_RewardedAdConfig::RewardCheck(const RewardCallback& grant) {
  advance();
  if (currentCount < TotalCount) return;
  if (grant) grant();
  ProgressStore::current().setInt(ItemName, 0);
  currentCount = 0;
  refresh();
}

// Unlike the coin check it leaves the count at the total, which is what start tests to keep the
// pack disabled.
void Kavrex_RewardedAdConfig::RewardCheckDinoPack(const RewardCallback& grant) {
  advance();
  if (currentCount < TotalCount) return;
  if (grant) grant();
  refresh();
  disable();
}

void Kavrex_RewardedAdConfig::RewardCheckDinoPack2(const RewardCallback& grant) {
  RewardCheckDinoPack(grant);
}

void Kavrex_RewardedAdConfig::RewardCheckModes(const RewardCallback& grant) {
  advance();
  if (currentCount < TotalCount) return;
  if (grant) grant();
  engine::log::info("ad");
  refresh();
  disable();
  // Comes last, after the label and button are updated, and hides the whole offer and not just its
  // button.
  gameObject().setActive(false);
}

void Kavrex_RewardedAdConfig::refresh() {
  if (engine::Text* t = counter.get())
    t->text = std::to_string(currentCount) + "/" + std::to_string(TotalCount);
}

void Kavrex_RewardedAdConfig::disable() {
  if (auto* b = gameObject().getComponent<engine::Button>()) b->interactable = false;
}
