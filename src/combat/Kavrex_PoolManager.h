#pragma once
// The soldiers' bullets: made up front and handed out to their guns, with a new one made only
// when every bullet is in flight. The list never shrinks.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Kavrex_PoolManager : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> _bulletPrefab;
  engine::Ref<engine::GameObject> _bulletContainer;  // unused: bullets go under the shot parent
  std::vector<engine::Ref<engine::GameObject>> _bulletPool;  // in creation order
  int _bullet = 0;                                           // made at start

  void start() override;

  // A shown bullet; null only when one had to be made and there is no template.
  engine::GameObject* RequestBullet();
  // Makes that many hidden bullets and appends them; returns the whole list.
  std::vector<engine::Ref<engine::GameObject>>& GenerateBullets(int numofBullets);

 private:
  engine::GameObject* makeBullet();
};
