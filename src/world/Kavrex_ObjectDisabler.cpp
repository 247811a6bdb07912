/*
 * Activation starts a coroutine that waits, then switches its own object off.
 */
#include "world/Kavrex_ObjectDisabler.h"

#include "platform/core/GameObject.h"

void Kavrex_ObjectDisabler::onEnable() {
  startCoroutine(hideLater());
}

engine::Co Kavrex_ObjectDisabler::hideLater() {
  co_await engine::WaitSeconds{timer};
  gameObject().setActive(false);
}
