/*
 * Declares a behaviour that caches a stored total and the result of its latest change, reachable
 * through a static pointer.
 */
#pragma once
// The settings screens' stored score total.
#include <cstdint>

#include "platform/core/Behaviour.h"

class Toolkit_Score : public engine::Behaviour {
 public:
  static Toolkit_Score* Instance;
  int toolKit_Total_Score = 0;
  int currentScore = 0;

  void awake() override;
  void start() override;
  void onDestroy() override;
  void Toolkit_Score_Add_Score(int Score);
  void Toolkit_Score_Sub_Score(int Score);
};
