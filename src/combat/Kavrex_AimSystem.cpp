/*
 * Turns its own transform by what the aimbot returns; an empty turn still counts as applied, a
 * missing aimbot changes nothing.
 */
#include "combat/Kavrex_AimSystem.h"

#include "combat/Kavrex_Aimbot.h"
#include "platform/core/Transform.h"

void Kavrex_AimSystem::Hack() {
  const Kavrex_Aimbot* bot = aimbot.get();
  if (!bot) return;
  last_ = bot->TrackTarget();
  ++applied_;
  transform().rotate(last_.TurnAddition());
}
