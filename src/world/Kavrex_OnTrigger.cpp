/*
 * Filters trigger contacts by the Player tag, and on entry writes the vehicle id before raising
 * the event, so the bound calls already find the new selection.
 */
#include "world/Kavrex_OnTrigger.h"

#include "platform/core/GameObject.h"
#include "player/Kavrex_GameManger.h"
#include "world/Kavrex_RandomEnabler.h"

void Kavrex_OnTrigger::start() {
  Kavrex_RandomEnabler::showOneChild(gameObject());
}

void Kavrex_OnTrigger::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  // Without a player component the selection is skipped, but OEnter is still raised.
  if (Kavrex_GameManger* p = Kavrex_GameManger::instance) p->carid = carid;
  OEnter.invoke();
}

void Kavrex_OnTrigger::onTriggerExit(engine::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  OnExit.invoke();
}
