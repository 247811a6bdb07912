#pragma once
// The player's form as close-range attacks see it: the animator of the model on foot, whether it
// flies, whether it is the robot, and the on-screen panel an attack hides. The player publishes
// itself here, so the attacks need not know the player.
namespace engine {

class Animator;
class GameObject;

class PlayerForm {
 public:
  // The player of the running scene, or null when there is none.
  static PlayerForm* current() { return current_; }

  virtual Animator* formAnimator() const = 0;
  virtual bool flying() const = 0;
  virtual bool robotForm() const = 0;
  virtual GameObject* footControls() const = 0;

 protected:
  ~PlayerForm() = default;
  static void publish(PlayerForm* p) { current_ = p; }
  static void withdraw(PlayerForm* p) {
    if (current_ == p) current_ = nullptr;
  }

 private:
  static inline PlayerForm* current_ = nullptr;
};

}  // namespace engine
