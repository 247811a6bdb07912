#pragma once
// The steps of the running tutorial as the lessons in other parts of the game tick them off. The
// tutorial publishes itself here while it runs, so those parts need not know it.
namespace engine {

class TutorialSteps {
 public:
  // The running tutorial, or null outside it.
  static TutorialSteps* current() { return current_; }

  // Step k of the current tutorial; out-of-range steps read as done and are never marked.
  virtual bool stepDone(int k) const = 0;
  virtual void markStepDone(int k) = 0;
  // Looks at the steps and moves the tutorial on when they are done.
  virtual void CheckTut() = 0;

 protected:
  ~TutorialSteps() = default;
  static void publish(TutorialSteps* t) { current_ = t; }
  static void withdraw(TutorialSteps* t) {
    if (current_ == t) current_ = nullptr;
  }

 private:
  static inline TutorialSteps* current_ = nullptr;
};

}  // namespace engine
