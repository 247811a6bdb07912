/*
 * Takes damage off a whole-number health and plays the hit reaction; the blow that empties the
 * health also starts the death sequence, which ends with the object switched off. Gun damage
 * arrives as a float and joins the same path once converted.
 */
#include "world/Demo.h"

#include <cmath>
#include <limits>

#include "platform/physics/BoxCollider.h"

void Demo::takeFootShot(float damage) {
  // Gun damage is whole; anything wild is held inside the integer range.
  const float whole = std::isfinite(damage) ? std::trunc(damage) : 0;
  // As a float the int maximum rounds up to 2147483648, which an int cannot hold, so the test has
  // to include equality.
  if (whole >= static_cast<float>(std::numeric_limits<int>::max()))
    DecHealth(std::numeric_limits<int>::max());
  else if (whole <= static_cast<float>(std::numeric_limits<int>::min()))
    DecHealth(std::numeric_limits<int>::min());
  else
    DecHealth(static_cast<int>(whole));
}

void Demo::DecHealth(int damage) {
  // Hits on spent health stop here, so the death steps below are not started a second time.
  if (health <= 0) return;
  // Saturating, so a huge hit cannot wrap the health back above zero.
  if (damage > 0 && health < std::numeric_limits<int>::min() + damage)
    health = std::numeric_limits<int>::min();
  else if (damage < 0 && health > std::numeric_limits<int>::max() + damage)
    health = std::numeric_limits<int>::max();
  else
    health -= damage;
  engine::Animator* a = anim.get();
  if (a) a->setTrigger("hit");
  if (health > 0) return;
  if (a) a->setBool("die", true);
  startCoroutine(offBody(deathTime));
  if (engine::GameObject* e = effect.get()) e->setActive(true);
  if (auto* box = gameObject().getComponent<engine::BoxCollider>()) box->setEnabled(false);
}

engine::Co Demo::offBody(float time) {
  co_await engine::WaitSeconds{time};
  gameObject().setActive(false);
  Death = true;
}
