#pragma once
// Keeps a level's chasing enemies coming: when the level is shown it sends `count` of them from
// its spawn points, kinds in turn, tuned for the level; a chaser that fell comes back from a
// spawn point a while later, so the pressure holds until the level is won. Copies are made once
// and reused.
#include <vector>

#include "content/gameplay/GameplayEnemies.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace content {

class ChaserSpawner : public engine::Behaviour {
 public:
  gameplay::Chasers chasers;
  std::vector<engine::Ref<engine::Transform>> spawnPoints;
  int level = 1;  // the level number the chasers are tuned for
  int count = 0;  // chasers out at once
  float returnSeconds = 8;

  void onEnable() override;
  void update() override;

  int out() const;

 private:
  void send(engine::GameObject& chaser);
  std::vector<engine::Ref<engine::GameObject>> copies_;
  std::vector<float> down_;  // seconds each fallen copy has been away
  int next_ = 0;             // spawn point for the next one sent
};

}  // namespace content
