#pragma once
// A chasing enemy's health: each hit lands 0.2 s after it is taken, the hit that finds the health
// already spent kills, and the dead enemy pays its coins and leaves after `deathtime`. Coming back
// (the object activated again) restores it whole.
#include <memory>

#include "kits/FootGunTarget.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Image.h"
#include "world/EnemyData.h"

class Trelmo_EnemyHealth : public engine::Behaviour, public engine::FootGunTarget {
 public:
  static constexpr float kHitDelay = 0.2f;

  std::shared_ptr<EnemyData> enemyData;
  float currentHealth = 0;                       // may go below zero
  std::shared_ptr<engine::AudioClip> deathClip;  // for the scene; not played here
  std::shared_ptr<engine::AudioClip> hitClip;
  engine::Ref<engine::Image> healthBar;       // the fill; its object is the bar
  engine::Ref<engine::GameObject> Detectobj;  // unused
  engine::Ref<engine::Animator> anim;         // optional
  engine::Ref<engine::AudioSource> enemyAudio;
  engine::Ref<engine::ParticleSystem> hitParticles;   // optional
  engine::Ref<engine::ParticleSystem> deathParticle;  // optional
  engine::Ref<engine::Collider> capsuleCollider;      // unused
  bool isDead = false;
  bool isHuman = false;  // unused
  float deathtime = 0;
  bool TotDone = false;

  void awake() override;
  void onEnable() override;

  void TakeDamage(float amount);
  void takeFootShot(float damage) override { TakeDamage(damage); }
  void Death();
  void StartSinking();

  // The tuning in use: the scene's record, or the defaults when the scene left it out.
  const EnemyData& data() const;

 private:
  engine::Co hitWait(float amount);
  engine::Co IEnumerator();
  engine::NavMeshAgent* agent() const;
  void setBar(float fill) const;
};
