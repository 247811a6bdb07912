// The robot on foot in the gameplay scene as built for play: it walks the way the camera looks,
// its gun aims where the camera looks, the flight key flies it and a jump comes down safely.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>

#include "content/FootControls.h"
#include "content/SceneList.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "kits/OrbitCamera.h"
#include "kits/ThirdPersonController.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/storage/KeyValueBackend.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressStore.h"
#include "support/GameplayStart.h"

using namespace engine;

namespace {

// Level 1 started: past the objective and the level's intro, the robot on its start.
struct GameplayFootTest : testsupport::LevelOneTest {
  Kavrex_GameManger* player = nullptr;
  Transform* robot = nullptr;
  OrbitCamera* view = nullptr;
  ThirdPersonController* walker = nullptr;

  void SetUp() override {
    LevelOneTest::SetUp();
    startPlay();
    player = Kavrex_GameManger::instance;
    ASSERT_NE(player, nullptr);
    robot = player->playerComponent.player.get();
    ASSERT_NE(robot, nullptr);
    ASSERT_TRUE(robot->gameObject().activeInHierarchy());
    walker = robot->gameObject().getComponent<ThirdPersonController>();
    ASSERT_NE(walker, nullptr);
    ASSERT_TRUE(player->playerComponent.playerCamera);
    view = player->playerComponent.playerCamera->getComponent<OrbitCamera>();
    ASSERT_NE(view, nullptr);
  }
  Vec3 flat(Vec3 v) const { return {v.x, 0, v.z}; }
};

// The robot's gun ray as the player component casts it.
Vec3 aimDirection(const Kavrex_GameManger& p) {
  return p.PlayerRayPos->transform().forward();
}

TEST_F(GameplayFootTest, StandsOnTheGroundThroughTheLevelStart) {
  // The level start takes the city out of the ray casts for a moment; the robot stays up.
  for (int i = 0; i < 60; ++i) {
    frames(1);
    ASSERT_NEAR(robot->position().y, 0, 0.05f) << "frame " << i;
  }
  EXPECT_TRUE(walker->isGrounded());
  EXPECT_TRUE(player->aim);  // on foot in the aim stance, as the level start set it
}

TEST_F(GameplayFootTest, VerticalWalksTheWayTheCameraLooks) {
  struct Case {
    const char* name;
    float mouseX;  // look units turned first
    float h, v;
    float heading;  // degrees of the walk, from the camera's heading
  } cases[] = {
      {"ahead", 0, 0, 1, 0},
      {"ahead after looking right", 40, 0, 1, 0},
      {"ahead after looking left", -60, 0, 1, 0},
      {"right", 0, 1, 0, 90},
      {"back", 20, 0, -1, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eng.input().addAxisDelta("Mouse X", c.mouseX);
    frames(30);
    const float yaw = view->yaw;
    const Vec3 from = robot->position();
    eng.input().setAxis("Horizontal", c.h);
    eng.input().setAxis("Vertical", c.v);
    seconds(1);
    eng.input().setAxis("Horizontal", 0);
    eng.input().setAxis("Vertical", 0);
    frames(20);
    const Vec3 moved = flat(robot->position() - from);
    ASSERT_GT(moved.length(), 2) << "it walked";
    const float a = (yaw + c.heading) * kDeg2Rad;
    EXPECT_TRUE(approx(moved.normalized(), Vec3{std::sin(a), 0, std::cos(a)}, 0.02f))
        << moved.x << " " << moved.z << " yaw " << yaw;
    EXPECT_NEAR(robot->position().y, 0, 0.05f);
    // The camera came along: it still sits behind the robot, at the depth on foot.
    EXPECT_NEAR(view->distance(), 6, 0.5f);
    EXPECT_LT(engine::distance(flat(view->pivot()), flat(robot->position())), 1e-3f);
  }
}

TEST_F(GameplayFootTest, TheGunAimsWhereTheCameraLooks) {
  struct Case {
    const char* name;
    float mouseX, mouseY;
  } cases[] = {{"as it starts", 0, 0}, {"turned right", 30, 0}, {"turned left, looking up", -50, 8},
               {"looking down", 0, -12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eng.input().addAxisDelta("Mouse X", c.mouseX);
    eng.input().addAxisDelta("Mouse Y", c.mouseY);
    frames(30);  // the robot turns to face the view
    const Transform& cam = view->transform();
    // Where the middle of the view lands: what the camera's centre ray meets within the gun's
    // range, or that far off.
    const Vec3 origin = player->PlayerRayPos->transform().position();
    RaycastHit hit;
    const float reach = engine::distance(cam.position(), origin) +
                        player->weaponEssentials.PlayerWeaponEssentials.range;
    Vec3 seen = cam.position() + cam.forward() * reach;
    if (Physics::raycast(cam.position(), cam.forward(), hit, reach,
                         player->weaponEssentials.aimColliderLayerMask))
      seen = hit.point;
    EXPECT_TRUE(approx(aimDirection(*player), (seen - origin).normalized(), 1e-3f));
    // And the robot faces the way it aims.
    EXPECT_GT(dot(flat(robot->forward()).normalized(), flat(cam.forward()).normalized()), 0.999f);
  }
}

TEST_F(GameplayFootTest, TheGunHitsWhatIsInTheMiddleOfTheView) {
  // A soldier off to the right: turning the view onto him puts the gun's ray on him.
  const Vec3 at = robot->position() + Vec3{8, 0, 12};
  GameObject& dummy = eng.createObject("Dummy");
  dummy.transform().setPosition(at + Vec3{0, 1, 0});
  dummy.addComponent<BoxCollider>().setSize({0.6f, 2, 0.6f});
  for (int i = 0; i < 40; ++i) {
    const Vec3 f = view->transform().forward();
    const Vec3 w = (at + Vec3{0, 1, 0}) - view->transform().position();
    float turn = (std::atan2(w.x, w.z) - std::atan2(f.x, f.z)) * kRad2Deg;
    eng.input().addAxisDelta("Mouse X", turn / view->degreesPerUnit);
    frames(1);
  }
  frames(10);
  RaycastHit hit;
  const Transform& ray = player->PlayerRayPos->transform();
  ASSERT_TRUE(Physics::raycast(ray.position(), ray.forward(), hit, 60,
                               player->weaponEssentials.aimColliderLayerMask));
  EXPECT_EQ(hit.gameObject(), &dummy);
}

TEST_F(GameplayFootTest, TheFlightKeyTogglesFlyAndAJumpLandsSafely) {
  EXPECT_FALSE(player->fly);
  eng.input().setKey(content::FootControls::kFlyKey, true);
  frames(1);
  eng.input().setKey(content::FootControls::kFlyKey, false);
  frames(1);
  EXPECT_TRUE(player->fly);
  EXPECT_TRUE(walker->isFlying());
  EXPECT_FALSE(player->aim);  // flight drops the stance
  eng.input().setKey('e', true);
  seconds(0.5f);
  eng.input().setKey('e', false);
  EXPECT_GT(robot->position().y, 1.5f);

  // Held while paused, the key does nothing.
  Toolkit_GameplayManager::Instance->Pause();
  eng.input().setKey(content::FootControls::kFlyKey, true);
  frames(2);
  eng.input().setKey(content::FootControls::kFlyKey, false);
  frames(1);
  EXPECT_TRUE(player->fly);
  Toolkit_GameplayManager::Instance->Resume();

  eng.input().setKey(content::FootControls::kFlyKey, true);
  frames(1);
  eng.input().setKey(content::FootControls::kFlyKey, false);
  seconds(2);  // falls back down
  EXPECT_FALSE(player->fly);
  EXPECT_TRUE(player->aim);  // given back
  EXPECT_NEAR(robot->position().y, 0, 0.05f);

  int jumpLandings = 0;
  walker->onJumpLanded.addListener([&] { ++jumpLandings; });
  eng.input().setKey(content::FootControls::kJumpKey, true);
  frames(3);
  eng.input().setKey(content::FootControls::kJumpKey, false);
  float top = 0;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    top = std::max(top, robot->position().y);
  }
  EXPECT_GT(top, 1);
  EXPECT_EQ(jumpLandings, 1);
  EXPECT_NEAR(robot->position().y, 0, 0.05f);
  EXPECT_TRUE(player->aim);
  EXPECT_TRUE(walker->jumpLandEffect && walker->jumpLandEffect->activeSelf());
  // The game plays on after the landing: the gun's ray finds the block ahead and fires.
  const int before = player->weaponEssentials.PlayerWeaponEssentials.count;
  eng.input().setKey(Kavrex_GameManger::kFootFireKey, true);
  frames(10);
  eng.input().setKey(Kavrex_GameManger::kFootFireKey, false);
  frames(1);
  EXPECT_GT(player->weaponEssentials.PlayerWeaponEssentials.count, before + 5);
}

TEST_F(GameplayFootTest, PausedTheViewHoldsStill) {
  const float yaw = view->yaw, pitch = view->pitch;
  Toolkit_GameplayManager::Instance->Pause();
  for (int i = 0; i < 10; ++i) {
    eng.input().addAxisDelta("Mouse X", 15);
    eng.input().addAxisDelta("Mouse Y", 5);
    frames(1);
  }
  EXPECT_FLOAT_EQ(view->yaw, yaw);
  EXPECT_FLOAT_EQ(view->pitch, pitch);
  Toolkit_GameplayManager::Instance->Resume();
  eng.input().addAxisDelta("Mouse X", 10);
  frames(1);
  EXPECT_NEAR(view->yaw, yaw + 15, 1e-3f);
}

// On a desktop the left mouse button fires: held in the view it holds the form's fire key, a
// press on a control is the control's, and letting go lets go of the key.
TEST_F(GameplayFootTest, TheLeftMouseButtonInTheViewFires) {
  struct Case {
    const char* name;
    Vec2 at;
    Controler form;
    int firing;  // the key held while the button is down, -1 for none
  } cases[] = {
      {"in the view on foot", {640, 300}, Controler::player, Kavrex_GameManger::kFootFireKey},
      {"in the view in a vehicle", {640, 300}, Controler::car, Kavrex_GameManger::kVehicleFireKey},
      {"on the pause button", {1222, 44}, Controler::player, -1},
  };
  Input& in = eng.input();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->Controler = c.form;
    in.setMousePosition(c.at);
    in.setKey(key::Mouse0, true);
    frames(2);
    for (int k : {Kavrex_GameManger::kFootFireKey, Kavrex_GameManger::kVehicleFireKey})
      EXPECT_EQ(in.getKey(k), k == c.firing) << "key " << k;
    in.setKey(key::Mouse0, false);
    frames(2);
    EXPECT_FALSE(in.getKey(Kavrex_GameManger::kFootFireKey));
    EXPECT_FALSE(in.getKey(Kavrex_GameManger::kVehicleFireKey));
  }
}

}  // namespace
