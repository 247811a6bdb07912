// The forms in the gameplay scene: a stopped game stops every form, the vehicle scene included,
// and the level start of each vehicle mode puts the player in its form.
#include <gtest/gtest.h>

#include <string>

#include "../support/GameplayStart.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ModeTable.h"
#include "vehicles/VehicleSceneController.h"

namespace {

using engine::GameObject;
using engine::Vec3;

struct GameplayFormsTest : testsupport::LevelOneTest {
  Kavrex_GameManger* player() { return Kavrex_GameManger::instance; }
  // The body of the form the player is in.
  engine::Transform* body() {
    Kavrex_GameManger* p = player();
    switch (p->Controler) {
      case Controler::car:
        return p->carComponent.playerCar.get();
      case Controler::bike:
        return p->bikeComponent.bike.get();
      case Controler::dino:
        return p->dinoComponent.Dino.get();
      default:
        return p->playerComponent.player.get();
    }
  }
  void press(int key) {
    eng.input().setKey(key, true);
    frames(1);
    eng.input().setKey(key, false);
    frames(2);
  }
};

// Moving at full stick in each form, the pause panel stops it dead and keeps it stopped while the
// vehicle scene, which eases the time scale back to 1 by itself, is put away with it; Resume
// moves it again.
TEST_F(GameplayFormsTest, PausingStopsEveryForm) {
  struct Case {
    const char* name;
    int formKey;  // 0: the robot as it starts
    Controler form;
  } cases[] = {
      {"robot", 0, Controler::player},
      {"car", '2', Controler::car},
      {"dinosaur", '3', Controler::dino},
      {"bike", '4', Controler::bike},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::loadLevelOne(eng);
    startPlay();
    if (c.formKey) press(c.formKey);
    ASSERT_EQ(player()->Controler, c.form);
    eng.input().setAxis("Vertical", 1);
    seconds(1);
    GameObject* scene = player()->carControler.get();
    ASSERT_NE(scene, nullptr);
    Toolkit_GameplayManager::Instance->Pause();
    frames(1);
    const Vec3 stoppedAt = body()->position();
    seconds(2);
    EXPECT_EQ(eng.timeScale(), 0);
    EXPECT_FALSE(scene->activeSelf());
    EXPECT_LT(engine::distance(body()->position(), stoppedAt), 1e-4f);
    Toolkit_GameplayManager::Instance->Resume();
    seconds(1);
    EXPECT_TRUE(scene->activeSelf());
    EXPECT_EQ(eng.timeScale(), 1);
    EXPECT_GT(engine::distance(body()->position(), stoppedAt), 1);
    eng.input().setAxis("Vertical", 0);
  }
}

// Each vehicle mode starts its levels in its form, with the form's controls and its own way back.
TEST_F(GameplayFormsTest, VehicleModesStartInTheirForm) {
  struct Case {
    int mode;
    Controler form;
    const char* shownBody;
    const char* backButton;
  } cases[] = {
      {1, Controler::car, "PlayerCar", "Canvas/CarControls/PlayerCarControls/CarToRobot"},
      {2, Controler::dino, "Dino/DinoBody", "Canvas/DinoControls/DinoToRobot"},
      {3, Controler::bike, "PlayerBike", "Canvas/CarControls/PlayerCarControls/BikeToRobot"},
  };
  for (const Case& c : cases) {
    const std::string mode(ModeTable::name(c.mode));
    SCOPED_TRACE(mode);
    testsupport::installLevelOneStore();
    ProgressStore::current().setInt(progresskeys::kMode, c.mode);
    ProgressStore::current().setInt(progresskeys::selectedLevel(mode), 0);
    eng.loadSceneNow(eng.sceneIndex(scenes::kGameplay));
    startPlay();
    EXPECT_EQ(player()->Controler, c.form);
    GameObject* shown = eng.find(c.shownBody);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->activeInHierarchy());
    GameObject* back = eng.find(c.backButton);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->activeInHierarchy());
    EXPECT_FALSE(eng.find("Canvas/PlayerControls")->activeSelf());
  }
}

}  // namespace
