#pragma once
// A traffic vehicle that can be shot to pieces: it is replaced by the scene's one car-blast
// effect and scores.
#include "kits/Damageable.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class Kavrex_TrafficConfig : public engine::Behaviour, public engine::Damageable {
 public:
  static constexpr float kSinkSpeed = 0.3f;
  static constexpr float kBlastSeconds = 3;

  // Not reset at start: a value set in the scene stands.
  float Currenthealth = 100;
  // Kept with the building's fields; traffic does not use them.
  float speed = 0;
  bool Destroy = false;
  engine::Vec3 pos{};

  void start() override { speed = kSinkSpeed; }

  void TakeDamge(float val);
  void takeDamage(float amount) override { TakeDamge(amount); }
  void destroy();

 private:
  static engine::Co carBlast(engine::Ref<engine::GameObject> effect,
                             engine::Ref<engine::GameObject> vehicle);
};
