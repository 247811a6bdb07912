#pragma once
// The running level as the score of whoever plays it sees it: its target, the coin animation
// and what a win hides and quiets. The gameplay manager publishes itself here when its scene
// starts, so the player's score reaches up to it without knowing it.
#include <optional>

namespace engine {

class LevelGoal {
 public:
  // The level of the running scene, or null when there is none.
  static LevelGoal* current() { return current_; }

  // The score that wins the level; nullopt while no level is set up.
  virtual std::optional<int> targetScore() const = 0;
  // Points were added: the coin animation runs.
  virtual void scoreAdded() = 0;
  // The target was reached: the level's own controls go and the music falls silent.
  virtual void hideLevelControls() = 0;
  virtual void silenceMusic() = 0;

 protected:
  ~LevelGoal() = default;
  static void publish(LevelGoal* goal) { current_ = goal; }
  static void withdraw(LevelGoal* goal) {
    if (current_ == goal) current_ = nullptr;
  }

 private:
  static inline LevelGoal* current_ = nullptr;
};

}  // namespace engine
