/*
 * Draws a grid of mode buttons in two passes: the first locks every mode, the second opens as many
 * as the stored count allows. start reads that count once, so a later call by name redraws from
 * the field and not from the store. Lock icons are matched to modes by index, and the parts of a
 * button are found by child position, so the order of children in the scene matters.
 */
#include "frontend/Kavrex_ModeSelection.h"

#include <algorithm>

#include "platform/anim/Tweens.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace {

void showChild(engine::GameObject& g, int index, bool on) {
  if (engine::Transform* c = g.transform().child(index)) c->gameObject().setActive(on);
}

// The endless yoyo never finishes by itself, so the isTweening test keeps a repeated UpdateLevels
// from stacking a second pulse on the same transform.
void pulse(engine::Engine& e, engine::Transform& t, float scale, float seconds) {
  auto& tweens = e.service<engine::Tweens>();
  if (tweens.isTweening(t)) return;
  tweens.scaleTo(t, scale, seconds)
      .setEase(engine::Ease::Linear)
      .setLoops(-1, engine::LoopType::Yoyo);
}

}  // namespace

void Kavrex_ModeSelection::start() {
  TotalModesUnlock = ProgressStore::current().getInt(progresskeys::kTotalModesUnlocked, 1);
  InitalizemMode();
  UpdateLevels();
}

bool Kavrex_ModeSelection::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"InitalizemMode", &Kavrex_ModeSelection::InitalizemMode},
                   {"UpdateLevels", &Kavrex_ModeSelection::UpdateLevels}});
}

// Has to run before UpdateLevels, which only unlocks; the other way round every mode would end up
// locked.
void Kavrex_ModeSelection::InitalizemMode() {
  for (size_t i = 0; i < Modes.size(); ++i) {
    engine::GameObject* m = Modes[i].get();
    if (!m) continue;
    if (auto* b = m->getComponent<engine::Button>()) b->interactable = false;
    if (i < ModesLock.size())
      if (engine::GameObject* lock = ModesLock[i].get()) lock->setActive(true);
    showChild(*m, 1, false);
    showChild(*m, 3, false);
  }
}

void Kavrex_ModeSelection::UpdateLevels() {
  const int n = static_cast<int>(Modes.size());
  // A stored 9 with 5 modes opens 5, and a negative count opens none, so the index stays inside
  // Modes.
  const int open = std::clamp(TotalModesUnlock, 0, n);
  for (int i = 0; i < open; ++i) {
    engine::GameObject* m = Modes[static_cast<size_t>(i)].get();
    if (!m) continue;
    if (auto* b = m->getComponent<engine::Button>()) b->interactable = true;
    pulse(engine(), m->transform(), 1.1f, 0.25f);
    if (i < static_cast<int>(ModesLock.size()))
      if (engine::GameObject* lock = ModesLock[static_cast<size_t>(i)].get())
        lock->setActive(false);
    showChild(*m, 1, true);
  }
  // Offers depend on position alone, not on the open count: with 3 modes, those at 1 and 2 get
  // one.
  for (int i = 1; i < std::min(n, 4); ++i) {
    engine::GameObject* m = Modes[static_cast<size_t>(i)].get();
    if (!m) continue;
    if (engine::Transform* offer = m->transform().child(3)) {
      offer->gameObject().setActive(true);
      pulse(engine(), *offer, kOfferPulseScale, kOfferPulseSeconds);
    }
  }
}
