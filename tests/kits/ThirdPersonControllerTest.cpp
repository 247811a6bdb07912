#include "kits/ThirdPersonController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using namespace engine;

namespace {

// Stands in for the game's player component: the flags the controller reads and writes.
class FakePlayer : public Behaviour {
 public:
  // The controller holds pointers to these members, so they work both ways: a test sets one before
  // a step, and reads back what the controller wrote after it.
  bool aim = false, fly = false, dino = false, weaponAim = false, isShoot = false;
};

// A robot on a 100 x 100 floor whose top is y = 0, seen by a camera the tests turn. One frame
// is one fixed step.
struct ControllerTest : ::testing::Test {
  // Members are initialised in declaration order, and the references below are created from this
  // engine, so it has to stay first.
  Engine eng;
  GameObject& floor = box("Floor", {0, -0.5f, 0}, {100, 1, 100});
  GameObject& cam = eng.createObject("Camera");
  GameObject& robot = eng.createObject("Robot");
  ThirdPersonController& ctl = robot.addComponent<ThirdPersonController>();
  FakePlayer& player = eng.createObject("Player").addComponent<FakePlayer>();
  // A fall counts in landings alone, while a jump that comes down counts in both.
  int landings = 0, jumpLandings = 0;
  std::vector<bool> flyChanges;
  float lastImpact = 0;

  void SetUp() override {
    // The robot carries its own capsule with a kinematic body, as in the game: the controller
    // must not trip over it.
    auto& capsule = robot.addComponent<CapsuleCollider>();
    // A centre at 0.9 with height 1.8 spans y = 0 to 1.8, so the robot's origin is at its feet and
    // at().y reads as foot height.
    capsule.setCenter({0, 0.9f, 0});
    capsule.setHeight(1.8f);
    capsule.setRadius(0.4f);
    robot.addComponent<Rigidbody>().setIsKinematic(true);
    ctl.cameraTransform = &cam.transform();
    // Filled by position: the owner first, then pointers to its flags. Five of them have the same
    // type, so a swapped pair would still compile and drive the wrong flag.
    ctl.flags = {&player,      &player.aim,       &player.fly,
                 &player.dino, &player.weaponAim, &player.isShoot};
    ctl.onLanded.addListener([this](float v) {
      ++landings;
      lastImpact = v;
    });
    ctl.onJumpLanded.addListener([this] { ++jumpLandings; });
    ctl.onFlyChanged.addListener([this](bool on) { flyChanges.push_back(on); });
  }

  GameObject& box(const std::string& name, Vec3 pos, Vec3 size) {
    GameObject& g = eng.createObject(name);
    g.transform().setPosition(pos);
    g.addComponent<BoxCollider>().setSize(size);
    return g;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) eng.frame(Time::kFixedDeltaTime);
  }
  // Rounds to the nearest step, because a float quotient just under a whole number, say 24.9999,
  // would lose a step if it were cut off.
  void seconds(float s) { steps(static_cast<int>(std::lround(s / Time::kFixedDeltaTime))); }
  // The axes keep their values across frames, so a test has to call stick(0, 0) to let go.
  void stick(float h, float v) {
    eng.input().setAxis("Horizontal", h);
    eng.input().setAxis("Vertical", v);
  }
  // The camera is tilted 15 degrees at any heading, so the walking tests also show that its pitch
  // does not leak into the direction or speed of movement.
  void cameraYaw(float deg) { cam.transform().setEulerAngles({15, deg, 0}); }
  Vec3 at() const { return robot.transform().position(); }
  Vec3 facing() const { return robot.transform().forward(); }
};

TEST_F(ControllerTest, WalksAndRunsRelativeToTheCameraHeading) {
  // The directions follow from the yaw: at 225 degrees the camera looks along (-0.71, 0, -0.71),
  // and pulling the stick back reverses that to (0.71, 0, 0.71).
  struct Case {
    const char* name;
    float yaw, h, v;
    Vec3 dir;
    float speed;
    ThirdPersonController::Motion motion;
  } cases[] = {
      {"forward, camera north", 0, 0, 1, {0, 0, 1}, 6, ThirdPersonController::Motion::Run},
      {"forward, camera east", 90, 0, 1, {1, 0, 0}, 6, ThirdPersonController::Motion::Run},
      {"right, camera east is south", 90, 1, 0, {0, 0, -1}, 6, ThirdPersonController::Motion::Run},
      {"back, camera south-west",
       225,
       0,
       -1,
       {std::sqrt(0.5f), 0, std::sqrt(0.5f)},
       6,
       ThirdPersonController::Motion::Run},
      {"a light push walks", 0, 0, 0.3f, {0, 0, 1}, 1, ThirdPersonController::Motion::Walk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    robot.transform().setPosition({0, 0, 0});
    robot.transform().setRotation({});
    cameraYaw(c.yaw);
    stick(c.h, c.v);
    seconds(0.5f);  // up to speed
    const Vec3 from = at();
    seconds(1);
    // Exactly one second of movement after the run-up, so the length of this vector is the speed
    // itself: 6 for a full push, 1 for a push of 0.3.
    const Vec3 moved = at() - from;
    EXPECT_NEAR(moved.length(), c.speed, 0.05f);
    EXPECT_TRUE(approx(moved.normalized(), c.dir, 1e-3f));
    EXPECT_NEAR(at().y, 0, 0.03f);  // on the floor, not sinking or floating
    EXPECT_TRUE(approx(facing(), c.dir, 1e-3f));
    EXPECT_EQ(ctl.motion(), c.motion);
    EXPECT_TRUE(ctl.isGrounded());
    stick(0, 0);
    seconds(0.5f);
    EXPECT_EQ(ctl.motion(), ThirdPersonController::Motion::Idle);
  }
  EXPECT_EQ(landings, 0);  // standing on the floor from the start is no landing
}

TEST_F(ControllerTest, AWallStopsItAndAGlancingWalkSlidesAlong) {
  // The wall is 40 wide so that the slide cannot run off its end: two seconds at speed 6 and 45
  // degrees cover about 8.5 in x, well short of 20.
  box("Wall", {0, 1.5f, 3.5f}, {40, 3, 1});  // its face at z = 3
  struct Case {
    const char* name;
    float h, v;
    float minX;  // how far along the wall it must have slid
  } cases[] = {
      {"straight on", 0, 1, -0.01f},
      {"at 45 degrees", 1, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    robot.transform().setPosition({0, 0, 0});
    stick(c.h, c.v);
    seconds(2);
    // The position is the robot's axis, so it has to stop one radius before the face. The upper
    // bound has no slack, which catches sinking into the wall; the lower one permits a gap of up
    // to 0.1.
    EXPECT_LE(at().z, 3 - ctl.radius);
    EXPECT_GE(at().z, 3 - ctl.radius - 0.1f);
    EXPECT_GE(at().x, c.minX);
    EXPECT_NEAR(at().y, 0, 0.03f);
    stick(0, 0);
    steps(1);
  }
}

TEST_F(ControllerTest, StepsUpKerbsUpToTheStepHeightOnly) {
  // The heights bracket the limit: 0.3 is still climbed and 0.45 is not, so the step height has to
  // lie between them.
  struct Case {
    float kerb;
    bool climbed;
  } cases[] = {{0.15f, true}, {0.3f, true}, {0.45f, false}, {0.8f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kerb);
    // Centred at half its height, the box rests on the floor: a 0.3 kerb spans y = 0 to 0.3. It is
    // 8 deep so that 1.5 s at speed 6, at most 9 units, ends on top of it.
    GameObject& kerb = box("Kerb", {0, c.kerb / 2, 6}, {40, c.kerb, 8});  // from z = 2 to 10
    robot.transform().setPosition({0, 0, 0});
    stick(0, 1);
    seconds(1.5f);
    if (c.climbed) {
      EXPECT_GT(at().z, 4);
      EXPECT_NEAR(at().y, c.kerb, 0.03f);
      EXPECT_TRUE(ctl.isGrounded());
    } else {
      EXPECT_LE(at().z, 2 - ctl.radius + 0.05f);
      EXPECT_NEAR(at().y, 0, 0.03f);
    }
    stick(0, 0);
    steps(1);
    // The next case puts its own kerb on the same spot, so this one has to go first.
    eng.destroy(kerb);
    steps(1);
  }
}

TEST_F(ControllerTest, FallingLandsOnceAndIsNoJump) {
  // The 0.25 kerb is lower than the 0.3 the robot can step up, and walking down it counts as plain
  // walking: the feet still end at y = 0, but no landing is raised.
  struct Case {
    const char* name;
    Vec3 start;
    float walk;  // forward stick
    int landings;
  } cases[] = {
      {"dropped from 3 m", {-20, 3, 0}, 0, 1},
      {"walks off a 1.5 m ledge", {0, 1.5f, 18}, 1, 1},
      {"walks down a kerb", {20, 0.25f, 18}, 1, 0},
  };
  box("Ledge", {0, 0.75f, 10}, {10, 1.5f, 20});  // from z = 0 to 20, top 1.5
  box("Kerb", {20, 0.125f, 10}, {10, 0.25f, 20});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters run on for the whole test, so they are cleared before the robot is moved to its
    // next start.
    landings = jumpLandings = 0;
    robot.transform().setPosition(c.start);
    steps(1);
    stick(0, c.walk);
    seconds(2);
    stick(0, 0);
    seconds(1);
    EXPECT_EQ(landings, c.landings);
    EXPECT_EQ(jumpLandings, 0);
    EXPECT_TRUE(ctl.isGrounded());
    EXPECT_NEAR(at().y, 0, 0.03f);
    if (c.landings) {
      // With gravity near 9.81, a free fall from 1.5 arrives at about 5.4 and one from 3 at about
      // 7.7, so 4 leaves a margin and still rules out a soft touch.
      EXPECT_GT(lastImpact, 4);
    }
  }
}

TEST_F(ControllerTest, AJumpRisesToItsHeightAndReportsOneLanding) {
  player.aim = true;
  steps(2);
  ctl.jump();
  float top = 0;
  // Starts true and is combined with aim on airborne frames, so it ends false only if aim was seen
  // off in the air. A robot that never left the ground would leave it true and fail the check.
  bool aimDuring = true;
  for (int i = 0; i < 150; ++i) {
    ctl.jump();  // held: no second jump in the air
    steps(1);
    top = std::max(top, at().y);
    if (!ctl.isGrounded()) aimDuring = aimDuring && player.aim;
    // The first frames are let through because the robot may still count as grounded just after
    // take-off. Leaving the loop on landing also stops the calls to jump(), which could otherwise
    // start a second one.
    if (ctl.isGrounded() && i > 5) break;
  }
  EXPECT_NEAR(top, ctl.jumpHeight, 0.1f);
  EXPECT_FALSE(aimDuring);  // the jump drops the aim stance
  EXPECT_EQ(jumpLandings, 1);
  EXPECT_EQ(landings, 1);
  EXPECT_TRUE(player.aim);  // and the robot lands in it
  steps(20);
  EXPECT_EQ(jumpLandings, 1);  // standing still: nothing more
}

// Without dino a landing turns aim on, which is why the repeat-run test below clears it by hand.
// With dino set, an aim that was off before the jump has to be off after it.
TEST_F(ControllerTest, TheDinosaurLandsWithTheStanceItHad) {
  player.dino = true;
  player.aim = false;
  steps(2);
  ctl.jump();
  seconds(2);
  EXPECT_EQ(jumpLandings, 1);
  EXPECT_FALSE(player.aim);
}

TEST_F(ControllerTest, AJumpUnderALowCeilingStopsAtIt) {
  box("Ceiling", {0, 2.5f, 0}, {10, 0.2f, 10});  // underside at 2.4
  steps(2);
  ctl.jump();
  float top = 0;
  for (int i = 0; i < 100; ++i) {
    steps(1);
    // Tracks the head, not the feet, since it is the head that meets the ceiling. The lower bound
    // of 2.2 proves that the jump really got up there and was not simply refused.
    top = std::max(top, at().y + ctl.height);
  }
  EXPECT_LE(top, 2.4f);
  EXPECT_GT(top, 2.2f);
  EXPECT_EQ(jumpLandings, 1);
}

TEST_F(ControllerTest, FlightTogglesHoversAndGoesUpAndDown) {
  player.aim = true;
  steps(2);
  // The flags and the event change inside the call, so they are checked before another frame runs.
  ctl.toggleFly();
  EXPECT_TRUE(player.fly);
  EXPECT_FALSE(player.aim);
  EXPECT_EQ(flyChanges, std::vector<bool>{true});

  eng.input().setKey('e', true);
  seconds(1);
  // The climb starts at y = 0 and lasts one second, so the height reached equals the vertical
  // speed.
  EXPECT_NEAR(at().y, ctl.flyVerticalSpeed, 0.15f);
  eng.input().setKey('e', false);
  const float hover = at().y;
  seconds(1);
  EXPECT_NEAR(at().y, hover, 0.11f);  // no gravity while flying
  EXPECT_EQ(ctl.motion(), ThirdPersonController::Motion::Fly);

  for (int i = 0; i < 25; ++i) {  // jump held goes up too
    ctl.jump();
    steps(1);
  }
  EXPECT_GT(at().y, hover + 2);

  // Reaching the floor does not end flight: the fly flag has to be still on after pressing down
  // against it.
  eng.input().setKey('q', true);
  seconds(4);  // down to the floor, and not through it
  EXPECT_NEAR(at().y, 0, 0.05f);
  EXPECT_TRUE(player.fly);
  eng.input().setKey('q', false);

  // Climbs again first, so that switching flight off leaves the robot in the air. The drop that
  // follows counts as one landing, but not as a jump's.
  eng.input().setKey('e', true);
  seconds(1);
  eng.input().setKey('e', false);
  steps(1);
  ctl.toggleFly();
  EXPECT_FALSE(player.fly);
  EXPECT_TRUE(player.aim);  // given back
  seconds(3);
  EXPECT_NEAR(at().y, 0, 0.03f);
  EXPECT_EQ(landings, 1);
  EXPECT_EQ(jumpLandings, 0);
  EXPECT_EQ(flyChanges, (std::vector<bool>{true, false}));
}

TEST_F(ControllerTest, FlightCanBeRefusedAndSwitchingOffOnTheGroundIsNoLanding) {
  ctl.canFly = false;
  ctl.toggleFly();
  EXPECT_FALSE(player.fly);
  EXPECT_TRUE(flyChanges.empty());
  ctl.canFly = true;
  steps(2);
  ctl.toggleFly();
  steps(10);
  ctl.toggleFly();
  steps(10);
  EXPECT_EQ(landings, 0);
  EXPECT_TRUE(ctl.isGrounded());
}

TEST_F(ControllerTest, TheAimPoseFacesWhereTheCameraLooks) {
  struct Case {
    const char* name;
    bool aim, fly, weaponAim, dino;
    bool faceCamera;
  } cases[] = {
      {"aiming on foot", true, false, false, false, true},
      {"not aiming", false, false, false, false, false},
      {"the dinosaur turns to where it goes", true, false, false, true, false},
      {"flying, the weapon's aim drives it", false, true, true, false, true},
      {"flying, the stance alone does not", true, true, false, false, false},
  };
  // With the camera facing east, a stick pushed left means north. Movement and view then differ by
  // 90 degrees, so the facing tells which of the two the robot follows.
  cameraYaw(90);  // looking east; the stick pushes north
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    robot.transform().setPosition({0, c.fly ? 3.f : 0.f, 0});
    robot.transform().setRotation({});
    // The controller does not clear isShoot, so a value left by the previous case would spoil the
    // comparison below.
    player.isShoot = player.fly = false;
    player.dino = c.dino;
    // Flight has to start before aim is set, because taking off clears aim; in the other order the
    // case with the stance on in flight would test nothing.
    if (c.fly) ctl.setFlying(true);
    player.aim = c.aim;
    player.weaponAim = c.weaponAim;
    stick(-1, 0);
    seconds(1);
    // The dinosaur is in the aim pose yet faces where it goes, so the pose and the facing are
    // checked apart.
    EXPECT_EQ(ctl.aimPose(), c.faceCamera || (c.dino && c.aim));
    EXPECT_TRUE(approx(facing(), c.faceCamera ? Vec3{1, 0, 0} : Vec3{0, 0, 1}, 1e-3f));
    EXPECT_GT(at().z, 1);  // it still goes where the stick says
    EXPECT_EQ(player.isShoot, ctl.aimPose());
    stick(0, 0);
    ctl.setFlying(false);
    steps(1);
  }
}

TEST_F(ControllerTest, AimingSlowsItAndSetsIsShootOnceThePoseIsOn) {
  player.aim = true;
  ctl.aimTransitionTime = 0.2f;
  // The flag waits for the transition time: with 0.2 s it is still off after nine frames and on by
  // twelve.
  steps(9);  // 0.16 s
  EXPECT_FALSE(player.isShoot);
  steps(3);
  EXPECT_TRUE(player.isShoot);
  player.aim = false;
  steps(20);
  EXPECT_TRUE(player.isShoot);  // never cleared here
  player.aim = true;
  stick(0, 1);
  seconds(1.5f);
  const float z = at().z;
  seconds(1);
  EXPECT_NEAR(at().z - z, ctl.aimSpeed, 0.05f);
}

TEST_F(ControllerTest, DrivesTheAnimatorParameters) {
  auto controller = AnimatorController::create("Robot");
  for (const char* b : {"Idle", "Walk", "Run", "Jump", "Fall", "Fly", "Aim"})
    controller->addBool(b);
  controller->addFloat("Speed");
  controller->addState("Stand", 1, true);
  Animator& anim = robot.addComponent<Animator>();
  anim.setController(controller);
  ctl.animator = &anim;
  // Checks that one motion flag is on and the other five are off, so a flag left over from the
  // previous motion fails too. Aim is left out because it can be on together with a motion.
  auto only = [&](const char* on) {
    for (const char* b : {"Idle", "Walk", "Run", "Jump", "Fall", "Fly"})
      EXPECT_EQ(anim.getBool(b), std::string(b) == on) << b << " with " << on;
  };
  steps(3);
  only("Idle");
  stick(0, 0.3f);
  seconds(0.5f);
  only("Walk");
  EXPECT_NEAR(anim.getFloat("Speed"), 1, 0.05f);
  stick(0, 1);
  seconds(0.5f);
  only("Run");
  stick(0, 0);
  steps(20);
  ctl.jump();
  steps(5);
  only("Jump");
  seconds(0.6f);
  only("Fall");
  seconds(1);
  ctl.toggleFly();
  steps(2);
  only("Fly");
  EXPECT_FALSE(anim.getBool("Aim"));
  // In flight the weapon's aim drives the pose, not the stance, so this flag alone has to switch
  // Aim on.
  player.weaponAim = true;
  steps(2);
  EXPECT_TRUE(anim.getBool("Aim"));
}

// The parameters are found once: a name changed in place, or a controller that lays them out
// otherwise, is still followed at the next frame.
TEST_F(ControllerTest, AnimatorParametersFollowARenameAndAnotherController) {
  auto make = [](std::vector<const char*> bools) {
    auto c = AnimatorController::create("Robot");
    for (const char* b : bools) c->addBool(b);
    c->addFloat("Speed");
    c->addState("Stand", 1, true);
    return c;
  };
  Animator& anim = robot.addComponent<Animator>();
  anim.setController(make({"Idle", "Walk", "Pace", "Run", "Jump", "Fall", "Fly", "Aim"}));
  ctl.animator = &anim;
  stick(0, 0.3f);
  seconds(0.5f);
  ASSERT_TRUE(anim.getBool("Walk"));
  ctl.walkParameter = "Pace";  // as long as the old name, written over it
  steps(2);
  EXPECT_TRUE(anim.getBool("Pace"));
  stick(0, 0);
  steps(10);
  EXPECT_FALSE(anim.getBool("Pace"));
  EXPECT_TRUE(anim.getBool("Walk")) << "no longer set by the controller";
  EXPECT_TRUE(anim.getBool("Idle"));

  // The same names in another order.
  anim.setController(make({"Aim", "Fly", "Fall", "Jump", "Run", "Pace", "Idle"}));
  stick(0, 1);
  seconds(0.5f);
  // Run was fourth in the first controller, and Jump is fourth in this one, so a position
  // remembered from before would set Jump instead.
  EXPECT_TRUE(anim.getBool("Run"));
  for (const char* b : {"Aim", "Fly", "Fall", "Jump", "Pace", "Idle"})
    EXPECT_FALSE(anim.getBool(b)) << b;
  EXPECT_GT(anim.getFloat("Speed"), 3);
}

TEST_F(ControllerTest, FlagsOwnerGoneFallsBackToItsOwnFlags) {
  eng.destroy(player.gameObject());
  steps(2);
  ctl.toggleFly();
  // Asks the controller and not player.fly, because the player object is gone and its members must
  // not be read.
  EXPECT_TRUE(ctl.isFlying());
  ctl.toggleFly();
  steps(1);
  ctl.jump();
  seconds(2);
  EXPECT_EQ(jumpLandings, 1);
}

TEST_F(ControllerTest, TwoRunsOfTheSameInputEndInTheSamePlace) {
  box("Wall", {3, 1.5f, 5}, {1, 3, 6});
  box("Kerb", {-2, 0.1f, 4}, {3, 0.2f, 3});
  auto run = [&] {
    player.aim = false;  // each landing puts the robot in its aim stance
    robot.transform().setPosition({0, 0, 0});
    robot.transform().setRotation({});
    // The input depends on the frame index alone, so both runs get the same sequence, with jumps
    // asked for at frames 10, 70, 130 and 190. The two seconds afterwards let the last jump land
    // before the next run starts.
    for (int i = 0; i < 200; ++i) {
      stick(std::sin(i * 0.05f), std::cos(i * 0.03f));
      if (i % 60 == 10) ctl.jump();
      steps(1);
    }
    stick(0, 0);
    seconds(2);
    return at();
  };
  const Vec3 a = run();
  const Vec3 b = run();
  EXPECT_EQ(a, b);
}

}  // namespace
