/*
 * Drives the attack component through simulated frames and checks when its hit volumes, effects,
 * animator flags, control panel and tutorial steps change. A fake player form supplies the
 * animator, the panel and the flying and robot states, while the fixture wires hidden objects into
 * the component. Attacks start either from input, which sets animator flags, or from the methods
 * that animation key frames call, which the tests invoke by name or directly. Time moves only when
 * a test runs frames, so each check depends on the frames run before it.
 */
#include "combat/Kavrex_Attacks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../player/FakeTutorial.h"
#include "kits/PlayerForm.h"
#include "kits/ThirdPersonController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"

using namespace engine;

namespace {

// The player as the attacks read it.
struct FakeForm : PlayerForm {
  Animator* animator = nullptr;
  GameObject* controls = nullptr;
  bool inAir = false;
  bool robot = true;

  // Publishing in the constructor and withdrawing in the destructor ties the registration to the
  // fixture's lifetime, so no later test finds a dead form.
  FakeForm() { publish(this); }
  ~FakeForm() { withdraw(this); }
  Animator* formAnimator() const override { return animator; }
  bool flying() const override { return inAir; }
  bool robotForm() const override { return robot; }
  GameObject* footControls() const override { return controls; }
};

struct AttacksTest : ::testing::Test {
  Engine eng;
  // Declared after the engine, so it is destroyed, and withdrawn, while the engine still exists.
  FakeForm form;
  GameObject& model = eng.createObject("Robot");
  Animator& anim = model.addComponent<Animator>();
  GameObject& controls = eng.createObject("FootControls");
  GameObject& self = eng.createObject("Attacks");
  Kavrex_Attacks& attacks = self.addComponent<Kavrex_Attacks>();
  GameObject *charge, *explosion, *body, *spiral, *shared;

  void SetUp() override {
    auto c = AnimatorController::create("Robot");
    c->addBool("BodyAttack").addBool("Spiral").addState("Idle", 1, true);
    anim.setController(c);
    form.animator = &anim;
    form.controls = &controls;
    charge = &hidden("Charge");
    explosion = &hidden("Explosion");
    body = &hidden("BodyVolume");
    spiral = &hidden("Spiral");
    shared = &hidden("SpiralAndSlamVolume");
    attacks.charge = charge;
    attacks.explosion = explosion;
    attacks.BodyAttackColider = body;
    attacks.spiral = spiral;
    // The spiral and the slam share this one volume, so a test that times them must let one close
    // it before starting the other.
    attacks.BodyAttackColider2 = shared;
    // One frame passes with everything wired before a test body starts an attack.
    eng.frame(kFrame);
  }
  GameObject& hidden(const char* name) {
    GameObject& g = eng.createObject(name);
    g.setActive(false);
    return g;
  }
  // Rounds to the nearest whole frame: 0.05 s is 3 frames. Without the added half, a product
  // landing just under a whole number would lose a frame.
  void run(float s) {
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) eng.frame(kFrame);
  }
  // The body attack as its animation plays it: the charge key frame, then the release.
  void bodyAttack() {
    attacks.callMethod("BodyAttackCharge");
    attacks.callMethod("BodyAttackConfig");
  }
  static constexpr float kFrame = 1.f / 60;
};

struct Timing {
  const char* what;
  void (*start)(AttacksTest&);
  // A pointer to member lets this static table name a fixture field before any fixture exists; the
  // test binds it to its own instance.
  GameObject* AttacksTest::*volume;
  float opens, closes;  // seconds after the start
  int step;
};

// The body volume opens at once on release, so its row has no closed period to check first. The
// slam opens at 0.35 s and closes at 0.85 s.
const Timing kTimings[] = {
    {"body", [](AttacksTest& t) { t.bodyAttack(); }, &AttacksTest::body, 0, 1, 3},
    {"spiral", [](AttacksTest& t) { t.attacks.callMethod("Spiral"); }, &AttacksTest::shared, 1.5f,
     2, 4},
    {"slam", [](AttacksTest& t) { t.attacks.Jump(); }, &AttacksTest::shared, 0.35f, 0.85f, 5},
};

TEST_F(AttacksTest, EachAttackOpensItsHitVolumeForItsTimeAndTicksItsStepOnce) {
  FakeTutorial tut;
  float now = 0;
  // Takes a time since the attack's start and runs only the difference. For the slam the stops are
  // 0.3, 0.4, 0.8 and 0.9 s, which means runs of 18, 6, 24 and 6 frames. The clock has to go back
  // to zero at each new start.
  auto until = [&](float at) {
    run(at - now);
    now = at;
  };
  for (const Timing& c : kTimings) {
    SCOPED_TRACE(c.what);
    GameObject* volume = this->*c.volume;
    // The second round repeats the attack with its step already done, to show that the mark count
    // stays at one.
    for (int round = 0; round < 2; ++round) {
      now = 0;
      // Hidden by hand because the slam does not hide the panel itself; the checks below can then
      // expect the same for every row: hidden during the attack, shown after it.
      controls.setActive(false);
      c.start(*this);
      if (c.opens > 0) {
        until(c.opens - 0.05f);
        EXPECT_FALSE(volume->activeSelf());
      }
      until(c.opens + 0.05f);
      EXPECT_TRUE(volume->activeSelf());
      until(c.closes - 0.05f);
      EXPECT_TRUE(volume->activeSelf());
      EXPECT_FALSE(controls.activeSelf());
      // Only the first round can show that the step waits for the volume to close, since later it
      // is already done.
      if (round == 0) {
        EXPECT_FALSE(tut.done[c.step]);
      }
      until(c.closes + 0.05f);
      EXPECT_FALSE(volume->activeSelf());
      EXPECT_TRUE(controls.activeSelf());
      EXPECT_TRUE(tut.done[c.step]);
      EXPECT_EQ(tut.marks[c.step], 1) << "round " << round;
    }
  }
  EXPECT_EQ(tut.totalMarks(), 3);
}

TEST_F(AttacksTest, AStaleTutorialIsNotTouched) {
  FakeTutorial ended;
  { FakeTutorial later; }  // a newer one came and went: none runs now
  ASSERT_EQ(TutorialSteps::current(), nullptr);
  for (const Timing& c : kTimings) c.start(*this);
  // Longer than the slowest attack, which closes at 2 s, so every delayed action has had its turn
  // to reach a tutorial.
  run(3);
  EXPECT_EQ(ended.totalMarks(), 0);
  EXPECT_EQ(ended.checks, 0);
  EXPECT_FALSE(body->activeSelf());
  EXPECT_FALSE(shared->activeSelf());
}

TEST_F(AttacksTest, TheBodyAttackSwitchesAnimationAndEffects) {
  // This call only raises the animator flag. The effects and the volume follow from the two
  // key-frame methods, and the release also lowers the flag again.
  attacks.BodyAttack();
  EXPECT_TRUE(anim.getBool("BodyAttack"));
  attacks.callMethod("BodyAttackCharge");
  EXPECT_TRUE(charge->activeSelf());
  EXPECT_FALSE(explosion->activeSelf());
  attacks.callMethod("BodyAttackConfig");
  EXPECT_FALSE(anim.getBool("BodyAttack"));
  EXPECT_FALSE(charge->activeSelf());
  EXPECT_TRUE(explosion->activeSelf());
  EXPECT_TRUE(body->activeSelf());
}

TEST_F(AttacksTest, TheControlPanelGoesOnlyOnTheGroundAndSlamsBringItBackOnlyForTheRobot) {
  struct Case {
    const char* what;
    std::function<void(AttacksTest&)> start;
    bool flying, robot;
    bool hiddenWhilePlaying;
    bool hiddenBefore;  // by something else, before the attack
    bool shownAtEnd;
  };
  const Case cases[] = {
      {"body on the ground", [](AttacksTest& t) { t.bodyAttack(); }, false, true, true, false,
       true},
      {"body in the air", [](AttacksTest& t) { t.bodyAttack(); }, true, true, false, false, true},
      {"spiral on the ground", [](AttacksTest& t) { t.attacks.SpiralAim(), t.attacks.Spiral(); },
       false, true, true, false, true},
      {"spiral in the air", [](AttacksTest& t) { t.attacks.SpiralAim(), t.attacks.Spiral(); }, true,
       true, false, false, true},
      {"slam as the robot", [](AttacksTest& t) { t.attacks.Jump(); }, false, true, false, true,
       true},
      {"slam as the dinosaur", [](AttacksTest& t) { t.attacks.Jump(); }, false, false, false, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.inAir = c.flying;
    form.robot = c.robot;
    controls.setActive(true);
    c.start(*this);
    EXPECT_EQ(controls.activeSelf(), !c.hiddenWhilePlaying);
    run(0.5f);
    EXPECT_EQ(controls.activeSelf(), !c.hiddenWhilePlaying);
    // Applied half a second into the attack, not before its start. The slam ends at 0.85 s, so the
    // last check tells whether its ending brings the panel back: it does for the robot and not for
    // the dinosaur.
    if (c.hiddenBefore) controls.setActive(false);
    // Brings the total to 2.5 s, past the end of the spiral at 2 s, so no attack carries over into
    // the next case.
    run(2);
    EXPECT_EQ(controls.activeSelf(), c.shownAtEnd);
  }
}

TEST_F(AttacksTest, HeldKeysRepeatEveryFrameButOnlyTheAnimationStartsTheSpiral) {
  eng.input().setKey(key::G, true);
  for (int i = 0; i < 3; ++i) {
    // Clearing the flag before each frame proves that the held key sets it again, rather than the
    // flag just staying up from the first press.
    anim.setBool("Spiral", false);
    eng.frame(kFrame);
    EXPECT_TRUE(anim.getBool("Spiral")) << i;
  }
  eng.input().setKey(key::G, false);
  run(3);
  EXPECT_FALSE(spiral->activeSelf());
  EXPECT_FALSE(shared->activeSelf());

  eng.input().setKey(key::H, true);
  for (int i = 0; i < 2; ++i) {
    anim.setBool("BodyAttack", false);
    eng.frame(kFrame);
    EXPECT_TRUE(anim.getBool("BodyAttack")) << i;
  }
  // A release would open this volume for a full second, so it would still be open two frames later
  // if the key had started the attack itself.
  EXPECT_FALSE(body->activeSelf());
}

TEST_F(AttacksTest, TheFlyButtonTogglesFlightOncePerPress) {
  GameObject& mover = eng.createObject("Mover");
  auto& tpc = mover.addComponent<ThirdPersonController>();
  tpc.setEnabled(false);  // only its flight switch is looked at
  attacks.fly = &tpc;
  struct Case {
    bool held;
    bool flying;
  };
  // Down, held, up, down again.
  for (Case c : {Case{true, true}, Case{true, true}, Case{false, true}, Case{true, false}}) {
    eng.input().setButton("Fly", c.held);
    eng.frame(kFrame);
    EXPECT_EQ(tpc.isFlying(), c.flying);
  }
}

TEST_F(AttacksTest, AStoppedGameTakesNoAttackJumpOrFlight) {
  GameObject& mover = eng.createObject("Mover");
  auto& tpc = mover.addComponent<ThirdPersonController>();
  tpc.setEnabled(false);
  attacks.fly = &tpc;
  eng.setTimeScale(0);
  eng.input().setButton("Fly", true);
  eng.input().setKey(key::H, true);
  eng.input().setKey(key::G, true);
  // The frame still runs at time scale zero with all three inputs held, so the component itself
  // has to ignore them.
  eng.frame(kFrame);
  EXPECT_FALSE(tpc.isFlying());
  EXPECT_FALSE(anim.getBool("BodyAttack"));
  EXPECT_FALSE(anim.getBool("Spiral"));
}

}  // namespace
