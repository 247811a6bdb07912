#pragma once
// The tutorial of a first start: its manager on the gameplay manager's "Tutorial" object, the
// training yard it is played in, the dummy and the targets, the step popups, the fade and the
// completion popup. The step script is one table in the source beside this header.
#include "content/SceneBuilder.h"
#include "content/gameplay/GameplayBuild.h"
#include "platform/core/GameObject.h"

class Kavrex_GameManger;
class Toolkit_GameplayManager;

namespace content::gameplay {

// One step of the script as it is written: what it teaches and what it says.
struct TutorialLine {
  const char* name;
  const char* control;  // path of the control under the canvas; empty: none
  bool hint;            // a gesture hint is shown instead of pulsing the control
  const char* title;
  const char* text;
  const char* keys;  // the same on a keyboard
};
inline constexpr int kTutorialSteps = 10;
extern const TutorialLine kTutorialScript[kTutorialSteps];

// Builds the hidden "Tutorial" object and the yard under `yard` (the tutorial's environment),
// and points the gameplay manager at it.
engine::GameObject& buildTutorial(SceneBuilder& b, Toolkit_GameplayManager& gm,
                                  Kavrex_GameManger& player, const Ui& ui,
                                  engine::GameObject& yard);

}  // namespace content::gameplay
