#pragma once
// What the player should see and hear of a fight, reported by the code that fights: the aim ray
// each physics step, every shot (the player's and the soldiers'), hits on the player and
// explosions. The scene installs one listener (the HUD and the sound of the fight); with none
// installed the reports go nowhere.
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace engine {

enum class Weapon { RobotGun, CarGuns, BikeGuns, DinoGun, SoldierRifle };
// What a shot or the aim ray ends on.
enum class AimTarget { Nothing, Soldier, Chaser, Building, Traffic, Ground };

struct AimReport {
  Vec3 origin, point;  // point: where the ray ends (its hit, or its full range)
  AimTarget target = AimTarget::Nothing;
  const GameObject* object = nullptr;  // what the ray hit; only for this call
};

struct ShotReport {
  Weapon weapon = Weapon::RobotGun;
  Vec3 from, to;
  AimTarget target = AimTarget::Nothing;
  bool byPlayer = true;
};

// A hit whose shooter is not known: the listener takes the latest enemy shot's origin.
inline const Vec3 kUnknownShotOrigin{1e30f, 1e30f, 1e30f};

class CombatFeedback {
 public:
  virtual ~CombatFeedback() = default;
  // The one installed listener, or null.
  static CombatFeedback*& current() {
    static CombatFeedback* listener = nullptr;
    return listener;
  }

  virtual void aimed(const AimReport& /*aim*/) {}
  virtual void shotFired(const ShotReport& /*shot*/) {}
  // The player pulled the trigger with nothing in range.
  virtual void firedAtNothing(Vec3 /*from*/) {}
  virtual void playerHit(Vec3 /*from*/, float /*damage*/) {}  // from: see kUnknownShotOrigin
  virtual void explosion(Vec3 /*at*/, float /*size*/, bool /*collapse*/) {}
};

// The report, when someone listens.
template <typename Fn>
void reportCombat(Fn&& fn) {
  if (CombatFeedback* f = CombatFeedback::current()) fn(*f);
}

// What an aim ray's hit is, from the parts a target carries.
AimTarget classifyAimTarget(const GameObject* hit);

}  // namespace engine
