#pragma once
// What the pooled-shot tests share: an engine, a stand-in for whoever fires (the player in the
// game), hidden templates, and frames.
#include <gtest/gtest.h>

#include "kits/ShotSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

struct FakeShotSource : engine::ShotSource {
  engine::Transform* parent = nullptr;
  const engine::Transform* marker = nullptr;
  bool onSoldier = false;
  bool rocket = false;

  FakeShotSource() { publish(this); }
  ~FakeShotSource() { withdraw(this); }
  engine::Transform* shotParent() const override { return parent; }
  const engine::Transform* aimMarker() const override { return marker; }
  bool aimOnSoldier() const override { return onSoldier; }
  bool rocketOut() const override { return rocket; }
};

struct CombatTest : ::testing::Test {
  engine::Engine eng;
  FakeShotSource shooter;

  // Templates sit hidden in the scene.
  engine::GameObject& hidden(const char* name) {
    engine::GameObject& g = eng.createObject(name);
    g.setActive(false);
    return g;
  }
  void run(float seconds) {
    const int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) eng.frame(1.f / 60);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) eng.frame(engine::Time::kFixedDeltaTime);
  }
};
