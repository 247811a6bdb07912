/*
 * Swaps a legend text between pad and keyboard wording, and turns drops in health and rises in
 * score into rumble. followPadInLegend puts both behaviours on the legend's object; from then on
 * they work by polling in update.
 */
#include "content/PadFeedback.h"

#include <algorithm>

#include "content/GameplayChecks.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "world/Health.h"

namespace content {

const char* const PadLegend::kPadKeys =
    "left stick walks and drives   right stick looks   RT fire / vehicle guns   LT slam\n"
    "A jump / hand brake   X fly (RB up, LB down)   L3 spin   B get in or out   Y take a car\n"
    "d-pad: up robot  right car  down dino  left bike   R3 camera   BACK engine   START pause\n"
    "in menus the d-pad chooses a button and A presses it";

void PadLegend::update() {
  engine::Text* t = keys.get();
  if (!t) return;
  const std::string& want = engine().input().padInUse() ? std::string(kPadKeys) : keyboardKeys;
  if (t->text != want) t->text = want;
}

void followPadInLegend(engine::Text& keys) {
  auto& legend = keys.gameObject().addComponent<PadLegend>();
  legend.keys = &keys;
  // Has to be saved before the legend's first update, which may replace the text with the pad's.
  legend.keyboardKeys = keys.text;
  // The rumble lives beside it: both are there for the pad, once per scene.
  keys.gameObject().addComponent<PadRumble>();
}

void PadRumble::update() {
  engine::Input& in = engine().input();
  const Health* h = Health::instance.get();
  const std::optional<float> health = h ? std::optional<float>(h->currentHealth) : std::nullopt;
  // Needs two readings, so the first frame that finds a Health only records where it stands.
  if (health && health_ && *health < *health_) {
    const float max = std::max(1.f, h->maxHealth);
    // With a maximum of 100, losing 10 gives 0.3 + 0.1 * 3 = 0.6; losing 24 would give 1.02 and is
    // held at 1.
    in.rumble(std::clamp(0.3f + (*health_ - *health) / max * 3, 0.f, 1.f), kHitSeconds);
  }
  health_ = health;
  const std::optional<int> score = levelScore();
  if (score && score_ && *score > *score_) in.rumble(kBlastStrength, kBlastSeconds);
  score_ = score;
}

}  // namespace content
