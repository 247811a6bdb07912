#include "combat/Kavrex_PoolManager.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "player/Kavrex_GameManger.h"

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
  Kavrex_GameManger* gm = Kavrex_GameManger::instance;
  if (GameObject* parent = gm ? gm->gameEssentials.Bullets.get() : nullptr)
    b.transform().setParent(&parent->transform());
  _bulletPool.emplace_back(b);
  return &b;
}

std::vector<engine::Ref<GameObject>>& Kavrex_PoolManager::GenerateBullets(int numofBullets) {
  for (int i = 0; i < numofBullets; ++i) {
    GameObject* b = makeBullet();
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
