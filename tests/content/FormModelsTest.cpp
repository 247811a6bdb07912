#include "content/FormModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "content/LimbSwing.h"
#include "platform/render/Camera.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/DrawRegistry.h"
#include "platform/core/Engine.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"

using namespace engine;
using namespace content;

namespace {

struct Box3 {
  Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
  Vec3 size() const { return max - min; }
};

// The world box round every shape drawn under `t`, from the corners of each primitive's own
// extent (capsules and cylinders are two tall).
void measure(const Transform& t, Box3& b) {
  if (const auto* r = t.gameObject().getComponent<MeshRenderer>()) {
    const float hy =
        r->primitive == PrimitiveType::Capsule || r->primitive == PrimitiveType::Cylinder ? 1.f
                                                                                          : 0.5f;
    for (int i = 0; i < 8; ++i) {
      const Vec3 p =
          t.transformPoint({i & 1 ? 0.5f : -0.5f, i & 2 ? hy : -hy, i & 4 ? 0.5f : -0.5f});
      b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
      b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
  }
  for (const Transform* c : t.children()) measure(*c, b);
}

int shapes(const Transform& t) {
  int n = t.gameObject().getComponent<MeshRenderer>() ? 1 : 0;
  for (const Transform* c : t.children()) n += shapes(*c);
  return n;
}

struct FormModelsTest : ::testing::Test {
  Engine eng;
  GameObject& holder = eng.createObject("Holder");
  void SetUp() override {
    holder.transform().setPosition({5, 0, -3});  // sizes, not places
    eng.service<DrawRegistry>().setDrawn(true);  // limbs move while the scene is drawn
  }
  Box3 bounds(const GameObject& root) {
    Box3 b;
    measure(root.transform(), b);
    b.min -= holder.transform().position();
    b.max -= holder.transform().position();
    return b;
  }
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) eng.frame(1.f / 60);
  }
};

TEST_F(FormModelsTest, EachModelHasItsSizeStandsOnTheGroundAndFacesForward) {
  struct Case {
    const char* name;
    std::function<GameObject&(GameObject&)> build;
    Vec3 size;  // width, height, length
    float tol;
  };
  const Case cases[] = {
      {"robot",
       [](GameObject& p) -> GameObject& { return *buildRobotModel(p).root; },
       {1.35f, 2.2f, 0.5f},
       0.1f},
      {"car",
       [](GameObject& p) -> GameObject& { return *buildCarModel(p).root; },
       {2.0f, 1.5f, 4.4f},
       0.1f},
      {"bike",
       [](GameObject& p) -> GameObject& { return *buildBikeModel(p).root; },
       {0.6f, 1.9f, 2.2f},
       0.1f},
      {"dinosaur",
       [](GameObject& p) -> GameObject& { return *buildDinoModel(p).root; },
       {1.9f, 4.0f, 6.2f},
       0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& parent = eng.createObject(c.name, &holder.transform());
    GameObject& root = c.build(parent);
    EXPECT_EQ(root.transform().parent(), &parent.transform());
    const Box3 b = bounds(root);
    EXPECT_NEAR(b.size().x, c.size.x, c.tol);
    EXPECT_NEAR(b.size().y, c.size.y, c.tol);
    EXPECT_NEAR(b.size().z, c.size.z, c.tol);
    EXPECT_NEAR(b.min.y, 0, 0.02f);            // on the ground, not in it
    EXPECT_NEAR(b.min.x + b.max.x, 0, 0.02f);  // centred side to side
    EXPECT_GT(shapes(root.transform()), 8);    // reads as more than a box
  }
}

TEST_F(FormModelsTest, MovingPartsAreUnscaledPivotsWithTheirShapesUnderThem) {
  RobotModel robot = buildRobotModel(holder);
  DinoModel dino = buildDinoModel(holder);
  CarModel car = buildCarModel(holder);
  BikeModel bike = buildBikeModel(holder);
  std::vector<Transform*> parts = {
      robot.torso.get(),   robot.head.get(),     robot.leftArm.get(), robot.rightArm.get(),
      robot.leftLeg.get(), robot.rightLeg.get(), dino.body.get(),     dino.neck.get(),
      dino.head.get(),     dino.jaw.get(),       dino.leftLeg.get(),  dino.rightLeg.get(),
      dino.leftArm.get(),  dino.rightArm.get(),  bike.fork.get(),     bike.rider.get()};
  for (auto& t : dino.tail) parts.push_back(t.get());
  for (auto& w : car.wheels) parts.push_back(w.get());
  for (auto& w : bike.wheels) parts.push_back(w.get());
  for (Transform* t : parts) {
    ASSERT_NE(t, nullptr);
    SCOPED_TRACE(t->gameObject().name);
    EXPECT_EQ(t->localScale(), Vec3::one());
    EXPECT_GT(shapes(*t), 0);
  }
  // Each tail segment hangs on the one before, so a sway carries down the tail.
  EXPECT_EQ(dino.tail[1]->parent(), dino.tail[0].get());
  EXPECT_EQ(dino.tail[2]->parent(), dino.tail[1].get());
  EXPECT_TRUE(dino.jaw->isChildOf(*dino.head));
  EXPECT_TRUE(bike.wheels[0]->isChildOf(*bike.fork));  // steering turns the front wheel
  EXPECT_FALSE(bike.wheels[1]->isChildOf(*bike.fork));
}

TEST_F(FormModelsTest, WheelsSitOnTheGroundAtTheCornersAndTurnAboutTheirAxles) {
  CarModel car = buildCarModel(holder);
  const Vec3 o = holder.transform().position();
  ASSERT_GT(car.wheelRadius, 0.2f);
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = car.wheels[i]->position() - o;
    EXPECT_NEAR(p.y, car.wheelRadius, 1e-4f);
    EXPECT_EQ(p.x > 0, i % 2 == 1) << i;  // left, right
    EXPECT_EQ(p.z > 0, i < 2) << i;       // front pair first
  }
  Transform& w = *car.wheels[0];
  const Vec3 top = w.transformPoint({0, car.wheelRadius, 0}) - w.position();
  poseWheel(w, 90);  // rolled a quarter forward: the top goes to the front
  const Vec3 rolled = w.transformPoint({0, car.wheelRadius, 0}) - w.position();
  EXPECT_TRUE(approx(top, {0, car.wheelRadius, 0}));
  EXPECT_TRUE(approx(rolled, {0, 0, car.wheelRadius}, 1e-3f))
      << rolled.x << " " << rolled.y << " " << rolled.z;
  poseWheel(w, 90, 30);  // and steered: the roll is about the turned axle
  const Vec3 steered = w.transformPoint({0, car.wheelRadius, 0}) - w.position();
  EXPECT_NEAR(steered.y, 0, 1e-3f);
  EXPECT_NEAR(std::atan2(steered.x, steered.z) * kRad2Deg, 30, 0.05f);
  const Vec3 axle = w.transformDirection({1, 0, 0});
  EXPECT_NEAR(axle.y, 0, 1e-4f);
}

TEST_F(FormModelsTest, EffectsWaitHiddenAndPlayWhenShown) {
  const Effect effects[] = {buildTransformBurst(holder), buildTransformFlash(holder),
                            buildVehicleBlast(holder)};
  GameObject& shell = buildTransformShell(holder);
  EXPECT_FALSE(shell.activeSelf());
  EXPECT_GT(shapes(shell.transform()), 4);
  for (const Effect& e : effects) {
    ASSERT_TRUE(e.object);
    ASSERT_TRUE(e.particles);
    SCOPED_TRACE(e.object->name);
    EXPECT_FALSE(e.object->activeSelf());
    EXPECT_FALSE(e.particles->loop);
    e.object->setActive(true);
    eng.frame(1.f / 60);
    EXPECT_TRUE(e.particles->isPlaying());
    EXPECT_GT(e.particles->particleCount(), 0);
  }
  run(4);  // one shot each: done well within a few seconds
  for (const Effect& e : effects) EXPECT_FALSE(e.particles->isPlaying()) << e.object->name;
}

// The robot's limbs under a LimbSwing, and where its hands and feet end up.
struct LimbSwingTest : FormModelsTest {
  RobotModel robot = buildRobotModel(holder);
  LimbSwing& swing = holder.addComponent<LimbSwing>();
  void SetUp() override {
    swing.setLimbs(robot);
    eng.service<DrawRegistry>().setDrawn(true);
  }
  static float pitch(const Ref<Transform>& t) {
    float x = t->localEulerAngles().x;
    return x > 180 ? x - 360 : x;
  }
  Vec3 hand(const Ref<Transform>& arm) const {
    return arm->transformPoint({0, -0.84f, 0}) - arm->position();
  }
};

TEST_F(LimbSwingTest, LegsSwingWiderWithSpeedAndComeToRestAtZero) {
  auto widest = [&](float speed) {
    swing.speed = speed;
    float m = 0;
    for (int i = 0; i < 120; ++i) {
      eng.frame(1.f / 60);
      m = std::max(m, std::fabs(pitch(robot.leftLeg)));
      // Opposite legs, and each arm against its leg.
      EXPECT_NEAR(pitch(robot.leftLeg), -pitch(robot.rightLeg), 0.05f);
      if (std::fabs(pitch(robot.leftLeg)) > 1) {
        EXPECT_LT(pitch(robot.leftLeg) * pitch(robot.leftArm), 0);
      }
    }
    return m;
  };
  const float walk = widest(2.5f), run = widest(6);
  EXPECT_GT(walk, 5);
  EXPECT_GT(run, walk + 5);
  EXPECT_NEAR(run, swing.legSwing, 1);
  widest(0);
  for (const auto* t : {&robot.leftLeg, &robot.rightLeg, &robot.leftArm, &robot.rightArm})
    EXPECT_LT(Quat::angle((*t)->localRotation(), Quat::identity()), 0.01f);
}

// Limbs move every frame near the camera and in its view, every second frame further out, and
// every fourth far away or behind it (but not when right beside it).
TEST_F(LimbSwingTest, LimbsMoveLessOftenFarFromTheViewOrOutOfIt) {
  GameObject& cam = eng.createObject("Camera");
  cam.tag = "MainCamera";
  cam.addComponent<Camera>();
  cam.transform().setPosition({0, 1, 0});  // looking along +z
  struct Case {
    const char* name;
    Vec3 at;
    int moves;  // of 24 frames
  } cases[] = {
      {"near, in view", {0, 0, 8}, 24},       {"beyond 10 m, in view", {2, 0, 14}, 12},
      {"beyond 45 m", {0, 0, 60}, 6},         {"behind the camera", {0, 0, -10}, 6},
      {"right beside it, behind", {1, 0, -3}, 24},
  };
  swing.speed = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    holder.transform().setPosition(c.at);
    for (int i = 0; i < 8; ++i) eng.frame(1.f / 60);  // settle into its cadence
    int moves = 0;
    for (int i = 0; i < 24; ++i) {
      const float before = swing.phase();  // moves on with every move of the limbs
      eng.frame(1.f / 60);
      moves += swing.phase() != before;
    }
    EXPECT_EQ(moves, c.moves);
  }
}

TEST_F(LimbSwingTest, PosesPutHandsAndFeetWhereTheyShouldBe) {
  struct Case {
    LimbSwing::Pose pose;
    bool aim;
    float handForward;  // least forward reach of both hands, in metres
    float handOut;      // least sideways reach of both hands
    float footBack;     // least a foot trails behind the hip (negative: ahead)
  };
  const Case cases[] = {
      {LimbSwing::Pose::Ground, true, 0.8f, -1, -1},   // aim: both arms straight ahead
      {LimbSwing::Pose::Fly, false, -1, 0.7f, 0.25f},  // fly: arms spread, legs trail
      {LimbSwing::Pose::Fly, true, 0.8f, -1, 0.25f},   // aiming in flight
      {LimbSwing::Pose::Jump, false, 0.45f, -1, -1},   // jump: arms come up in front
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.pose) << " aim " << c.aim);
    swing.speed = 0;
    swing.pose = c.pose;
    swing.aim = c.aim;
    run(1);
    for (const auto* arm : {&robot.leftArm, &robot.rightArm}) {
      const Vec3 h = hand(*arm);
      if (c.handForward > 0) {
        EXPECT_GT(h.z, c.handForward);
      }
      const float out = arm == &robot.leftArm ? -h.x : h.x;
      if (c.handOut > 0) {
        EXPECT_GT(out, c.handOut);
      }
    }
    for (const auto* leg : {&robot.leftLeg, &robot.rightLeg}) {
      const Vec3 foot = (*leg)->transformPoint({0, -0.9f, 0}) - (*leg)->position();
      if (c.footBack > 0) {
        EXPECT_LT(foot.z, -c.footBack);
      }
    }
  }
  swing.pose = LimbSwing::Pose::Ground;
  swing.aim = false;
  run(1);
  EXPECT_LT(std::fabs(hand(robot.leftArm).z), 0.01f);  // hanging again
}

// A swinger whose pose holds still leaves its limbs alone; a limb given to it then, or a swing
// width changed then, still shows at the next move.
TEST_F(LimbSwingTest, ALimbOrSwingGivenWhileThePoseHoldsStillShows) {
  swing.leftArm = nullptr;
  robot.leftArm->setLocalEulerAngles({20, 0, 0});
  run(0.5f);  // at rest
  swing.leftArm = robot.leftArm;
  eng.frame(1.f / 60);
  EXPECT_NEAR(pitch(robot.leftArm), 0, 0.01f) << "the arm given at rest hangs";

  swing.speed = 4;
  run(0.3f);
  swing.stride = 0;  // the step cycle stops where it is, the swing stays as wide
  run(1);
  const float leg = pitch(robot.leftLeg), arm = pitch(robot.leftArm);
  ASSERT_GT(std::fabs(leg), 2);
  ASSERT_GT(std::fabs(arm), 2);
  swing.legSwing *= 0.5f;
  swing.armSwing *= 0.5f;
  eng.frame(1.f / 60);
  EXPECT_NEAR(pitch(robot.leftLeg), leg * 0.5f, 0.05f);
  EXPECT_NEAR(pitch(robot.leftArm), arm * 0.5f, 0.05f);
}

// Nothing of the game hangs on the limbs: while nothing draws the scene they hold their pose,
// unless told to move all the same, and once drawn again they swing on.
TEST_F(LimbSwingTest, LimbsHoldTheirPoseWhileNothingDrawsTheScene) {
  DrawRegistry& registry = eng.service<DrawRegistry>();
  registry.setDrawn(false);
  swing.speed = 4;
  run(0.5f);
  EXPECT_EQ(swing.phase(), 0);
  EXPECT_EQ(robot.leftLeg->localRotation(), Quat::identity());
  swing.onlyWhileDrawn = false;
  run(0.5f);
  EXPECT_GT(swing.phase(), 0);
  swing.onlyWhileDrawn = true;
  const float held = swing.phase();
  const Quat leg = robot.leftLeg->localRotation();
  run(0.5f);
  EXPECT_EQ(swing.phase(), held);
  EXPECT_EQ(robot.leftLeg->localRotation(), leg);
  registry.setDrawn(true);
  run(0.2f);  // it asks again every few frames
  EXPECT_NE(swing.phase(), held);
  EXPECT_NE(robot.leftLeg->localRotation(), leg);
}

TEST_F(LimbSwingTest, ReadsAnAnimatorsParametersWhenGivenOne) {
  auto ctrl = AnimatorController::create("Robot");
  ctrl->addFloat("Speed");
  for (const char* b : {"Jump", "Fall", "Fly", "Aim"}) ctrl->addBool(b);
  ctrl->addState("Idle", 1, true);
  Animator& anim = holder.addComponent<Animator>();
  anim.setController(ctrl);
  swing.source = &anim;
  swing.speed = 6;  // overridden by the animator's zero
  run(1);
  EXPECT_EQ(swing.speed, 0);
  anim.setBool("Aim", true);
  run(1);
  EXPECT_TRUE(swing.aim);
  EXPECT_GT(hand(robot.rightArm).z, 0.8f);
  anim.setBool("Aim", false);
  anim.setBool("Fly", true);
  anim.setFloat("Speed", 6);
  run(0.2f);
  EXPECT_EQ(swing.pose, LimbSwing::Pose::Fly);
  EXPECT_EQ(swing.speed, 6);
}

TEST_F(FormModelsTest, TheDinosaurWalksWithItsTailAndBites) {
  DinoModel dino = buildDinoModel(holder);
  LimbSwing& swing = holder.addComponent<LimbSwing>();
  swing.setLimbs(dino);
  auto yaw = [](const Ref<Transform>& t) {
    float y = t->localEulerAngles().y;
    return y > 180 ? y - 360 : y;
  };
  swing.speed = 5;
  float tailMax = 0, legMax = 0;
  for (int i = 0; i < 180; ++i) {
    eng.frame(1.f / 60);
    tailMax = std::max(tailMax, std::fabs(yaw(dino.tail[2])));
    float x = dino.leftLeg->localEulerAngles().x;
    legMax = std::max(legMax, std::fabs(x > 180 ? x - 360 : x));
  }
  EXPECT_GT(tailMax, 5);
  EXPECT_GT(legMax, 10);
  swing.speed = 0;
  run(2);
  EXPECT_LT(Quat::angle(dino.tail[2]->localRotation(), Quat::identity()), 0.01f);

  const Vec3 front = dino.jaw->transformPoint({0, 0, 1});
  swing.snap();
  run(0.2f);
  const Vec3 open = dino.jaw->transformPoint({0, 0, 1});
  EXPECT_LT(open.y, front.y - 0.4f);  // the front of the jaw drops
  run(1);
  EXPECT_NEAR(dino.jaw->transformPoint({0, 0, 1}).y, front.y, 1e-3f);  // and shuts again
  swing.bite = true;
  run(1);
  EXPECT_LT(dino.jaw->transformPoint({0, 0, 1}).y, front.y - 0.4f);  // held open while biting
}

}  // namespace
