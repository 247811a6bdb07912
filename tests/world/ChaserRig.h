/*
 * Builds one enemy on a root object and hands back pointers to its parts. The health component
 * sits in the middle: it receives the data record, animator, audio, bar and particles, while
 * movement and attack each get a pointer to it. Bar, effects and attack volume hang below the
 * root, so a single switch of the root wakes the whole enemy.
 */
#pragma once
// A chasing enemy put together as a scene puts one together: body, agent, health with its bar
// and effects, movement, and the attack volume on a child. Built hidden, so that awake sees the
// wiring, then shown.
#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Image.h"
#include "world/EnemyData.h"
#include "world/Trelmo_EnemyAttack.h"
#include "world/Trelmo_EnemyHealth.h"
#include "world/Trelmo_EnemyMovement.h"

// Non-owning pointers into objects the engine holds, good only while those objects live. anim
// stays null without the animator option, and hitFx and deathFx without effects.
struct Chaser {
  engine::GameObject* root = nullptr;
  Trelmo_EnemyHealth* health = nullptr;
  engine::NavMeshAgent* agent = nullptr;
  engine::Image* bar = nullptr;
  engine::ParticleSystem* hitFx = nullptr;
  engine::ParticleSystem* deathFx = nullptr;
  engine::Animator* anim = nullptr;
  engine::AudioSource* audio = nullptr;
  Trelmo_EnemyMovement* move = nullptr;
  Trelmo_EnemyAttack* attack = nullptr;
};

struct ChaserOptions {
  engine::Vec3 at{};
  float deathtime = 1;
  bool animator = true;
  bool effects = true;
};

// Fields other than health and reward keep their EnemyData defaults. Passing one pointer to
// several makeChaser calls makes those enemies share a record.
inline std::shared_ptr<EnemyData> enemyData(float health = 100, float reward = 1) {
  auto d = std::make_shared<EnemyData>();
  d->health = health;
  d->rewardcoins = reward;
  return d;
}

inline Chaser makeChaser(engine::Engine& eng, std::shared_ptr<EnemyData> data,
                         ChaserOptions o = {}) {
  using namespace engine;
  Chaser c;
  GameObject& g = eng.createObject("Chaser");
  g.setActive(false);
  g.transform().setPosition(o.at);
  g.addComponent<BoxCollider>().setSize({1, 1, 1});
  c.root = &g;
  c.agent = &g.addComponent<NavMeshAgent>();
  c.agent->stoppingDistance = 1;
  c.audio = &g.addComponent<AudioSource>();
  c.audio->playOnAwake = false;
  c.audio->clip = std::make_shared<AudioClip>();
  if (o.animator) {
    c.anim = &g.addComponent<Animator>();
    auto ctl = AnimatorController::create("Chaser");
    ctl->addBool("Attack");
    ctl->addState("Run", 1, true);
    ctl->addState("Death", 1);
    c.anim->setController(ctl);
  }
  c.health = &g.addComponent<Trelmo_EnemyHealth>();
  c.health->enemyData = std::move(data);
  c.health->deathtime = o.deathtime;
  // Null when the animator option is off, which lets a test run health without one.
  c.health->anim = c.anim;
  c.health->enemyAudio = c.audio;
  GameObject& bar = eng.createObject("HealthBar", &g.transform());
  c.bar = &bar.addComponent<Image>();
  c.bar->fillMethod = Image::FillMethod::Horizontal;
  c.health->healthBar = c.bar;
  if (o.effects) {
    GameObject& sparks = eng.createObject("Sparks", &g.transform());
    c.hitFx = &sparks.addComponent<ParticleSystem>();
    c.hitFx->playOnAwake = false;
    // Sparks is switched off on its own, so showing the root leaves it hidden; Burst stays active
    // and relies on playOnAwake being false to keep still.
    sparks.setActive(false);
    c.health->hitParticles = c.hitFx;
    c.deathFx = &eng.createObject("Burst", &g.transform()).addComponent<ParticleSystem>();
    c.deathFx->playOnAwake = false;
    c.health->deathParticle = c.deathFx;
  }
  c.move = &g.addComponent<Trelmo_EnemyMovement>();
  c.move->enemyHealth = c.health;
  c.move->nav = c.agent;
  GameObject& range = eng.createObject("AttackRange", &g.transform());
  range.addComponent<SphereCollider>().setIsTrigger(true);
  c.attack = &range.addComponent<Trelmo_EnemyAttack>();
  c.attack->enemyHealth = c.health;
  g.setActive(true);
  return c;
}
