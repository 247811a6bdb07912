#pragma once
// The tutorial's training dummy: integer health, a hit reaction, and once it is spent an effect,
// no more hits and, `deathTime` later, gone (`Death`, which the tutorial watches).
#include <string_view>

#include "kits/FootGunTarget.h"
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Demo : public engine::Behaviour, public engine::FootGunTarget {
 public:
  engine::Ref<engine::GameObject> effect;
  engine::Ref<engine::Animator> anim;
  int health = 0;
  float deathTime = 0;
  bool Death = false;

  void DecHealth(int damage);
  void takeFootShot(float damage) override;

 private:
  engine::Co offBody(float time);
};
