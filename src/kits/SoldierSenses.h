#pragma once
// What a tactical soldier knows of its target: whether it sees it now (its gun's view cone,
// range and line of sight), noises it heard, and where the target was last seen or heard.
// The game reports the player's gunfire with reportNoise(); every live soldier within the
// noise's radius hears it, through walls too.
#include <vector>

#include "kits/SoldierGun.h"
#include "kits/SoldierHealth.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class SoldierSenses : public Behaviour {
 public:
  SoldierSenses() = default;
  // A copy starts knowing nothing.
  SoldierSenses(const SoldierSenses& o)
      : Behaviour(o), gun(o.gun), health(o.health), hearing(o.hearing) {}
  ~SoldierSenses() override;

  // Its eyes; found on this object when not set.
  Ref<SoldierGun> gun;
  // A dead soldier senses nothing; found on this object when not set.
  Ref<SoldierHealth> health;
  // Scales the radius of every noise it hears (1: hears exactly as far as the noise carries).
  float hearing = 1;

  // A noise at `position` that carries `radius` metres.
  static void reportNoise(Vec3 position, float radius);

  bool seesTarget() const { return sees_; }
  // Where the target was last seen or heard; false when it knows of none.
  bool hasLastKnown() const { return known_; }
  Vec3 lastKnownPosition() const { return lastKnown_; }
  // Seconds since it last saw the target (large when it never has).
  float secondsSinceSeen() const { return sinceSeen_; }
  // A noise heard since the last call: true once per noise, with where it was.
  bool takeNoise(Vec3& where) {
    if (!heard_) return false;
    heard_ = false;
    where = noise_;
    return true;
  }
  // Forgets the target and any noise not yet taken.
  void forget();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;

 private:
  void hear(Vec3 position);
  void leave();
  static std::vector<SoldierSenses*>& listening();
  bool sees_ = false;
  bool known_ = false;
  bool heard_ = false;
  bool listed_ = false;
  Vec3 lastKnown_{};
  Vec3 noise_{};
  float sinceSeen_ = 1e9f;
};

}  // namespace engine
