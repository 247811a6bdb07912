#include "combat/Kavrex_Attacks.h"

#include "kits/PlayerForm.h"
#include "kits/TutorialSteps.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"

using engine::GameObject;
using engine::PlayerForm;

namespace {

void show(const engine::Ref<GameObject>& obj, bool on) {
  if (GameObject* g = obj.get()) g->setActive(on);
}

void setFormBool(const char* name, bool value) {
  PlayerForm* f = PlayerForm::current();
  if (engine::Animator* a = f ? f->formAnimator() : nullptr) a->setBool(name, value);
}

void showControls(bool on) {
  PlayerForm* f = PlayerForm::current();
  if (GameObject* c = f ? f->footControls() : nullptr) c->setActive(on);
}

// On the ground an attack takes the control panel away while it plays; in the air the panel
// stays, so the player can still steer the flight.
void hideControlsUnlessFlying() {
  PlayerForm* f = PlayerForm::current();
  if (f && !f->flying()) showControls(false);
}

// Ticks the step once; outside the tutorial nothing is touched.
void tickStep(int k) {
  engine::TutorialSteps* t = engine::TutorialSteps::current();
  if (!t) return;
  if (!t->stepDone(k)) t->markStepDone(k);
  t->CheckTut();
}

}  // namespace

void Kavrex_Attacks::update() {
  // A stopped game (pause, objective, level end) takes no attacks, jumps or flights.
  if (engine().timeScale() <= 0) return;
  const engine::Input& in = engine().input();
  if (in.getButtonDown("Fly"))
    if (engine::ThirdPersonController* c = fly.get()) c->toggleFly();
  // Held, not pressed: a held key repeats its action every frame.
  if (in.getKey(engine::key::Space))
    if (engine::ThirdPersonController* c = moveBehaviour.get()) c->jump();
  if (in.getKey(engine::key::H)) BodyAttack();
  if (in.getKey(engine::key::G)) SpiralAim();
}

bool Kavrex_Attacks::callMethod(std::string_view name) {
  using A = Kavrex_Attacks;
  return dispatch(this, name,
                  {{"BodyAttackCharge", &A::BodyAttackCharge},
                   {"BodyAttackConfig", &A::BodyAttackConfig},
                   {"Spiral", &A::Spiral},
                   {"BodyAttack", &A::BodyAttack},
                   {"SpiralAim", &A::SpiralAim},
                   {"Jump", &A::Jump}});
}

void Kavrex_Attacks::BodyAttack() {
  setFormBool("BodyAttack", true);
}

void Kavrex_Attacks::BodyAttackCharge() {
  show(charge, true);
  hideControlsUnlessFlying();
}

void Kavrex_Attacks::BodyAttackConfig() {
  setFormBool("BodyAttack", false);
  show(charge, false);
  show(explosion, true);
  startCoroutine(attackEffect());
}

engine::Co Kavrex_Attacks::attackEffect() {
  show(BodyAttackColider, true);
  co_await engine::WaitSeconds{kBodyVolumeTime};
  show(BodyAttackColider, false);
  showControls(true);
  tickStep(kBodyStep);
}

void Kavrex_Attacks::SpiralAim() {
  hideControlsUnlessFlying();
  setFormBool("Spiral", true);
}

void Kavrex_Attacks::Spiral() {
  startCoroutine(SpiralAttack());
}

engine::Co Kavrex_Attacks::SpiralAttack() {
  show(spiral, true);
  setFormBool("Spiral", false);
  co_await engine::WaitSeconds{kSpiralLeadIn};
  show(spiral, false);
  show(BodyAttackColider2, true);
  co_await engine::WaitSeconds{kSpiralVolumeTime};
  show(BodyAttackColider2, false);
  showControls(true);
  tickStep(kSpiralStep);
}

void Kavrex_Attacks::Jump() {
  startCoroutine(JumpAttack());
}

engine::Co Kavrex_Attacks::JumpAttack() {
  co_await engine::WaitSeconds{kSlamLeadIn};
  show(BodyAttackColider2, true);
  co_await engine::WaitSeconds{kSlamVolumeTime};
  show(BodyAttackColider2, false);
  // Other forms have panels of their own, which the slam never took away.
  PlayerForm* f = PlayerForm::current();
  if (f && f->robotForm()) showControls(true);
  tickStep(kSlamStep);
}
