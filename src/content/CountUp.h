#pragma once
// A number that counts up to another text's number each time it is shown (the level's score
// paid into coins on the complete panel). It runs on real time, as the game is stopped behind
// the panel, and lands on the exact value.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace content {

class CountUp : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> source;  // holds the value to reach
  engine::Ref<engine::Text> shown;   // counts
  std::string prefix = "+";
  float seconds = 1.5f;

  // The value reached after `elapsed` of `seconds` (eased out, exact at the end).
  static long long valueAt(long long target, float elapsed, float seconds);

  void onEnable() override;
  void update() override;

 private:
  float elapsed_ = 0;
};

}  // namespace content
