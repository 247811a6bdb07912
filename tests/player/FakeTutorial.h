#pragma once
// A tutorial stand-in that publishes itself and counts what the lessons and attacks ask of it.
#include <array>

#include "kits/TutorialSteps.h"

struct FakeTutorial : engine::TutorialSteps {
  static constexpr int kSteps = 10;
  std::array<bool, kSteps> done{};
  std::array<int, kSteps> marks{};
  int checks = 0;

  FakeTutorial() { publish(this); }
  ~FakeTutorial() { withdraw(this); }
  FakeTutorial(const FakeTutorial&) = delete;
  FakeTutorial& operator=(const FakeTutorial&) = delete;

  bool stepDone(int k) const override { return k < 0 || k >= kSteps || done[k]; }
  void markStepDone(int k) override {
    if (k < 0 || k >= kSteps) return;
    done[k] = true;
    ++marks[k];
  }
  void CheckTut() override { ++checks; }
  int totalMarks() const {
    int n = 0;
    for (int m : marks) n += m;
    return n;
  }
};
