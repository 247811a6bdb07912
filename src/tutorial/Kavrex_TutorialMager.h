#pragma once
// The guided first level: a fixed run of steps, each with the control it teaches, a popup, a line
// of text and a voice clip. When the player does what a step asks it is marked done; the step
// check pays 500 coins, fades, puts the robot back at the start and shows the next step. After
// the last one the completion popup's button ends the tutorial and opens the menu. The lessons
// of the form changes and the attacks reach it through engine::TutorialSteps.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kits/TutorialSteps.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"

class Kavrex_GameManger;
namespace engine {
class ThirdPersonController;
}

// One step of a script.
struct TutorialEssentials {
  std::string btnName;                         // a label only
  engine::Ref<engine::GameObject> button;      // the control the step teaches
  engine::Ref<engine::GameObject> buttonAnim;  // when set, shown instead of pulsing `button`
  std::string tuttext;
  engine::Ref<engine::GameObject> TatorialPopup;
  std::shared_ptr<engine::AudioClip> audioClips;
  bool done = false;
};

// A script: its steps in order.
struct Tutorials {
  std::string tutorialsName;
  std::vector<TutorialEssentials> tutorialEssentials;
};

class Kavrex_TutorialMager : public engine::Behaviour, public engine::TutorialSteps {
 public:
  static constexpr int kStepCoins = 500;
  static constexpr int kShownTarget = 4000;
  static constexpr int kTouchNeeded = 100;
  static constexpr int kForwardFrames = 50;
  static constexpr float kForwardInput = 0.9f;
  static constexpr int kLastActionStep = 8;
  static constexpr float kPulseScale = 0.8f;
  static constexpr float kPulseSeconds = 0.15f;
  // Step indices whose action is tested here or hooked by the scene.
  static constexpr int kLookStep = 0, kWalkStep = 1, kDummyStep = 2, kFlyStep = 6;

  // The live tutorial; null outside it.
  static Kavrex_TutorialMager* instance;

  std::vector<Tutorials> tutorials;
  int tutorialid = 0;
  int tutNum = 0;
  int trackMove = 0;
  engine::Ref<engine::GameObject> fade;
  engine::Ref<engine::Transform> spawn;
  engine::Ref<engine::ThirdPersonController> basicBehaviour;
  engine::Ref<engine::Behaviour> flyBehaviour;  // not used here
  engine::Ref<Kavrex_GameManger> gameManger;
  engine::Ref<engine::Text> tutorialText;
  engine::Ref<engine::AudioSource> tutorialAudioSource;
  engine::Ref<engine::GameObject> Partical;
  std::vector<engine::Ref<engine::GameObject>> Tranformationbtns;
  engine::Ref<engine::GameObject> enemy, enemy1, enemy2, enemy3;
  engine::Ref<engine::GameObject> ConPopUp;

  void awake() override;
  void update() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  // engine::TutorialSteps: step k of the script in use.
  bool stepDone(int k) const override;
  void markStepDone(int k) override;
  void CheckTut() override;

  engine::Co waitChecktut();
  void addCoin(int coin);
  void spawnemeny();
  void spawnemeny1();
  void spawnemeny2();
  void spawnemeny3();
  void tutComplete();

  // The flight switch of the movement controller: flying marks step 6.
  void flightSwitched(bool on);

  // Step checks under way.
  int checksRunning() const { return checksRunning_; }

 private:
  const std::vector<TutorialEssentials>* steps() const;
  std::vector<TutorialEssentials>* steps();
  const TutorialEssentials* step(int k) const;
  TutorialEssentials* step(int k);
  void placeAtSpawn();
  void pulse(engine::GameObject& g);

  int checksRunning_ = 0;
  // The step that was already done when it became current, or -1: nothing else would check it.
  int arrivedDone_ = -1;
};
