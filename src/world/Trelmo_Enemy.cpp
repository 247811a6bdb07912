/*
 * Die() destroys the object in `me`, if there is one, and callMethod() makes it callable by name.
 */
#include "world/Trelmo_Enemy.h"

#include "platform/core/Engine.h"

void Trelmo_Enemy::Die() {
  if (engine::GameObject* g = me.get()) engine().destroy(*g);
}

bool Trelmo_Enemy::callMethod(std::string_view name) {
  return dispatch(this, name, {{"Die", &Trelmo_Enemy::Die}});
}
