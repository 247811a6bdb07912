#pragma once
// The player's one health pool: the percentage text and bar on the HUD, a damage effect for the
// form the player is in, and on death a wreck or body, a death camera and, on foot, the failed
// level. Soldiers' bullets reach it through `instance`, wired by the scene.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class Health : public engine::Behaviour {
 public:
  // The scene's health; reads as empty once its object has been destroyed (the player died in
  // a form that removes it), so bullets and enemies never reach a dead component.
  static engine::Ref<Health> instance;
  // The health `instance` had last, also after its object is gone: a dead player stays dead to
  // the enemies that ask.
  static float lastHealth();

  static constexpr float kReplacementDrop = 1.258f;

  bool canDie = true;
  float startingHealth = 100;
  float maxHealth = 100;
  float currentHealth = 0;
  bool replaceWhenDead = false;
  engine::Ref<engine::GameObject> deadReplacement;  // unused
  bool makeExplosion = false;
  engine::Ref<engine::GameObject> explosion;
  bool isPlayer = false;
  engine::Ref<engine::GameObject> deathCam;
  bool dead = false;
  engine::Ref<engine::GameObject> deadreplacement1;
  engine::Ref<engine::Transform> deathcamtransform;
  engine::Ref<engine::Text> healthtext;
  engine::Ref<engine::GameObject> deadreplacement1car;
  engine::Ref<engine::Transform> deathcamtransformcar;
  engine::Ref<engine::GameObject> deathCamcar;
  engine::Ref<engine::Image> healthImage;
  engine::Ref<engine::AudioSource> audio;  // unused, as are the clips and `lowsource`
  std::shared_ptr<engine::AudioClip> clip, deathclip;
  engine::Ref<engine::AudioSource> lowsource;
  engine::Ref<engine::GameObject> damageEffect;
  engine::Ref<engine::GameObject> damageEffect2;

  void awake() override;
  void start() override;
  void onDestroy() override;

  void ChangeHealth(float amount);
  void Die();

 private:
  void show();
  void replaceAndExplode(const engine::Ref<engine::GameObject>& replacement);
  static void moveDeathCamera(const engine::Ref<engine::GameObject>& cam,
                              const engine::Ref<engine::Transform>& at);
  static inline float lastHealth_ = 0;
};
