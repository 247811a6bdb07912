// Tactical soldiers: one physics step of 30 soldiers on patrol routes among 60 buildings, with
// a player circling through them and firing (its noise reported every half second), the
// soldiers seeing, hearing, taking spots, firing bursts and searching. Bullets come from a list
// of 48; hit boxes ride kinematic bodies. Reports µs per step, allocations per step (target 0
// once warm) and what the soldiers are doing at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "kits/HitBox.h"
#include "kits/SoldierBullet.h"
#include "kits/SoldierGun.h"
#include "kits/SoldierHealth.h"
#include "kits/SoldierSenses.h"
#include "kits/TacticalSoldier.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace engine;

struct SoldierField {
  Engine eng;
  Transform* player = nullptr;
  std::vector<GameObject*> bullets;
  std::vector<TacticalSoldier*> soldiers;
  float angle = 0;
  int steps = 0;
  long long hits = 0;

  explicit SoldierField(int count) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-70, 70), size(3, 9);
    GameObject& floor = eng.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().setSize({300, 1, 300});
    for (int i = 0; i < 60; ++i) {
      GameObject& b = eng.createObject("Building");
      const Vec3 s{size(rng), size(rng) * 2, size(rng)};
      b.transform().setPosition({pos(rng), s.y / 2, pos(rng)});
      b.addComponent<BoxCollider>().setSize(s);
    }
    GameObject& p = eng.createObject("Robot");
    p.tag = "Player";
    GameObject& box = eng.createObject("Box", &p.transform());
    box.tag = "Player";
    box.layer = 9;
    box.transform().setLocalPosition({0, 1, 0});
    box.addComponent<BoxCollider>().setSize({1, 2, 1});
    player = &p.transform();
    for (int i = 0; i < 48; ++i) {
      GameObject& b = eng.createObject("Bullet");
      b.addComponent<SoldierBullet>();
      b.setActive(false);
      bullets.push_back(&b);
    }
    auto controller = TacticalSoldier::makeAnimatorController();
    for (int i = 0; i < count; ++i) {
      GameObject& s = eng.createObject("Soldier");
      const Vec3 at{pos(rng), 0, pos(rng)};
      s.transform().setPosition(at);
      auto& health = s.addComponent<SoldierHealth>();
      health.maxHealth = 1e9f;
      auto& gun = s.addComponent<SoldierGun>();
      gun.target = player;
      gun.burstCount = 3;
      gun.spreadPerMetre = 0.1f;
      gun.spreadPerSpeed = 0.4f;
      gun.sightMask = Physics::layerBit(0) | Physics::layerBit(9);
      gun.bulletMask = gun.sightMask;
      gun.requestBullet = [this]() -> GameObject* {
        for (GameObject* b : bullets)
          if (!b->activeSelf()) {
            b->setActive(true);
            return b;
          }
        return nullptr;
      };
      // Held by reference, as the game's hook holds its player.
      gun.onTargetHit = [this, who = Ref<Transform>(player)](float) {
        if (who) ++hits;
      };
      s.addComponent<SoldierSenses>();
      s.addComponent<NavMeshAgent>();
      s.addComponent<Animator>().setController(controller);
      auto& mind = s.addComponent<TacticalSoldier>();
      mind.waypoints = {at, at + Vec3{8, 0, 0}, at + Vec3{8, 0, 8}};
      GameObject& body = eng.createObject("Body", &s.transform());
      body.layer = 8;
      body.transform().setLocalPosition({0, 0.9f, 0});
      body.addComponent<BoxCollider>().setSize({0.6f, 1.8f, 0.4f});
      body.addComponent<HitBox>().health = &health;
      // A moving collider without a body makes the broadphase allocate as it re-files it.
      body.addComponent<Rigidbody>().setIsKinematic(true);
      soldiers.push_back(&mind);
    }
    for (int i = 0; i < 1500; ++i) step();  // 30 s: everyone has seen, heard, moved and fired
  }
  void step() {
    angle += 0.004f;  // a 40 m circle at 8 m/s
    player->setPosition({std::sin(angle) * 40, 0, std::cos(angle) * 40});
    if (++steps % 25 == 0) SoldierSenses::reportNoise(player->position(), 35);
    eng.frame(Time::kFixedDeltaTime);
  }
};

void BM_SoldierStep(benchmark::State& state) {
  SoldierField f(static_cast<int>(state.range(0)));
  const long long hitsBefore = f.hits;
  bench::AllocationCounter allocs(state);
  for (auto _ : state) f.step();
  allocs.done();
  int states[7] = {};
  for (TacticalSoldier* s : f.soldiers) ++states[static_cast<int>(s->state())];
  using S = TacticalSoldier::State;
  state.counters["patrol"] = states[static_cast<int>(S::Patrol)];
  state.counters["moving"] = states[static_cast<int>(S::MoveToFire)] +
                             states[static_cast<int>(S::Reposition)] +
                             states[static_cast<int>(S::Search)];
  state.counters["firing"] = states[static_cast<int>(S::Fire)];
  state.counters["hits_per_s"] = benchmark::Counter(static_cast<double>(f.hits - hitsBefore) /
                                                    (state.iterations() * Time::kFixedDeltaTime));
}
BENCHMARK(BM_SoldierStep)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
