/*
 * Filters trigger entries by tag and puts the copy at this object's own position, unrotated, not
 * at a contact point.
 */
#include "combat/Kavrex_ImpactSystem.h"

#include "combat/Kavrex_SimplePool.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

void Kavrex_ImpactSystem::onTriggerEnter(engine::Collider& other) {
  if (other.gameObject().tag != kGrassTag) return;
  const engine::GameObject* effect = impactParticle.get();
  if (!effect) return;
  // Templates sit hidden in the scene; the mark is shown where it lands.
  engine().instantiate(*effect, transform().position(), engine::Quat{}).setActive(true);
}

engine::Co Kavrex_ImpactSystem::wait(engine::Ref<engine::GameObject> obj, float Time) {
  co_await engine::WaitSeconds{Time};
  // Looked up after the wait, since the object may be gone by then.
  if (engine::GameObject* g = obj.get()) Kavrex_SimplePool::Despawn(*g);
  co_await engine::WaitSeconds{1};
}
