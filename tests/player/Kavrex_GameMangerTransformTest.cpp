#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeTutorial.h"
#include "kits/OrbitCamera.h"
#include "kits/Radar.h"
#include "kits/VehicleController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueBackend.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressStore.h"
#include "vehicles/VehicleSceneController.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

// Everything the form changes touch, laid out as a scene would: the back buttons sit in the
// own-vehicle panel, which sits in the driving panel with the public-vehicle panel.
struct FormRig {
  Engine eng;
  Kavrex_GameManger* gm = nullptr;
  GameObject *robotRoot, *robot, *robotModel, *car, *bike, *dino, *dinoModel, *pub2, *pub3;
  GameObject *foot, *carControls, *own, *pub, *dinoControls, *carBack, *bikeBack;
  GameObject *playerCam, *carCam, *bikeCam, *dinoCam, *pub3Cam;
  GameObject *target, *particle, *blast, *popUp;
  std::vector<GameObject*> triggers;
  Radar* radar = nullptr;
  OrbitCamera* orbit = nullptr;
  VehicleSceneController* vehicles = nullptr;
  std::vector<DinoController> dinoRecords;

  explicit FormRig(int roboId = 0) {
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
    ProgressStore::current().setInt("RoboId", roboId);
    gm = &eng.createObject("Player").addComponent<Kavrex_GameManger>();
    Kavrex_GameManger& p = *gm;

    robotRoot = &obj("RobotRoot");
    robot = &obj("Robot", robotRoot);
    robot->tag = "Player";
    robotModel = &obj("RobotModel", robot);
    p.Robo = &robotModel->addComponent<Animator>();
    p.playerComponent.aimControler = AnimatorController::create("RobotAim");
    p.playerComponent.PlayerAvatar = Avatar::create("Robot");
    p.playerComponent.parent = robotRoot;
    p.playerComponent.player = &robot->transform();
    p.playerComponent.tranformationObj = &obj("RobotTransformation", nullptr, false);
    p.playerComponent.DinotranformationObj = &obj("DinoBackTransformation", nullptr, false);
    foot = &obj("FootControls");
    p.playerComponent.playerControls = foot;
    playerCam = &obj("PlayerCam");
    p.playerComponent.playerCamera = playerCam;

    carControls = &obj("CarControls", nullptr, false);
    own = &obj("OwnVehicleControls", carControls);
    pub = &obj("PublicVehicleControls", carControls);
    carBack = &obj("CarBack", own);
    bikeBack = &obj("BikeBack", own);
    p.carComponent.carControls = carControls;
    p.PLayerCarControls = own;
    p.PublicCarControls = pub;
    p.cartransforbtn = carBack;
    p.biketransforbtn = bikeBack;

    carCam = &obj("CarCam", nullptr, false);
    bikeCam = &obj("BikeCam", nullptr, false);
    car = &vehicle("Car", carCam);
    bike = &vehicle("Bike", bikeCam);
    pub2 = &vehicle("Public2", &obj("Public2Cam", nullptr, false));
    pub3Cam = &obj("Public3Cam", nullptr, false);
    pub3 = &vehicle("Public3", pub3Cam);
    pub3->transform().setPosition({40, 0, 40});
    p.carComponent.playerCar = &car->transform();
    p.carComponent.tranformationObj = &obj("CarTransformation", nullptr, false);
    p.carComponent.parent = &obj("CarRoot");
    p.carComponent.carCamera = carCam;
    p.bikeComponent.bike = &bike->transform();
    p.bikeComponent.transformPArticle = &obj("BikeParticle");
    p.bikeComponent.bikeCamera = bikeCam;

    dino = &obj("Dino", nullptr, false);
    obj("DinoShell", dino);
    dinoModel = &obj("DinoModel", dino, false);
    for (int i = 0; i < 3; ++i)
      dinoRecords.push_back({AnimatorController::create("DinoAim" + std::to_string(i)),
                             Avatar::create("Dino" + std::to_string(i))});
    p.dinoComponent.dinoControllers = dinoRecords;
    p.dinoComponent.Dino = &dino->transform();
    p.dinoComponent.tranformationObj = &obj("DinoTransformation", nullptr, false);
    dinoControls = &obj("DinoControls", nullptr, false);
    p.dinoComponent.dinoControls = dinoControls;
    dinoCam = &obj("DinoCam");
    p.dinoComponent.dinoCamera = dinoCam;

    target = &obj("Target", robot);
    p.target = target;
    GameObject& radarObj = obj("Radar");
    radar = &radarObj.addComponent<Radar>();
    radar->track(&robot->transform(), playerCam);
    p.radarSystem = &radarObj;
    GameObject& camObj = obj("OrbitCam");
    orbit = &camObj.addComponent<OrbitCamera>();
    orbit->setEnabled(false);  // only its depth is looked at here
    p.camera = &camObj;
    GameObject& vsc = obj("VehicleScene");
    vehicles = &vsc.addComponent<VehicleSceneController>();
    vehicles->setEnabled(false);
    vehicles->vehicles = {car, bike, pub2, pub3};
    p.carControler = &vsc;
    particle = &obj("TransformParticle", nullptr, false);
    p.TransformParticle = particle;
    blast = &obj("BlastCar", nullptr, false);
    p.BLASTCAR = blast;
    popUp = &obj("RewardPopUp");
    p.rewardAdPopUP = popUp;
    triggers = {&obj("Trigger0"), &obj("Trigger1")};
    p.gameEssentials.Triggers = {triggers[0], triggers[1]};

    p.CheckControler(1);
    robot->transform().setPosition({5, 0, 7});
    robot->transform().setEulerAngles({0, 90, 0});
    eng.frame(kFrame);
  }

  GameObject& obj(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject& g = eng.createObject(name, parent ? &parent->transform() : nullptr);
    g.setActive(active);
    return g;
  }
  GameObject& vehicle(const std::string& name, GameObject* cam) {
    GameObject& g = obj(name, nullptr, false);
    auto& v = g.addComponent<VehicleController>();
    v.cameras.push_back({cam});
    return g;
  }
  VehicleController& controller(GameObject* g) { return *g->getComponent<VehicleController>(); }
  void seconds(float s) {
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) eng.frame(kFrame);
  }
  float depth() const { return orbit->cameraOffset.z; }
};

// What a person sees of the form: bodies, panels, back buttons, radar, camera depth.
struct Seen {
  int form;
  bool robot, car, bike, dino, public3;
  bool foot, carControls, own, pub, dinoControls;
  bool carBack, bikeBack;
  std::string radarBody, radarCam;
  std::optional<float> depth;  // none: not looked at
};

Seen look(const FormRig& r, bool withDepth) {
  auto on = [](const GameObject* g) { return g->activeInHierarchy(); };
  const Transform* t = r.radar->tracked.get();
  const GameObject* c = r.radar->camera.get();
  Seen s{static_cast<int>(r.gm->Controler),
         on(r.robot),
         on(r.car),
         on(r.bike),
         on(r.dino) && on(r.dinoModel),
         on(r.pub3),
         on(r.foot),
         on(r.carControls),
         on(r.own),
         on(r.pub),
         on(r.dinoControls),
         on(r.carBack),
         on(r.bikeBack),
         t ? t->gameObject().name : "",
         c ? c->name : "",
         std::nullopt};
  if (withDepth) s.depth = r.depth();
  return s;
}

void expectSeen(const Seen& want, const Seen& got) {
  EXPECT_EQ(got.form, want.form);
  EXPECT_EQ(got.robot, want.robot) << "robot body";
  EXPECT_EQ(got.car, want.car) << "car body";
  EXPECT_EQ(got.bike, want.bike) << "bike body";
  EXPECT_EQ(got.dino, want.dino) << "dinosaur body";
  EXPECT_EQ(got.public3, want.public3) << "public vehicle";
  EXPECT_EQ(got.foot, want.foot) << "foot controls";
  EXPECT_EQ(got.carControls, want.carControls) << "driving controls";
  EXPECT_EQ(got.own, want.own) << "own-vehicle controls";
  EXPECT_EQ(got.pub, want.pub) << "public-vehicle controls";
  EXPECT_EQ(got.dinoControls, want.dinoControls) << "dinosaur controls";
  EXPECT_EQ(got.carBack, want.carBack) << "car back button";
  EXPECT_EQ(got.bikeBack, want.bikeBack) << "bike back button";
  EXPECT_EQ(got.radarBody, want.radarBody) << "radar body";
  EXPECT_EQ(got.radarCam, want.radarCam) << "radar camera";
  if (want.depth) {
    EXPECT_FLOAT_EQ(*got.depth, *want.depth) << "camera depth";
  }
}

class FormChangeTest : public ::testing::Test {
 protected:
  void SetUp() override { log::setQuiet(true); }
  void TearDown() override { log::setQuiet(false); }
};

TEST_F(FormChangeTest, EachTransitionLeavesTheFormItNames) {
  // form robot car bike dino public3 | foot drive own public dinoCtl | carBack bikeBack | radar
  const Seen robot{1,     true,  false, false, false, false,   true,        false,
                   false, false, false, false, false, "Robot", "PlayerCam", -6.f};
  const Seen ownCar{2,    false, true,  false, false, false, false,    true,
                    true, false, false, true,  false, "Car", "CarCam", std::nullopt};
  const Seen ownBike{4,    false, false, true,  false, false,  false,     true,
                     true, false, false, false, true,  "Bike", "BikeCam", std::nullopt};
  const Seen dinosaur{3,     true,  false, false, true,  false,   false,       false,
                      false, false, true,  false, false, "Robot", "PlayerCam", -12.63f};
  const Seen publicCar{1,     false, false, false, false, true,      false,        true,
                       false, true,  false, false, false, "Public3", "Public3Cam", std::nullopt};
  Seen robotOnFoot = robot;
  robotOnFoot.depth.reset();  // leaving a vehicle does not touch the camera

  FormRig r;
  struct Step {
    const char* what;
    std::function<void()> act;
    const Seen& want;
  };
  const Step steps[] = {
      {"robot to car", [&] { r.gm->CheckControler(2), r.gm->Transform(); }, ownCar},
      {"car to robot", [&] { r.gm->CheckControler(1), r.gm->Transform(); }, robot},
      {"robot to bike", [&] { r.gm->CheckControler(4), r.gm->Transform(); }, ownBike},
      {"bike to robot", [&] { r.gm->TransformbiketoRobo(); }, robot},
      {"robot to dinosaur", [&] { r.gm->CheckControler(3), r.gm->Transform(); }, dinosaur},
      {"dinosaur to robot", [&] { r.gm->CheckControler(1), r.gm->TransformRobo(); }, robot},
      {"robot to public vehicle", [&] { r.gm->carid = 3, r.gm->EnterVehicle(); }, publicCar},
      {"out of the public vehicle", [&] { r.controller(r.pub3).Exit(); }, robotOnFoot},
  };
  r.controller(r.pub3).onExited.addListener([&](VehicleController& v) { r.gm->vehicleLeft(v); });
  expectSeen(robot, look(r, true));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    r.seconds(2);
    expectSeen(s.want, look(r, s.want.depth.has_value()));
  }
}

TEST_F(FormChangeTest, TheNewBodyStandsWhereTheOldOneStoodAndTheCameraFollowsIt) {
  struct Case {
    const char* what;
    int form;
    GameObject* FormRig::*body;
  };
  for (Case c : {Case{"car", 2, &FormRig::car}, Case{"bike", 4, &FormRig::bike},
                 Case{"dinosaur", 3, &FormRig::dino}}) {
    SCOPED_TRACE(c.what);
    FormRig r;
    r.gm->CheckControler(c.form);
    r.gm->Transform();
    r.seconds(0.5f);
    const Transform& body = (r.*c.body)->transform();
    EXPECT_EQ(body.position(), (Vec3{5, 0, 7}));
    EXPECT_NEAR(body.eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(r.target->transform().parent(), &body);
    EXPECT_EQ(r.target->transform().position(), (Vec3{5, 0, 7}));
  }
}

TEST_F(FormChangeTest, OwnVehiclesSeatTheDriverInTheirEntry) {
  for (int form : {2, 4}) {
    FormRig r;
    r.gm->CheckControler(form);
    r.gm->Transform();
    r.seconds(0.1f);
    GameObject* body = form == 2 ? r.car : r.bike;
    EXPECT_EQ(r.vehicles->currentVehicle, form == 2 ? 0 : 1);
    EXPECT_EQ(r.vehicles->vehicleCode.get(), &r.controller(body));
    EXPECT_TRUE(r.controller(body).playerInside);
  }
}

TEST_F(FormChangeTest, WithNoFormTheSequenceChangesNothing) {
  for (int form : {0, 7}) {
    SCOPED_TRACE(form);
    FormRig r;
    r.gm->Controler = static_cast<Controler>(form);
    r.gm->aim = true;
    const Seen before = look(r, true);
    std::vector<bool> shown;
    for (const Transform* t : r.eng.roots()) shown.push_back(t->gameObject().activeSelf());
    r.gm->Transform();
    r.seconds(1);
    expectSeen(before, look(r, true));
    std::vector<bool> after;
    for (const Transform* t : r.eng.roots()) after.push_back(t->gameObject().activeSelf());
    EXPECT_EQ(after, shown);
    EXPECT_TRUE(r.gm->aim);
    EXPECT_FALSE(r.gm->dino);
    EXPECT_EQ(r.target->transform().parent(), &r.robot->transform());
  }
}

TEST_F(FormChangeTest, TheDinosaurTakesTheAnimatorRecordOfTheStoredRobot) {
  struct Case {
    int roboId;
    int record;  // -1: none fits, the robot's own stays
  };
  for (Case c : {Case{0, 0}, Case{2, 2}, Case{3, -1}, Case{-1, -1}}) {
    SCOPED_TRACE(c.roboId);
    FormRig r(c.roboId);
    r.gm->Robo->setController(r.gm->playerComponent.aimControler);
    LogCapture logs;
    r.gm->CheckControler(3);
    r.gm->Transform();
    r.seconds(0.1f);
    if (c.record >= 0) {
      EXPECT_EQ(r.gm->Robo->controller(), r.dinoRecords[c.record].aimControler);
      EXPECT_EQ(r.gm->Robo->avatar(), r.dinoRecords[c.record].dinoAvatar);
      EXPECT_FALSE(logs.contains(LogLevel::Error, "Kavrex_GameManger"));
    } else {
      EXPECT_EQ(r.gm->Robo->controller(), r.gm->playerComponent.aimControler);
      EXPECT_TRUE(logs.contains(LogLevel::Error, "no dinosaur animator record"));
    }
    // The change itself goes on either way.
    EXPECT_TRUE(r.gm->dino);
    EXPECT_TRUE(r.dinoModel->activeInHierarchy());
    // And back: the robot's own animator again.
    r.gm->TransformRobo();
    r.seconds(0.1f);
    EXPECT_EQ(r.gm->Robo->controller(), r.gm->playerComponent.aimControler);
    EXPECT_EQ(r.gm->Robo->avatar(), r.gm->playerComponent.PlayerAvatar);
    EXPECT_FALSE(r.gm->dino);
    EXPECT_TRUE(r.gm->aim);
  }
}

TEST_F(FormChangeTest, BackFromTheBikeTheAimStanceFlickersOffForHalfASecond) {
  FormRig r;
  r.gm->CheckControler(4);
  r.gm->Transform();
  r.seconds(1);
  r.gm->TransformbiketoRobo();
  EXPECT_EQ(r.gm->Controler, Controler::player);
  struct Case {
    float at;  // seconds since the start
    bool aim;
  };
  float now = 0;
  for (Case c : {Case{0.1f, true}, Case{0.45f, true}, Case{0.6f, false}, Case{0.95f, false},
                 Case{1.1f, true}, Case{3, true}}) {
    r.seconds(c.at - now);
    now = c.at;
    EXPECT_EQ(r.gm->aim, c.aim) << c.at;
  }
}

TEST_F(FormChangeTest, APublicVehicleTakesTheRobotsPlaceAfterOnePointSevenSeconds) {
  struct Case {
    int carid;
    int hiddenTrigger;
  };
  for (Case c : {Case{3, 1}, Case{2, 0}}) {
    SCOPED_TRACE(c.carid);
    FormRig r;
    GameObject* vehicleObj = c.carid == 3 ? r.pub3 : r.pub2;
    vehicleObj->transform().setPosition({40, 0, 40});
    r.gm->carid = c.carid;
    r.gm->EnterVehicle();
    // At once: the zone of that vehicle goes, the driver is seated, the effect is on the robot.
    EXPECT_FALSE(r.triggers[c.hiddenTrigger]->activeSelf());
    EXPECT_TRUE(r.triggers[1 - c.hiddenTrigger]->activeSelf());
    EXPECT_EQ(r.vehicles->currentVehicle, c.carid);
    EXPECT_EQ(r.vehicles->vehicleCode.get(), &r.controller(vehicleObj));
    EXPECT_TRUE(r.controller(vehicleObj).playerInside);
    EXPECT_TRUE(r.particle->activeSelf());
    EXPECT_EQ(r.particle->transform().parent(), &r.robot->transform());
    EXPECT_FALSE(r.popUp->activeSelf());
    EXPECT_FALSE(r.foot->activeSelf());

    r.seconds(1.65f);
    EXPECT_EQ(vehicleObj->transform().position(), (Vec3{40, 0, 40}));
    EXPECT_TRUE(r.robotRoot->activeSelf());
    r.seconds(0.1f);
    EXPECT_EQ(vehicleObj->transform().position(), (Vec3{5, 0, 7}));
    EXPECT_NEAR(vehicleObj->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_TRUE(vehicleObj->activeSelf());
    EXPECT_EQ(r.target->transform().parent(), &vehicleObj->transform());
    EXPECT_FALSE(r.robotRoot->activeSelf());
    EXPECT_EQ(r.particle->transform().parent(), nullptr);
    EXPECT_FALSE(r.particle->activeSelf());
    EXPECT_EQ(r.radar->tracked.get(), &vehicleObj->transform());
  }
}

TEST_F(FormChangeTest, TheTransformationEffectStaysOnTheRobotUntilAPublicVehicleIsEntered) {
  FormRig r;
  r.gm->CheckControler(3);
  r.gm->Transform();
  r.seconds(1);
  EXPECT_TRUE(r.particle->activeInHierarchy());
  EXPECT_EQ(r.particle->transform().parent(), &r.robot->transform());
  r.gm->CheckControler(1);
  r.gm->TransformRobo();
  r.seconds(2);
  EXPECT_TRUE(r.particle->activeInHierarchy());
  r.gm->carid = 3;
  r.gm->enter();  // the pop-up's other name for EnterVehicle
  r.seconds(1.6f);
  EXPECT_TRUE(r.particle->activeSelf());
  r.seconds(0.2f);
  EXPECT_FALSE(r.particle->activeSelf());
}

TEST_F(FormChangeTest, LeavingAVehicleLeavesTheBlastWhereItStood) {
  FormRig r;
  r.gm->carid = 3;
  r.gm->EnterVehicle();
  r.seconds(2);
  r.pub3->transform().setPosition({-3, 0, 12});
  r.gm->vehicleLeft(r.controller(r.pub3));
  EXPECT_TRUE(r.blast->activeSelf());
  EXPECT_EQ(r.blast->transform().position(), (Vec3{-3, 0, 12}));
  EXPECT_TRUE(r.robotRoot->activeSelf());
  EXPECT_TRUE(r.foot->activeSelf());
  EXPECT_FALSE(r.carControls->activeSelf());
  EXPECT_FALSE(r.pub->activeSelf());
  EXPECT_EQ(r.radar->tracked.get(), &r.robot->transform());
  EXPECT_EQ(r.radar->camera.get(), r.playerCam);
}

// Back on foot from any vehicle the camera follows the robot again; from its own car or bike the
// robot is the robot again (its guns, its stance, its camera), while from a public car the form
// it had stays. A second exit plays the blast again.
TEST_F(FormChangeTest, LeavingAVehicleGivesTheRobotBackItsCameraAndItsForm) {
  struct Case {
    const char* name;
    Controler form;
    bool publicCar;
    Controler after;
  } cases[] = {
      {"own car", Controler::car, false, Controler::player},
      {"own bike", Controler::bike, false, Controler::player},
      {"public car from the robot", Controler::player, true, Controler::player},
      {"public car taken as the dinosaur", Controler::dino, true, Controler::dino},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormRig r;
    struct Enables : engine::Behaviour {
      int* count = nullptr;
      void onEnable() override { ++*count; }
    };
    int blasts = 0;
    r.blast->addComponent<Enables>().count = &blasts;
    r.gm->Controler = c.form;
    r.gm->aim = false;
    GameObject* left = c.publicCar ? r.pub3 : (c.form == Controler::bike ? r.bike : r.car);
    r.target->transform().setParent(&left->transform());
    r.orbit->cameraOffset.z = -20;
    r.gm->vehicleLeft(r.controller(left));
    r.gm->vehicleLeft(r.controller(left));
    EXPECT_EQ(blasts, 2);
    EXPECT_EQ(r.target->transform().parent(), &r.robot->transform());
    EXPECT_EQ(r.gm->Controler, c.after);
    if (!c.publicCar) {
      EXPECT_TRUE(r.gm->aim);
      EXPECT_EQ(r.orbit->cameraOffset.z, -6);
    } else {
      EXPECT_EQ(r.orbit->cameraOffset.z, -20);
    }
  }
}

// The first change of each kind in the tutorial runs a lesson that turns the player back.
TEST_F(FormChangeTest, TutorialLessonsTurnThePlayerBackAndTickTheirStep) {
  struct Case {
    const char* what;
    int form;
    int step;
    float back;            // seconds after the change
    int checksBeforeBack;  // CheckTut calls by then
  };
  for (Case c :
       {Case{"dinosaur", 3, 6, 8, 1}, Case{"car", 2, 7, 8, 0}, Case{"bike", 4, 8, 11, 1}}) {
    SCOPED_TRACE(c.what);
    FormRig r;
    FakeTutorial tut;
    // The form body this change shows, and that the lesson takes away again.
    auto inForm = [&] {
      return c.form == 3 ? r.dinoModel->activeInHierarchy()
                         : (c.form == 2 ? r.car : r.bike)->activeInHierarchy();
    };
    r.gm->CheckControler(c.form);
    r.gm->Transform();
    r.seconds(5.9f);
    EXPECT_FALSE(tut.done[c.step]);
    r.seconds(0.3f);
    EXPECT_TRUE(tut.done[c.step]);
    r.seconds(c.back - 6.2f - 0.1f);
    EXPECT_TRUE(inForm());
    EXPECT_EQ(tut.checks, c.checksBeforeBack);
    r.seconds(0.2f);
    EXPECT_FALSE(inForm());
    EXPECT_TRUE(r.robot->activeInHierarchy());
    EXPECT_TRUE(r.foot->activeInHierarchy());
    EXPECT_EQ(r.gm->Controler, Controler::player);
    r.seconds(1);
    EXPECT_EQ(tut.marks[c.step], 1);
    EXPECT_EQ(tut.totalMarks(), 1);
    EXPECT_EQ(tut.checks, 1);

    // Step done: the next change of that kind stays.
    r.gm->CheckControler(c.form);
    r.gm->Transform();
    r.seconds(14);
    EXPECT_TRUE(inForm());
    EXPECT_EQ(tut.totalMarks(), 1);
  }
}

TEST_F(FormChangeTest, OutsideTheTutorialNoLessonRuns) {
  for (int form : {2, 3, 4}) {
    FormRig r;
    r.gm->CheckControler(form);
    r.gm->Transform();
    r.seconds(14);
    EXPECT_EQ(static_cast<int>(r.gm->Controler), form);
    EXPECT_FALSE(r.foot->activeInHierarchy()) << form;
  }
}

TEST_F(FormChangeTest, ALessonWhoseTutorialEndedStopsWhereItFindsNone) {
  FormRig r;
  auto tut = std::make_unique<FakeTutorial>();
  r.gm->CheckControler(2);
  r.gm->Transform();
  r.seconds(3);
  tut.reset();
  r.seconds(10);
  EXPECT_TRUE(r.car->activeInHierarchy());
  EXPECT_EQ(r.gm->Controler, Controler::car);
}

// A scene without any of the references still runs every sequence to its end.
TEST_F(FormChangeTest, MissingSceneReferencesAreSkipped) {
  ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
  Engine eng;
  FakeTutorial tut;
  auto& p = eng.createObject("Player").addComponent<Kavrex_GameManger>();
  p.carControler = &eng.createObject("EmptyVehicleScene");  // no controller on it
  eng.frame(kFrame);
  for (int form : {2, 4, 3, 1}) {
    p.CheckControler(form);
    p.Transform();
  }
  p.TransformRobo();
  p.TransformbiketoRobo();
  p.carid = 3;
  p.EnterVehicle();
  p.totTransformWait();
  p.totcartransform();
  p.totBikeTransform();
  for (int i = 0; i < 15 * 60; ++i) eng.frame(kFrame);
  EXPECT_EQ(p.Controler, Controler::player);
  EXPECT_TRUE(tut.done[6] && tut.done[7] && tut.done[8]);
}

TEST_F(FormChangeTest, StartersAreCallableByName) {
  const char* names[] = {"Transform",       "TransformRobo",   "TransformbiketoRobo",
                         "EnterVehicle",    "enter",           "totTransformWait",
                         "totcartransform", "totBikeTransform"};
  FormRig r;
  r.gm->CheckControler(2);
  ASSERT_TRUE(r.gm->callMethod("Transform"));
  r.seconds(0.1f);
  EXPECT_TRUE(r.car->activeInHierarchy());
  for (const char* n : names) EXPECT_TRUE(r.gm->callMethod(n)) << n;
  EXPECT_FALSE(r.gm->callMethod("transform"));
}

TEST_F(FormChangeTest, ThePlayerPublishesItsPanelsAndFormAndWithdrawsThem) {
  FormRig r;
  ASSERT_EQ(DriverPanels::current(), r.gm);
  ASSERT_EQ(PlayerForm::current(), r.gm);
  r.carControls->setActive(false);
  r.own->setActive(true);
  DriverPanels::current()->driverGotIn();
  EXPECT_TRUE(r.carControls->activeSelf());
  EXPECT_TRUE(r.pub->activeSelf());
  EXPECT_FALSE(r.own->activeSelf());
  r.own->setActive(true);
  DriverPanels::current()->driverGotOut();
  EXPECT_FALSE(r.carControls->activeSelf());
  EXPECT_FALSE(r.pub->activeSelf());
  EXPECT_FALSE(r.own->activeSelf());

  struct Case {
    int form;
    bool fly;
    bool robot;
  };
  for (Case c : {Case{1, false, true}, Case{1, true, true}, Case{2, false, false},
                 Case{3, false, false}, Case{4, true, false}}) {
    r.gm->CheckControler(c.form);
    r.gm->fly = c.fly;
    const PlayerForm& f = *PlayerForm::current();
    EXPECT_EQ(f.robotForm(), c.robot) << c.form;
    EXPECT_EQ(f.flying(), c.fly) << c.form;
    EXPECT_EQ(f.formAnimator(), r.gm->Robo.get());
    EXPECT_EQ(f.footControls(), r.foot);
  }

  r.eng.destroy(r.gm->gameObject());
  r.eng.frame(kFrame);
  EXPECT_EQ(DriverPanels::current(), nullptr);
  EXPECT_EQ(PlayerForm::current(), nullptr);
}

}  // namespace
