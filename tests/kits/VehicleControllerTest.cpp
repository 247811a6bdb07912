/*
 * Runs a car through a live engine, frame by frame, and checks how its controller turns driver
 * input into motion, braking, camera changes and rescue from bad positions. The fixture builds a
 * new scene for each test and gives the car time to come to rest before the test body begins.
 * Driving axes come from a fake input source whose fields the tests write; keys such as Space, F
 * and C go through the engine's own input. Results are read back from the controller, the raycast
 * vehicle and the transforms once enough frames have run.
 */
#include "kits/VehicleController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kits/VehicleCameras.h"
#include "kits/VehicleInputs.h"
#include "kits/VehicleSkidMarks.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RaycastVehicle.h"
#include "platform/physics/Rigidbody.h"

using namespace engine;

namespace {

// Stands in for the scene's owner of the vehicles: this frame's values, set by the test.
class FakeInputs : public Behaviour, public VehicleInputs {
 public:
  Scheme scheme_ = Scheme::Keyboard;
  Keys keys;
  // Held values, not one-frame pulses: each read returns the same number until a test writes
  // another, so a test that has finished driving must put v back to 0 itself.
  float v = 0, h = 0, mx = 0, my = 0, wheel = 0;
  Scheme scheme() const override { return scheme_; }
  Keys vehicleKeys() const override { return keys; }
  float vertical() const override { return v; }
  float horizontal() const override { return h; }
  float mouseX() const override { return mx; }
  float mouseY() const override { return my; }
  float scroll() const override { return wheel; }
};

// A car on a 300 x 300 floor with two cameras and four wheel visuals; one frame is one fixed step.
struct VehicleControllerTest : ::testing::Test {
  // Stays the first member: the references below are initialised from it in declaration order, and
  // it is destroyed after them.
  Engine eng;
  GameObject& floor = eng.createObject("Floor");
  GameObject& car = eng.createObject("Car");
  FakeInputs& in = eng.createObject("Owner").addComponent<FakeInputs>();
  RaycastVehicle* vehicle = nullptr;
  VehicleController* ctl = nullptr;
  GameObject* cams[2] = {};
  int exited = 0;

  void SetUp() override {
    // The box is 1 high and centred at -0.5, so its top face is at y = 0 and heights in the tests
    // read as heights above the road.
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().setSize({300, 1, 300});
    car.transform().setPosition({0, 0.8f, 0});
    car.addComponent<BoxCollider>().setSize({1.8f, 0.6f, 4});
    car.addComponent<Rigidbody>().setMass(1200);
    vehicle = &car.addComponent<RaycastVehicle>();
    ctl = &car.addComponent<VehicleController>();
    // Front pair first, then rear, with negative x before positive in each pair. The first flag is
    // set for the front wheels, the other two for the rear ones.
    for (float z : {1.4f, -1.4f})
      for (float x : {-0.8f, 0.8f}) {
        vehicle->addWheel({{x, -0.1f, z}, 0.35f, 0.3f, z > 0, z < 0, z < 0});
        // Pushed in the same order as the wheels, so that visual i belongs to wheel i; the visuals
        // test compares them by that index.
        ctl->wheelVisuals.push_back(&eng.createObject("Wheel").transform());
      }
    for (int i = 0; i < 2; ++i) {
      cams[i] = &eng.createObject("Cam" + std::to_string(i));
      ctl->cameras.push_back({cams[i]});
    }
    ctl->setInputs(in, in);
    ctl->onExited.addListener([this](VehicleController&) { ++exited; });
    // Gives the car time to drop from y = 0.8 onto its wheels before a test touches it.
    frames(20);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(Time::kFixedDeltaTime);
  }
  // Takes two frames, one with the key down and one with it up, so that pressing the same key
  // again counts as a new press.
  void press(int key) {
    eng.input().setKey(key, true);
    frames(1);
    eng.input().setKey(key, false);
    frames(1);
  }
};

TEST_F(VehicleControllerTest, DrivesOnlyWithADriverWhileEnabledAndNotDisabled) {
  struct Case {
    const char* name;
    bool enter, disabled, controllerOn, moves;
  };
  for (Case c :
       {Case{"driver", true, false, true, true}, Case{"no driver", false, false, true, false},
        Case{"disabled", true, true, true, false},
        Case{"controller off", true, false, false, false}}) {
    SCOPED_TRACE(c.name);
    // The rows share one car. Without this reset the distance covered in the driver row would
    // count as movement in the rows after it.
    car.transform().setPosition({0, 0.8f, 0});
    car.transform().setRotation({});
    car.getComponent<Rigidbody>()->setVelocity({});
    ctl->playerInside = false;
    if (c.enter) ctl->Enter();
    ctl->disabled = c.disabled;
    // Has to follow Enter(), which switches the controller on itself and would undo the
    // "controller off" row.
    ctl->setEnabled(c.controllerOn);
    in.v = 1;
    frames(100);
    in.v = 0;
    EXPECT_EQ(car.transform().position().z > 5, c.moves);
    // The row with the controller off is left out, because a controller that does not run is not
    // expected to set its hand brake.
    if (!c.moves && c.controllerOn) {
      EXPECT_TRUE(ctl->handBrake);
    }
    // Switched on again before the wait, since the car is brought to rest by a working controller
    // that finds no driver.
    ctl->setEnabled(true);
    ctl->disabled = false;
    ctl->playerInside = false;
    frames(150);  // no driver: rolls to a stop on the hand brake
    EXPECT_NEAR(vehicle->speed(), 0, 0.3f);
  }
}

TEST_F(VehicleControllerTest, HeldBackBrakesThenReverses) {
  ctl->Enter();
  in.v = 1;
  frames(100);
  const float fast = vehicle->speed();
  ASSERT_GT(fast, 5);
  in.v = -1;
  // Short enough that the car is still rolling forward, so the backward input still means braking
  // and the engine force must be zero.
  frames(10);
  EXPECT_LT(vehicle->speed(), fast);
  EXPECT_GT(vehicle->brake(), 0);
  EXPECT_EQ(vehicle->engineForce(), 0);
  frames(250);
  EXPECT_LT(vehicle->speed(), -1);  // came to a stop, then backed away
  // Reverse speed is negative, hence the negated limit, with 2 km/h to spare: for a limit of 20,
  // -21 would pass and -23 would not.
  EXPECT_GE(vehicle->speedKmh(), -ctl->maxReverseKmh - 2);
}

TEST_F(VehicleControllerTest, SteeringLimitNarrowsWithSpeed) {
  ctl->Enter();
  in.h = 1;
  frames(20);
  EXPECT_NEAR(vehicle->steering(), ctl->maxSteerDegrees, 0.5f);
  in.v = 1;
  frames(200);
  // The sideways input is still full, so the smaller angle can only come from the limit shrinking
  // as the car gathers speed.
  EXPECT_LT(vehicle->steering(), ctl->maxSteerDegrees - 2);
  EXPECT_GT(car.transform().position().x, 2);  // turned right
}

TEST_F(VehicleControllerTest, HandBrakeKeyStopsTheCarAndSlipMarksTheRoad) {
  auto& marks = car.addComponent<VehicleSkidMarks>();
  ctl->Enter();
  in.v = 1;
  frames(120);
  // Without real speed here, the standstill checked later would prove nothing about the brake.
  ASSERT_GT(vehicle->speed(), 8);
  in.v = 0;
  // Set directly instead of through press(), which would let go after one frame; the brake has to
  // be held until the car stands.
  eng.input().setKey(key::Space, true);
  frames(300);
  EXPECT_TRUE(ctl->handBrake);
  EXPECT_NEAR(vehicle->speed(), 0, 0.3f);
  EXPECT_GT(marks.laid(), 0);
  EXPECT_LE(marks.visibleCount(), marks.capacity);
  eng.input().setKey(key::Space, false);
  frames(2);
  EXPECT_FALSE(ctl->handBrake);
}

TEST_F(VehicleControllerTest, SkidMarkRingReusesItsOldestStrips) {
  auto& marks = car.addComponent<VehicleSkidMarks>();
  marks.capacity = 4;  // read when it starts
  ctl->Enter();
  in.v = 1;
  frames(120);
  eng.input().setKey(key::Space, true);
  in.v = 0;
  frames(200);
  // More strips laid than there are slots means the ring has wrapped: the fifth strip takes the
  // place of the first, and the visible count stays at 4. Valid indices are 0 to 3, so strip(4)
  // gives null.
  EXPECT_GT(marks.laid(), 4);
  EXPECT_EQ(marks.visibleCount(), 4);
  EXPECT_EQ(marks.strip(4), nullptr);
}

TEST_F(VehicleControllerTest, StartKeyTogglesTheEngine) {
  ctl->Enter();
  EXPECT_TRUE(ctl->engineOn);
  press(key::F);
  EXPECT_FALSE(ctl->engineOn);
  // Stays at 1 to the end of the test, so whether the car moves depends on the engine switch
  // alone.
  in.v = 1;
  frames(80);
  EXPECT_LT(car.transform().position().z, 0.5f);
  press(key::F);
  EXPECT_TRUE(ctl->engineOn);
  frames(80);
  EXPECT_GT(car.transform().position().z, 3);
  // With the key's flag off the press is ignored, and the engine stays on as the previous press
  // left it.
  in.keys.startTheVehicleOn = false;
  press(key::F);
  EXPECT_TRUE(ctl->engineOn);
}

TEST_F(VehicleControllerTest, EnterSwitchAndExitHandleCamerasAndTheObject) {
  ctl->Enter();
  EXPECT_TRUE(ctl->playerInside);
  EXPECT_TRUE(cams[0]->activeSelf());
  EXPECT_FALSE(cams[1]->activeSelf());
  // Steps to the next camera and wraps after the last: with two cameras the index goes 0, 1, 0.
  press(key::C);
  EXPECT_EQ(ctl->currentCamera, 1);
  EXPECT_FALSE(cams[0]->activeSelf());
  EXPECT_TRUE(cams[1]->activeSelf());
  press(key::C);
  EXPECT_EQ(ctl->currentCamera, 0);
  // The flag blocks both ways of switching, the key and the direct call, so the index stays at 0.
  in.keys.switchingCamerasOn = false;
  press(key::C);
  ctl->MobileCameraSwitch();
  EXPECT_EQ(ctl->currentCamera, 0);
  // Leaving puts the hand brake on, hides both cameras and the car itself, switches the controller
  // off and tells the listeners once.
  ctl->Exit();
  EXPECT_FALSE(ctl->playerInside);
  EXPECT_TRUE(ctl->handBrake);
  EXPECT_FALSE(cams[0]->activeSelf());
  EXPECT_FALSE(cams[1]->activeSelf());
  EXPECT_FALSE(car.activeSelf());
  EXPECT_FALSE(ctl->enabled());
  EXPECT_EQ(exited, 1);
  // Back in: the camera it left on.
  car.setActive(true);
  ctl->Enter();
  EXPECT_TRUE(cams[0]->activeSelf());
  EXPECT_TRUE(ctl->enabled());
}

TEST_F(VehicleControllerTest, WheelVisualsFollowTheWheels) {
  ctl->Enter();
  in.v = 1;
  in.h = 0.5f;
  frames(60);
  for (int i = 0; i < vehicle->wheelCount(); ++i) {
    const Transform& w = *ctl->wheelVisuals[i];
    EXPECT_TRUE(approx(w.position(), vehicle->wheel(i).position, 1e-3f));
    EXPECT_TRUE(approx(w.rotation(), vehicle->wheel(i).rotation, 1e-3f));
  }
  EXPECT_GT(ctl->enginePitch(), 1);
}

TEST_F(VehicleControllerTest, OrbitalCameraKeepsItsDistanceLimits) {
  auto& orbit = cams[0]->addComponent<VehicleOrbitalCamera>();
  orbit.vehicle = ctl;
  ctl->Enter();
  // Applied again on each frame and far beyond the range, so the distance must end exactly on its
  // limit.
  in.wheel = 100;  // scrolled far in
  frames(2);
  EXPECT_FLOAT_EQ(orbit.distance, ctl->orbitalCamera.minDistance);
  // Measured from the point the camera looks at, lookHeight above the car's origin, not from the
  // origin itself.
  EXPECT_NEAR(distance(cams[0]->transform().position(),
                       car.transform().position() + Vec3{0, orbit.lookHeight, 0}),
              ctl->orbitalCamera.minDistance, 0.05f);
  in.wheel = -1000;
  frames(2);
  EXPECT_FLOAT_EQ(orbit.distance, ctl->orbitalCamera.maxDistance);
}

TEST_F(VehicleControllerTest, FirstPersonCameraStaysWithinItsAngles) {
  auto& fp = cams[0]->addComponent<VehicleFirstPersonCamera>();
  fp.vehicle = ctl;
  ctl->Enter();
  // Mouse right and mouse down both drive their angle to the positive limit: a negative my ends as
  // a positive pitch.
  in.mx = 50;
  in.my = -50;
  frames(30);
  EXPECT_FLOAT_EQ(fp.yaw, ctl->firstPersonCamera.horizontalAngle);
  EXPECT_FLOAT_EQ(fp.pitch, ctl->firstPersonCamera.verticalAngle);
}

}  // namespace

namespace {

// A car left on its roof or side comes back onto its wheels, where it lay and facing the way it
// faced, once it has been still a while; one on its wheels, or still rolling, is left alone.
TEST_F(VehicleControllerTest, AnOverturnedCarRightsItselfAfterAWhile) {
  struct Case {
    const char* name;
    Vec3 euler;  // the pose it is dropped in
    // True if the pose needs righting. The car on its wheels has false here, yet it must be
    // upright at the end like the others.
    bool righted;
  } cases[] = {
      {"on its roof", {0, 40, 180}, true},
      {"on its side", {0, 40, 90}, true},
      {"on its wheels", {0, 40, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    car.transform().setPosition({10, 1.5f, 10});
    car.transform().setRotation(Quat::euler(c.euler));
    auto* rb = car.getComponent<Rigidbody>();
    rb->setVelocity({});
    rb->setAngularVelocity({});
    frames(static_cast<int>(1.5f / Time::kFixedDeltaTime));
    // up().y is 1 when level, about 0 on its side and -1 on its roof. After 1.5 s the overturned
    // cars must still lie there, and the upright one must still stand.
    EXPECT_EQ(car.transform().up().y > 0.9f, !c.righted) << "not yet";
    frames(static_cast<int>(3 / Time::kFixedDeltaTime));
    EXPECT_GT(car.transform().up().y, 0.95f) << "on its wheels";
    const Vec3 at = car.transform().position();
    EXPECT_LT(std::hypot(at.x - 10, at.z - 10), 1.5f) << "where it lay";
    Vec3 f = car.transform().forward();
    // Heading in degrees from +z towards +x. A yaw of 40 gives a forward of about (0.64, 0, 0.77),
    // and atan2 of those turns it back into 40.
    EXPECT_NEAR(std::atan2(f.x, f.z) * 180 / 3.14159265f, 40, 8) << "facing the way it faced";
  }
  // A negative wait switches righting off. The 5 s below are longer than the 4.5 s in which the
  // cars above were righted.
  ctl->rightAfterSeconds = -1;
  car.transform().setRotation(Quat::euler(0, 0, 180));
  frames(static_cast<int>(5 / Time::kFixedDeltaTime));
  EXPECT_LT(car.transform().up().y, 0) << "told never to: it stays on its roof";
}

}  // namespace

namespace {

// A car that falls below the world is put back where it last had a wheel on the ground.
TEST_F(VehicleControllerTest, ACarThatFallsThroughTheWorldComesBackWhereItLastStood) {
  car.transform().setPosition({20, 0.8f, -30});
  frames(30);
  const Vec3 stood = car.transform().position();
  ctl->fallLimit = -10;
  floor.setActive(false);  // the ground goes: it falls
  float lowest = stood.y;
  bool caught = false;
  for (int i = 0; i < 5 / Time::kFixedDeltaTime && !caught; ++i) {
    const float before = car.transform().position().y;
    frames(1);
    lowest = std::min(lowest, car.transform().position().y);
    // A falling car only loses height, so a rise of more than 5 in one frame marks the return, for
    // example from -9.8 to about 0.5.
    caught = car.transform().position().y > before + 5;
  }
  // Brought back before another frame runs, or the car would fall again from the place it was
  // returned to.
  floor.setActive(true);
  ASSERT_TRUE(caught) << "lowest " << lowest;
  // Height is sampled after each frame, and the frame that crosses the limit may already have
  // moved the car back, so the lowest reading can stop a little short of -10.
  EXPECT_LT(lowest, -9) << "not before it fell that far";
  const Vec3 at = car.transform().position();
  EXPECT_LT(std::hypot(at.x - stood.x, at.z - stood.z), 1) << "where it last stood";
  frames(60);
  EXPECT_GT(car.transform().position().y, -1) << "and back on the ground";
}

}  // namespace

namespace {

// Hung up on a block under its middle, wheels off the ground, with the driver pressing on: it
// is put back on its wheels and drives on.
TEST_F(VehicleControllerTest, ACarHungUpWithItsWheelsInTheAirIsFreed) {
  GameObject& block = eng.createObject("Block");
  // The block's top is at 0.45 + 0.45 = 0.9 and the car's box begins at 1.4 - 0.3 = 1.1, so it
  // drops 0.2 onto it. At 1.2 wide, the block fits between wheels 1.6 and 2.8 apart.
  block.transform().setPosition({30, 0.45f, 30});
  block.addComponent<BoxCollider>().setSize({1.2f, 0.9f, 1.2f});
  car.transform().setPosition({30, 1.4f, 30});
  car.transform().setRotation(Quat::euler(0, 90, 0));
  ctl->Enter();
  in.v = 1;
  frames(static_cast<int>(1.5f / Time::kFixedDeltaTime));
  // Makes sure the car really is stuck; otherwise simply driving away would pass the distance
  // check below.
  ASSERT_LT(vehicle->groundedWheels(), vehicle->wheelCount()) << "it sits on the block";
  ASSERT_LT(std::fabs(vehicle->speed()), 0.3f);
  frames(static_cast<int>(4 / Time::kFixedDeltaTime));
  const Vec3 at = car.transform().position();
  EXPECT_GT(std::hypot(at.x - 30, at.z - 30), 3) << "it got off and away";
  in.v = 0;
}

}  // namespace

namespace {

// Held fast with its wheels down while the engine runs and the driver presses on (a bike was
// wedged so for a whole level): it is lifted and set down again after the wait. With the engine
// off, pressing moves nothing and nothing is done to it.
TEST_F(VehicleControllerTest, ACarHeldFastWhileItsDriverPressesOnIsSetDownAgain) {
  ctl->Enter();
  // The sign of x picks the case as well as the place: the engine runs at 40 and is off at -40,
  // each car before its own wall.
  for (const float x : {40.f, -40.f}) {
    const bool engineRuns = x > 0;
    SCOPED_TRACE(engineRuns ? "engine running" : "engine off");
    GameObject& wall = eng.createObject("Wall");
    // The wall's near face is at 42.6 - 0.5 = 42.1 and the car's nose at 40 + 2 = 42, so it is
    // held after a tenth of a unit.
    wall.transform().setPosition({x, 1, 42.6f});
    wall.addComponent<BoxCollider>().setSize({6, 2, 1});
    car.transform().setPosition({x, 0.8f, 40});
    car.transform().setRotation(Quat::euler(0, 0, 0));
    car.getComponent<Rigidbody>()->setVelocity({});
    ctl->engineOn = engineRuns;
    in.v = 1;
    frames(static_cast<int>(1.5f / Time::kFixedDeltaTime));
    ASSERT_EQ(vehicle->groundedWheels(), vehicle->wheelCount());
    ASSERT_LT(std::fabs(vehicle->speed()), 0.3f) << "against the wall";
    // The peak is kept because the car comes down again after the lift, and its final height would
    // not show that it was raised.
    float highest = car.transform().position().y;
    for (int i = 0; i < 4 / Time::kFixedDeltaTime; ++i) {
      frames(1);
      highest = std::max(highest, car.transform().position().y);
    }
    if (engineRuns)
      EXPECT_GT(highest, 1.5f) << "lifted to be set down again";
    else
      EXPECT_LT(highest, 1.2f) << "left where it stands";
    in.v = 0;
  }
}

}  // namespace
