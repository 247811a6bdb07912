// The level score of the player component: the score text, the coin effects and the win.
#include "player/Kavrex_GameManger.h"

#include <cstdio>
#include <optional>
#include <string>

#include "combat/Kavrex_SimplePool.h"
#include "kits/LevelGoal.h"
#include "player/PlayerRefs.h"

using engine::GameObject;
using player_refs::show;

void Kavrex_GameManger::AddScore(int score) {
  GameEssentials& ge = gameEssentials;
  ge.currentScore += score;
  engine::LevelGoal* level = engine::LevelGoal::current();
  const std::optional<int> target = level ? level->targetScore() : std::nullopt;
  if (engine::Text* t = ge.ScoreTxt.get()) {
    // Written in place: the text keeps its room, so a score change takes nothing from the heap.
    char buf[32];
    t->text.reserve(sizeof buf);
    const int n = std::snprintf(buf, sizeof buf, "%d/%d", ge.currentScore,
                                target.value_or(kFallbackTargetScore));
    t->text.assign(buf, static_cast<size_t>(n));
  }
  if (level) level->scoreAdded();
  if (GameObject* coin = ge.coinPart.get()) {
    GameObject* copy =
        Kavrex_SimplePool::Spawn(coin, coin->transform().position(), coin->transform().rotation());
    if (copy) {
      copy->setActive(true);
      waitForDEsp(copy);
    }
  }
  if (!target || ge.currentScore < *target) return;

  // Won. Every later gain while the score stays at the target repeats this.
  level->hideLevelControls();
  show(ge.LevelWinCutscene, true);
  level->silenceMusic();
  ge.gameWin = true;
  show(PublicCarControls, false);
  show(PLayerCarControls, false);
  show(playerComponent.playerCamera, false);
  show(carComponent.carCamera, false);
  show(bikeComponent.bikeCamera, false);
  show(dinoComponent.dinoCamera, false);
  show(radarCanvas, false);
}
