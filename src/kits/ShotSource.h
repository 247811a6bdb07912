#pragma once
// What pooled shots and their effects ask of whoever fires them: where live shots are kept, the
// point the aim ray is on and what it is on. The player publishes itself here, so the pools and
// projectiles need not know the player.
#include "platform/core/Transform.h"

namespace engine {

class ShotSource {
 public:
  // The firing side of the running scene, or null when there is none.
  static ShotSource* current() { return current_; }

  // The parent of live shots and muzzle flashes; null keeps them where they are.
  virtual Transform* shotParent() const = 0;
  // Marks the aim ray's hit point; null when there is no marker.
  virtual const Transform* aimMarker() const = 0;
  // The aim ray is on a soldier (whose own blasts stand in for the impact).
  virtual bool aimOnSoldier() const = 0;
  // A rocket is out, so shots return to their pool later.
  virtual bool rocketOut() const = 0;

 protected:
  ~ShotSource() = default;
  static void publish(ShotSource* source) { current_ = source; }
  static void withdraw(ShotSource* source) {
    if (current_ == source) current_ = nullptr;
  }

 private:
  static inline ShotSource* current_ = nullptr;
};

}  // namespace engine
