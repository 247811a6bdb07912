#include "gameplay/Pellam_PowerUp_Locking_System.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

void Pellam_PowerUp_Locking_System::start() {
  ProgressStore& store = ProgressStore::current();
  const int count = static_cast<int>(PowerBtnsLockImage.size());
  if (store.getInt(progresskeys::kDefault) == 0) {
    // First run: every power-up starts locked, and the tutorial shows no locks. "Default" is
    // saved with the fills, so a crash cannot leave it set over missing fills.
    ProgressStore::Batch batch(store);
    for (int i = 0; i < count; ++i) {
      store.setFloat(progresskeys::sliderLockedValue(i), 1.f);
      if (engine::Image* image = PowerBtnsLockImage[i].get()) image->gameObject().setActive(false);
    }
    store.setInt(progresskeys::kDefault, 1);
  }
  for (int i = 0; i < count; ++i) {
    if (engine::Image* image = PowerBtnsLockImage[i].get())
      image->setFillAmount(store.getFloat(progresskeys::sliderLockedValue(i)));
  }
  if (store.getInt(progresskeys::kTutorialDone) == 1) {
    for (auto& ref : PowerBtnsLockImage)
      if (engine::Image* image = ref.get()) image->gameObject().setActive(true);
  }
}

void Pellam_PowerUp_Locking_System::SetUnlockingValue(float value) {
  if (!std::isfinite(value) || value < 0) {
    // Locks only ever open; a bad amount must not relock power-ups the player has earned.
    engine::log::error("Pellam_PowerUp_Locking_System: refused unlocking value " +
                       std::to_string(value) + "; the locks keep their fills");
    return;
  }
  ProgressStore& store = ProgressStore::current();
  ProgressStore::Batch batch(store);
  for (int i = 0; i < static_cast<int>(PowerBtnsLockImage.size()); ++i) {
    const std::string key = progresskeys::sliderLockedValue(i);
    float fill;
    if (engine::Image* image = PowerBtnsLockImage[i].get()) {
      image->setFillAmount(image->fillAmount() - value);
      fill = image->fillAmount();
    } else {
      // A lock without its image still opens, so its stored progress stays in step.
      fill = std::clamp(store.getFloat(key) - value, 0.f, 1.f);
    }
    store.setFloat(key, fill);
  }
}
