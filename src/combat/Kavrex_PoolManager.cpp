/*
 * Hands out bullets by scanning the list from the front for an inactive one and makes another when
 * none is found. A bullet's active state is the only record of its use, so deactivating it is what
 * frees it.
 */
#include "combat/Kavrex_PoolManager.h"

#include "kits/ShotSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using engine::GameObject;

void Kavrex_PoolManager::start() {
  GenerateBullets(_bullet);
}

GameObject* Kavrex_PoolManager::makeBullet() {
  GameObject* tmpl = _bulletPrefab.get();
  if (!tmpl) {
    engine::log::error("Kavrex_PoolManager: no bullet template.");
    return nullptr;
  }
  GameObject& b = engine().instantiate(*tmpl);
  const engine::ShotSource* source = engine::ShotSource::current();
  if (engine::Transform* parent = source ? source->shotParent() : nullptr)
    b.transform().setParent(parent);
  // Listed however it was made, so a bullet added during play is reused as well.
  _bulletPool.emplace_back(b);
  return &b;
}

std::vector<engine::Ref<GameObject>>& Kavrex_PoolManager::GenerateBullets(int numofBullets) {
  for (int i = 0; i < numofBullets; ++i) {
    GameObject* b = makeBullet();
    // Without a template every further try would fail too, so one error is logged, not one per
    // bullet.
    if (!b) break;
    b->setActive(false);
  }
  return _bulletPool;
}

GameObject* Kavrex_PoolManager::RequestBullet() {
  for (auto& ref : _bulletPool) {
    GameObject* b = ref.get();
    if (!b || b->destroyPending() || b->activeInHierarchy()) continue;
    b->setActive(true);
    return b;
  }
  GameObject* b = makeBullet();
  if (b) b->setActive(true);  // an inactive template must still give a shown bullet
  return b;
}
