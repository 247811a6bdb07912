#pragma once
// The few scene pieces destructibles and soldiers report to: the player component with its
// shared effects and score values, and optionally the gameplay manager with a level.
#include <string>

#include "gameplay/Kavrex_lLevelManager.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "platform/core/Engine.h"
#include "platform/fx/ParticleSystem.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressStore.h"
#include "tutorial/Kavrex_TutorialMager.h"

struct WorldRig {
  static constexpr int kEnemyScore = 5;
  static constexpr int kBuildingScore = 7;
  static constexpr int kTrafficScore = 11;

  explicit WorldRig(engine::Engine& e) : eng(e) {
    ProgressStore::install(nullptr);  // nothing left over from other tests
    gm = &eng.createObject("Player").addComponent<Kavrex_GameManger>();
    GameEssentials& ge = gm->gameEssentials;
    container = &eng.createObject("Particles");
    ge.ParticleContainer = container;
    ge.blastParticle = {effect("BlastA"), effect("BlastB")};
    ge.carblastParticle = effect("CarBlast");
    ge.soulblastParticle = effect("SoulBlast");
    ge.EnemyblastParticle = effect("EnemyBlast");
    ge.scoreData = {kEnemyScore, kBuildingScore, kTrafficScore};
  }

  // A hidden effect object with a looping particle system.
  engine::GameObject* effect(const std::string& name) {
    engine::GameObject& g = eng.createObject(name);
    g.addComponent<engine::ParticleSystem>();
    g.setActive(false);
    return &g;
  }

  // The gameplay manager, with the tutorial running when `tutorial`.
  Toolkit_GameplayManager& gameplay(bool tutorial) {
    auto& m = eng.createObject("GameplayManager").addComponent<Toolkit_GameplayManager>();
    if (tutorial) {
      engine::GameObject& t = eng.createObject("Tutorial");
      t.addComponent<Kavrex_TutorialMager>().gameManger = gm;
      m.Tutorial = &t;
    }
    return m;
  }

  int score() const { return gm->gameEssentials.currentScore; }
  static bool playing(const engine::Ref<engine::GameObject>& fx) {
    auto* ps = fx ? fx->getComponent<engine::ParticleSystem>() : nullptr;
    return ps && ps->isPlaying();
  }
  void run(float seconds) {
    const int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) eng.frame(1.f / 60);
  }

  engine::Engine& eng;
  Kavrex_GameManger* gm = nullptr;
  engine::GameObject* container = nullptr;
};
