#pragma once
// Something only the robot's and the dinosaur's guns hurt (chasing enemies, the training dummy);
// vehicle guns pass it by. Lets the player's shot reach it without knowing what it is.

namespace engine {

class FootGunTarget {
 public:
  virtual void takeFootShot(float damage) = 0;

 protected:
  ~FootGunTarget() = default;
};

}  // namespace engine
