#pragma once
// Desktop firing: the left mouse button held down in the view (not on a control) holds the
// fire key of the player's form, as the on-screen FIRE button does on a touch screen. The
// keyboard's A walks left; it does not fire.
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

class Kavrex_GameManger;

namespace content {

class MouseFire : public engine::Behaviour {
 public:
  engine::Ref<Kavrex_GameManger> player;

  void update() override;
  void onDisable() override { release(); }

 private:
  void release();
  int held_ = -1;  // the fire key this holds, or -1
};

}  // namespace content
