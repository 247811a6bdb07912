#pragma once
// Something a gun shot hurts (buildings, traffic), so whoever fires need not know what it hit.

namespace engine {

class Damageable {
 public:
  virtual void takeDamage(float amount) = 0;

 protected:
  ~Damageable() = default;
};

}  // namespace engine
