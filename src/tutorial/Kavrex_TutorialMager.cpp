/*
 * Drives a scripted lesson through done flags and step checks. update(), flightSwitched() and
 * markStepDone() set a step's flag, and CheckTut() starts waitChecktut(), which pays for the
 * current step if it is done, moves tutNum on and, after two timed waits, presents whichever step
 * is current. A check on an unfinished step only presents it again, and that is how awake() shows
 * the first one. Steps may be finished out of turn, so checksRunning_ and arrivedDone_ let
 * update() start a check that would otherwise be missed.
 */
#include "tutorial/Kavrex_TutorialMager.h"

#include <string>
#include <utility>

#include "combat/Kavrex_SimplePool.h"
#include "gameplay/SceneNames.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "kits/ThirdPersonController.h"
#include "platform/anim/Tweens.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "world/Demo.h"

Kavrex_TutorialMager* Kavrex_TutorialMager::instance = nullptr;

namespace {

void show(const engine::Ref<engine::GameObject>& g, bool on) {
  if (engine::GameObject* o = g.get()) o->setActive(on);
}

// A score of 1500 reads "1500/4000"; the second number is display only and caps nothing.
std::string scoreText(int score) {
  return std::to_string(score) + "/" + std::to_string(Kavrex_TutorialMager::kShownTarget);
}

}  // namespace

const std::vector<TutorialEssentials>* Kavrex_TutorialMager::steps() const {
  // An id outside the list gives no script: step() then yields null for each index, stepDone()
  // reads true and markStepDone() does nothing.
  if (tutorialid < 0 || tutorialid >= static_cast<int>(tutorials.size())) return nullptr;
  return &tutorials[static_cast<size_t>(tutorialid)].tutorialEssentials;
}

std::vector<TutorialEssentials>* Kavrex_TutorialMager::steps() {
  // The const overload does the lookup; casting const away is valid because this overload runs on
  // a non-const object.
  return const_cast<std::vector<TutorialEssentials>*>(std::as_const(*this).steps());
}

const TutorialEssentials* Kavrex_TutorialMager::step(int k) const {
  const std::vector<TutorialEssentials>* s = steps();
  if (!s || k < 0 || k >= static_cast<int>(s->size())) return nullptr;
  return &(*s)[static_cast<size_t>(k)];
}

TutorialEssentials* Kavrex_TutorialMager::step(int k) {
  return const_cast<TutorialEssentials*>(std::as_const(*this).step(k));
}

bool Kavrex_TutorialMager::stepDone(int k) const {
  const TutorialEssentials* s = step(k);
  return !s || s->done;
}

void Kavrex_TutorialMager::markStepDone(int k) {
  if (TutorialEssentials* s = step(k)) s->done = true;
}

bool Kavrex_TutorialMager::callMethod(std::string_view name) {
  using M = Kavrex_TutorialMager;
  return dispatch(this, name,
                  {{"CheckTut", &M::CheckTut},
                   {"spawnemeny", &M::spawnemeny},
                   {"spawnemeny1", &M::spawnemeny1},
                   {"spawnemeny2", &M::spawnemeny2},
                   {"spawnemeny3", &M::spawnemeny3},
                   {"tutComplete", &M::tutComplete}});
}

void Kavrex_TutorialMager::awake() {
  instance = this;
  publish(this);
  ProgressStore& store = ProgressStore::current();
  // The look step passes when this counter reaches kTouchNeeded, so a count kept from an earlier
  // run could pass it at once.
  store.setInt(progresskeys::kTouch, 0);
  store.setInt(progresskeys::kFirstTime, 1);
  // No level start sets the form here: the tutorial is played by the robot on foot.
  if (Kavrex_GameManger* gm = gameManger.get()) gm->CheckControler(1);
  placeAtSpawn();
  if (std::vector<TutorialEssentials>* s = steps())
    for (TutorialEssentials& e : *s) show(e.button, false);
  for (const engine::Ref<engine::GameObject>& b : Tranformationbtns) {
    show(b, false);
    if (b)
      if (auto* button = b->getComponent<engine::Button>()) button->interactable = false;
  }
  if (Kavrex_GameManger* gm = gameManger.get())
    if (engine::Text* t = gm->gameEssentials.ScoreTxt.get())
      t->text = scoreText(gm->gameEssentials.currentScore);
  CheckTut();
}

void Kavrex_TutorialMager::onDestroy() {
  if (instance == this) instance = nullptr;
  withdraw(this);
}

void Kavrex_TutorialMager::placeAtSpawn() {
  Kavrex_GameManger* gm = gameManger.get();
  engine::Transform* robot = gm ? gm->playerComponent.player.get() : nullptr;
  engine::Transform* at = spawn.get();
  if (!robot || !at) return;
  robot->setPosition(at->position());
  robot->setRotation(at->rotation());
}

void Kavrex_TutorialMager::update() {
  TutorialEssentials* look = step(kLookStep);
  if (look && !look->done &&
      ProgressStore::current().getInt(progresskeys::kTouch) >= kTouchNeeded) {
    look->done = true;
    CheckTut();
  }
  TutorialEssentials* walk = step(kWalkStep);
  if (walk && !walk->done) {
    const engine::ThirdPersonController* mover = basicBehaviour.get();
    const float forward =
        mover && !mover->verticalAxis.empty() ? engine().input().getAxis(mover->verticalAxis) : 0.f;
    // The count rises only on frames with the axis at 0.9 or more and is not reset here when the
    // input drops, so the 50 frames need not be consecutive.
    if (forward >= kForwardInput && ++trackMove >= kForwardFrames) {
      walk->done = true;
      CheckTut();
    }
  }
  TutorialEssentials* dummy = step(kDummyStep);
  const Demo* demo = enemy ? enemy->getComponent<Demo>() : nullptr;
  if (dummy && !dummy->done && demo && demo->Death) {
    dummy->done = true;
    CheckTut();
  }
  // A step done before its turn would wait for a check that nothing calls again.
  if (checksRunning_ == 0 && arrivedDone_ == tutNum && stepDone(tutNum) &&
      tutNum <= kLastActionStep)
    CheckTut();
}

void Kavrex_TutorialMager::CheckTut() {
  engine::log::info("check");
  startCoroutine(waitChecktut());
}

void Kavrex_TutorialMager::pulse(engine::GameObject& g) {
  auto& tweens = engine().service<engine::Tweens>();
  // The pulse loops without end and a step can be presented more than once, so a control already
  // tweening is left alone instead of getting a second tween.
  if (tweens.isTweening(g.transform())) return;
  tweens.scaleTo(g.transform(), kPulseScale, kPulseSeconds)
      .setEase(engine::Ease::Linear)
      .setLoops(-1, engine::LoopType::Yoyo);
}

engine::Co Kavrex_TutorialMager::waitChecktut() {
  // A count, not a flag: CheckTut() can be called while an earlier check is still in its waits,
  // and both then run on.
  ++checksRunning_;
  // Leaves the count right however the run ends (the object going away ends it early).
  struct Running {
    int& n;
    ~Running() { --n; }
  } running{checksRunning_};

  if (TutorialEssentials* current = step(tutNum); current && current->done) {
    addCoin(kStepCoins);
    // The step passed leaves with its popup.
    show(current->TatorialPopup, false);
    ++tutNum;
    TutorialEssentials* next = step(tutNum);
    if (next) show(next->TatorialPopup, false);
    // If the player already walked forward during step 0, step 1 is done when tutNum becomes 1.
    // arrivedDone_ then becomes 1, and update() starts another check once this one has ended. With
    // an unfinished next step it is -1, and that step's own trigger calls the check.
    arrivedDone_ = next && next->done ? tutNum : -1;
  }
  if (std::vector<TutorialEssentials>* s = steps())
    for (TutorialEssentials& e : *s) {
      show(e.button, false);
      show(e.buttonAnim, false);
    }
  co_await engine::WaitSeconds{1};

  Kavrex_GameManger* gm = gameManger.get();
  engine::Transform* robot = gm ? gm->playerComponent.player.get() : nullptr;
  // The robot is off while it is moved to the spawn point and stays off until the fade has been
  // lifted.
  if (robot) robot->gameObject().setActive(false);
  show(fade, true);
  placeAtSpawn();
  if (engine::Text* t = tutorialText.get()) t->text.clear();
  co_await engine::WaitSeconds{2};

  show(fade, false);
  if (Toolkit_GameplayManager* gpm = Toolkit_GameplayManager::Instance)
    show(gpm->gameplayManager_GamePlayBtnPanel, true);
  // Passing step 8 makes tutNum 9, and from then on the completion popup shows, whether or not the
  // script has a step 9.
  if (tutNum > kLastActionStep && ConPopUp) {
    ConPopUp->setActive(true);
    if (engine::Transform* child = ConPopUp->transform().child(1)) pulse(child->gameObject());
  }
  engine::log::info("chcek");
  // The wait above gives other code time to destroy the manager or the robot, so both are looked
  // up again.
  gm = gameManger.get();
  robot = gm ? gm->playerComponent.player.get() : nullptr;
  if (gm) show(gm->playerComponent.parent, true);
  TutorialEssentials* current = step(tutNum);
  if (current) show(current->TatorialPopup, true);
  if (robot) robot->gameObject().setActive(true);
  if (current) show(current->button, true);
  // The control of step 0 stays on screen beside that of each later step.
  if (tutNum > 0) {
    if (TutorialEssentials* first = step(0)) show(first->button, true);
    if (current) show(current->TatorialPopup, true);
  }
  if (!current) co_return;
  if (engine::Text* t = tutorialText.get()) t->text = current->tuttext;
  if (engine::AudioSource* voice = tutorialAudioSource.get(); voice && current->audioClips) {
    voice->clip = current->audioClips;
    voice->play();
  }
  if (current->buttonAnim)
    show(current->buttonAnim, true);
  else if (current->button)
    pulse(*current->button);
  // Steps 2 to 5 each bring in their own enemy object as the step is presented; step 6 switches
  // Partical off.
  switch (tutNum) {
    case 2:
      spawnemeny();
      break;
    case 3:
      spawnemeny1();
      break;
    case 4:
      spawnemeny2();
      break;
    case 5:
      spawnemeny3();
      break;
    case 6:
      show(Partical, false);
      break;
    default:
      break;
  }
}

void Kavrex_TutorialMager::addCoin(int coin) {
  Kavrex_GameManger* gm = gameManger.get();
  if (!gm) return;
  GameEssentials& ge = gm->gameEssentials;
  ge.currentScore += coin;
  if (engine::Text* t = ge.ScoreTxt.get()) t->text = scoreText(ge.currentScore);
  if (Toolkit_GameplayManager* gpm = Toolkit_GameplayManager::Instance) gpm->AddScoreAim();
  if (engine::GameObject* part = ge.coinPart.get()) {
    engine::GameObject* copy =
        Kavrex_SimplePool::Spawn(part, part->transform().position(), part->transform().rotation());
    if (copy) {
      copy->setActive(true);
      gm->waitForDEsp(copy);
    }
  }
}

void Kavrex_TutorialMager::spawnemeny() {
  show(enemy, true);
}
void Kavrex_TutorialMager::spawnemeny1() {
  show(enemy1, true);
}
void Kavrex_TutorialMager::spawnemeny2() {
  show(enemy2, true);
}
void Kavrex_TutorialMager::spawnemeny3() {
  show(enemy3, true);
}

// Switching flight off does nothing. Flying before step 6 is current still marks it, and the check
// started then moves on only if the current step is done too.
void Kavrex_TutorialMager::flightSwitched(bool on) {
  if (!on || instance != this) return;
  if (TutorialEssentials* s = step(kFlyStep); s && !s->done) {
    s->done = true;
    CheckTut();
  }
}

void Kavrex_TutorialMager::tutComplete() {
  engine::log::info("done");
  const int score = gameManger ? gameManger->gameEssentials.currentScore : 0;
  ProgressStore& store = ProgressStore::current();
  {
    // Both or neither: a crash between them must not leave the coins without the tutorial done.
    ProgressStore::Batch batch(store);
    // The stored total is replaced by the score, not added to; with no game manager it becomes 0.
    store.setInt(progresskeys::kTotalCoins, score);
    store.setInt(progresskeys::kTutorialDone, 1);
  }
  engine().loadScene(scenes::kMainMenu);
}
