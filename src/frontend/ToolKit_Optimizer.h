#pragma once
// Start-up settings: the screen never sleeps while the game runs; after `waitTime` seconds the
// frame rate is fixed at 60 without vertical sync and the graphics quality is chosen from the
// machine's memory and stored.
#include "platform/core/Behaviour.h"

class ToolKit_Optimizer : public engine::Behaviour {
 public:
  float waitTime = 0.5f;

  // The quality level for a machine with `megabytes` of memory.
  static int qualityForMemory(int megabytes);

  void awake() override;
  engine::Co applySettings();
};
