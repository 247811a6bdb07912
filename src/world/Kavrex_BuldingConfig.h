#pragma once
// A building that can be shot to pieces: it vanishes in a blast, scores, and stands again
// 30 seconds later. Its health is not restored, so a rebuilt building falls to the next hit.
#include "kits/Damageable.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"

class Kavrex_BuldingConfig : public engine::Behaviour, public engine::Damageable {
 public:
  static constexpr float kStartHealth = 50;
  static constexpr float kSinkSpeed = 0.3f;
  static constexpr float kBlastSeconds = 3;
  static constexpr float kRebuildSeconds = 30;
  static constexpr float kSinkDepth = -12.5f;
  static constexpr float kSunkAt = -12;

  float Currenthealth = kStartHealth;
  float speed = 0;
  // While set, the building sinks into the ground; the sinking clears it.
  bool Destroy = false;
  engine::Vec3 pos{};
  // What draws the building; hidden while it is down.
  engine::Ref<engine::MeshRenderer> meshRenderer;

  void start() override;
  void update() override;

  void TakeDamge(float val);
  void takeDamage(float amount) override { TakeDamge(amount); }
  void destroy();

 private:
  engine::Co blast(engine::Ref<engine::GameObject> tmpl);
  engine::Co rebuild();
  // A body, a vehicle or the player stands where the building would stand again.
  bool occupied() const;
};
