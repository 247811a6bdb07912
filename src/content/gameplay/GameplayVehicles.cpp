// The drivable vehicles: the robot's own car and bike, the public cars that wait at their
// pick-up points, and the vehicle scene that drives whichever one the player is in.
#include "content/gameplay/GameplayBuild.h"

#include <string>

#include "content/FormModels.h"
#include "content/GameplayLevels.h"
#include "content/MenuStopsDriving.h"
#include "content/SceneBuilder.h"
#include "content/Sounds.h"
#include "kits/VehicleCameras.h"
#include "kits/VehicleController.h"
#include "kits/VehicleSkidMarks.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastVehicle.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "player/Kavrex_GameManger.h"
#include "services/Kavrex_AdCaller.h"
#include "vehicles/ExampleSceneFree.h"
#include "vehicles/VehicleSceneController.h"
#include "world/Kavrex_OnTrigger.h"
#include "world/Kavrex_Spinner.h"

namespace content::gameplay {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;
using engine::VehicleController;

namespace {

// What wheels stand on and cameras keep out of: the world, not triggers or the player's own
// parts.
constexpr engine::LayerMask kGround = engine::Physics::layerBit(0) | engine::Physics::layerBit(2) |
                                      engine::Physics::layerBit(kLayerEnemies);

void addCameras(SceneBuilder& b, GameObject& v, VehicleController& vc, Vec3 followOffset) {
  GameObject& cams = b.object("Cameras", &v);
  auto camera = [&](const char* name) -> GameObject& {
    GameObject& c = b.hidden(name, &cams);
    c.tag = "MainCamera";
    c.addComponent<engine::Camera>().nearClipPlane = vc.cameraSettings.nearPlane;
    return c;
  };
  GameObject& follow = camera("FollowCamera");
  auto& f = follow.addComponent<engine::VehicleFollowCamera>();
  f.vehicle = &vc;
  f.offset = followOffset;
  GameObject& orbit = camera("OrbitalCamera");
  orbit.addComponent<engine::VehicleOrbitalCamera>().vehicle = &vc;
  GameObject& seat = camera("FirstPersonCamera");
  seat.addComponent<engine::VehicleFirstPersonCamera>().vehicle = &vc;
  using Kind = VehicleController::CameraKind;
  vc.cameras = {{&follow, Kind::Follow}, {&orbit, Kind::Orbital}, {&seat, Kind::FirstPerson}};
}

void addSounds(GameObject& v, VehicleController& vc) {
  auto source = [&](std::shared_ptr<engine::AudioClip> clip, bool loop, float volume) {
    GameObject& g = v.engine().createObject("Sound", &v.transform());
    auto& s = g.addComponent<engine::AudioSource>();
    s.clip = std::move(clip);
    s.loop = loop;
    s.volume = volume;
    s.playOnAwake = false;
    return &s;
  };
  vc.engineSound = source(sounds::engineHum(), true, 0.5f);
  vc.skidSound = source(sounds::tyreSkid(), true, 0.6f);
  vc.collisionClip = sounds::crash();
  // It plays the crash clip as a one-shot at the record's volume; the source adds none of its own.
  vc.collisionSound = source(nullptr, false, 1);
}

// The body that drives: the chassis collider, a dynamic body whose origin stands on the ground
// (a low centre of mass keeps it on its wheels), and the wheels where the model has them.
VehicleController& chassis(GameObject& v, Vec3 size, float mass) {
  // The player's while driven: the soldiers' bullets hurt it.
  v.tag = "Player";
  v.layer = kLayerPlayer;
  box(v, size, {0, 0.3f + size.y / 2, 0});
  v.addComponent<engine::Rigidbody>().setMass(mass);
  auto& rv = v.addComponent<engine::RaycastVehicle>();
  rv.groundMask = kGround;
  // Soldiers and chasers keep out from under it: standing there they hold it off its wheels.
  v.addComponent<engine::NavMeshObstacle>().radius = std::max(size.x, size.z) / 2;
  return v.addComponent<VehicleController>();
}

}  // namespace

Vehicle buildCar(SceneBuilder& b, const std::string& name, engine::Color paint) {
  GameObject& car = b.hidden(name);
  CarModel m = buildCarModel(car, paint);
  VehicleController& vc = chassis(car, {1.9f, 1.1f, 4.3f}, 1200);
  auto& rv = *car.getComponent<engine::RaycastVehicle>();
  for (int i = 0; i < 4; ++i) {
    const Vec3 at = m.wheels[i]->position();
    // Front wheels steer, rear ones drive and take the hand brake.
    rv.addWheel({{at.x, at.y + 0.3f, at.z}, m.wheelRadius, 0.3f, i < 2, i >= 2, i >= 2});
    vc.wheelVisuals.push_back(m.wheels[i]);
  }
  vc.doors = {&b.object("Door", &car, {-1.4f, 0, 0.4f})};
  addCameras(b, car, vc, {0, 3, -8});
  addSounds(car, vc);
  car.addComponent<engine::VehicleSkidMarks>();
  return {&car, &vc};
}

Vehicle buildBike(SceneBuilder& b, const std::string& name, engine::Color paint) {
  GameObject& bike = b.hidden(name);
  BikeModel m = buildBikeModel(bike, paint);
  VehicleController& vc = chassis(bike, {0.6f, 1, 2.1f}, 300);
  auto& rv = *bike.getComponent<engine::RaycastVehicle>();
  rv.upright = true;
  rv.rollInfluence = 0;
  vc.maxSpeedKmh = 180;
  vc.maxEngineForce = 2200;
  for (int i = 0; i < 2; ++i) {
    const Vec3 at = m.wheels[i]->position();
    // The front wheel steers, the rear one drives and takes the hand brake.
    rv.addWheel({{0, at.y + 0.3f, at.z}, m.wheelRadius, 0.3f, i == 0, i == 1, i == 1});
    vc.wheelVisuals.push_back(m.wheels[i]);
  }
  vc.doors = {&b.object("Door", &bike, {-1, 0, 0})};
  addCameras(b, bike, vc, {0, 2.4f, -6.5f});
  addSounds(bike, vc);
  bike.addComponent<engine::VehicleSkidMarks>();
  return {&bike, &vc};
}

void buildPlayerVehicles(SceneBuilder& b, Kavrex_GameManger& p) {
  // They stand outside the rig, which is put away while the robot drives.
  Vehicle car = buildCar(b, "PlayerCar", {0.15f, 0.25f, 0.7f, 1});
  p.carComponent.playerCar = &car.root->transform();
  p.carComponent.carCamera = car.controller->cameras[0].camera;
  auto& cw = p.weaponEssentials.carWeaponEssentials;
  cw.range = kVehicleRange;
  for (int i = 0; i < 2; ++i) {
    // The car's ray runs backwards along its muzzle, so the muzzles face the rear.
    GameObject& m =
        b.object("Muzzle" + std::to_string(i), car.root, {i ? 0.6f : -0.6f, 1.2f, 2}, {0, 180, 0});
    cw.spawnPosition.push_back(&m.transform());
  }

  Vehicle bike = buildBike(b, "PlayerBike", {0.1f, 0.3f, 0.85f, 1});
  p.bikeComponent.bike = &bike.root->transform();
  p.bikeComponent.bikeCamera = bike.controller->cameras[0].camera;
  auto& bw = p.weaponEssentials.bikeWeaponEssentials;
  bw.rayTransform = &b.object("RayPos", bike.root, {0, 1.2f, 1.2f}).transform();
  for (int i = 0; i < 2; ++i)
    bw.spawnPosition.push_back(
        &b.object("Muzzle" + std::to_string(i), bike.root, {i ? 0.4f : -0.4f, 1, 1.1f})
             .transform());
}

void buildVehicleScene(SceneBuilder& b, Kavrex_GameManger& p, const Ui& ui,
                       const std::vector<engine::Ref<engine::GameObject>>& stoppingPanels,
                       bool touch) {
  GameObject& ads = b.object("Ads");
  ads.addComponent<Kavrex_AdCaller>();

  // The public cars wait out of sight; taking one brings it to where the robot stands.
  GameObject& publicCars = b.object("PublicCars");
  GameObject& pickUps = b.object("PickUps");
  std::vector<Ref<GameObject>> vehicles{Ref<GameObject>(&p.carComponent.playerCar->gameObject()),
                                        Ref<GameObject>(&p.bikeComponent.bike->gameObject())};
  static constexpr engine::Color kPaints[] = {
      {0.9f, 0.75f, 0.1f, 1}, {0.85f, 0.85f, 0.88f, 1}, {0.2f, 0.6f, 0.3f, 1}};
  Ref<Kavrex_GameManger> pc(p);
  Ref<GameObject> popUp = ui.carPopUp;
  for (int i = 0; i < static_cast<int>(std::size(kPublicCarSpots)); ++i) {
    const int carid = 2 + i;
    Vehicle v = buildCar(b, "PublicCar" + std::to_string(i + 1), kPaints[i % 3]);
    v.root->transform().setParent(&publicCars.transform());
    vehicles.push_back(v.root);

    // The pick-up point: a painted pad whose look is picked at random, a trigger that says
    // which car it gives, and the pop-up that offers it.
    GameObject& pad = b.object("PickUp" + std::to_string(i + 1), &pickUps, kPublicCarSpots[i]);
    pad.tag = "PublicCar";
    pad.layer = kLayerTriggers;
    box(pad, {4, 2, 5}, {0, 1, 0}).setIsTrigger(true);
    for (int k = 0; k < 3; ++k) {
      GameObject& look = b.object("Look" + std::to_string(k), &pad);
      model(look, engine::PrimitiveType::Box, kPaints[(i + k) % 3], {3.2f, 0.04f, 4.6f},
            {0, 0.03f, 0});
      model(look, engine::PrimitiveType::Cylinder, {1, 1, 1, 1}, {0.25f, 1.2f, 0.25f},
            {1.9f, 1.2f, 2.5f});
      // A marker turning over the pad, seen from down the street.
      GameObject& marker = b.object("Marker", &look, {0, 3.2f, 0});
      model(marker, engine::PrimitiveType::Box, {0.3f, 1, 0.5f, 1}, {0.6f, 0.6f, 0.6f})
          .transform()
          .setLocalEulerAngles({45, 0, 45});
      marker.addComponent<Kavrex_Spinner>().Y = 90;
    }
    auto& trigger = pad.addComponent<Kavrex_OnTrigger>();
    trigger.carid = carid;
    // Offered to the robot on foot; a vehicle driving over the pad is not asked.
    Ref<GameObject> foot = p.playerComponent.playerControls;
    trigger.OEnter.addListener([popUp, foot] {
      if (popUp && foot && foot->activeInHierarchy()) popUp->setActive(true);
    });
    trigger.OnExit.addListener([popUp] {
      if (popUp) popUp->setActive(false);
    });
    p.gameEssentials.Triggers.push_back(&pad);
  }
  p.rewardAdPopUP = ui.carPopUp;

  GameObject& scene = b.object("VehicleScene");
  auto& vsc = scene.addComponent<VehicleSceneController>();
  vsc.vehicles = vehicles;
  vsc.startingVehicle = 0;
  vsc.player = &p.playerComponent.player->gameObject();
  vsc.startInPlayer = true;
  // P opens the pause panel in this game; the controller's own easing to a stop would fight it.
  vsc.controls.enable_pause_Input = false;
  vsc.selectControls = touch ? VehicleSceneController::ControlTypeFree::mobileButton
                             : VehicleSceneController::ControlTypeFree::windows;
  vsc.buttonLeft = ui.steerLeft;
  vsc.buttonRight = ui.steerRight;
  vsc.buttonUp = ui.throttle;
  vsc.buttonDown = ui.brake;
  vsc.cameraMobileButton = ui.cameraButton;
  vsc.enterAndExitButton = ui.enterExitButton;
  p.carControler = &scene;
  p.PublicCarControls = ui.publicVehicleControls;
  p.PLayerCarControls = ui.ownVehicleControls;
  p.cartransforbtn = ui.carToRobot;
  p.biketransforbtn = ui.bikeToRobot;
  // Leaving a vehicle puts the robot back on foot.
  for (const auto& v : vehicles)
    v->getComponent<VehicleController>()->onExited.addListener([pc](VehicleController& left) {
      if (pc) pc->vehicleLeft(left);
    });
  // A menu that stops the game stops the driving too.
  for (const auto& panel : stoppingPanels) {
    auto& stop = panel->addComponent<MenuStopsDriving>();
    stop.driving = &scene;
    stop.panels = stoppingPanels;
  }

  // The keys while driving, shown beside the road.
  GameObject& help = b.object("VehicleHelp", ui.hud.get());
  GameObject& helpCanvas = b.object("Canvas", &help);
  GameObject& back = b.object("Background", &helpCanvas);
  auto& backImage = back.addComponent<engine::Image>();
  backImage.rect = {20, 200, 300, 230};
  backImage.color = {0, 0, 0, 0.4f};
  backImage.raycastTarget = false;
  const char* names[] = {"ControlText", "Enter_ExitVehicle", "StartTheVehicle",
                         "ReloadScene", "HandBrake",         "SwitchCameras",
                         "Pause"};
  for (int i = 0; i < 7; ++i)
    b.text(names[i], back, {32, 206 + i * 31.f, 280, 30}, i ? "" : "Driving", 22, kTextDim).align =
        engine::Text::Align::Left;
  // No light is handed over: the overlay's flat white light is for a bare test scene, and would
  // wash out the city.
  help.addComponent<ExampleSceneFree>();
}

}  // namespace content::gameplay
