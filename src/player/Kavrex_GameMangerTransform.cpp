// The form changes: robot to car, bike or dinosaur and back, robot into a public vehicle, and the
// tutorial lessons that turn the player back after the first change of each kind. Every scene
// reference is optional: a missing one skips its step, so a half-built scene still plays.
#include <string>

#include "kits/OrbitCamera.h"
#include "kits/Radar.h"
#include "kits/TutorialSteps.h"
#include "kits/VehicleController.h"
#include "platform/core/Log.h"
#include "player/Kavrex_GameManger.h"
#include "player/PlayerRefs.h"
#include "vehicles/VehicleSceneController.h"

using engine::GameObject;
using player_refs::show;

namespace {

// Values for the z part of the orbit camera's offset; the dinosaur's is about twice the robot's.
constexpr float kRobotDepth = -6;
constexpr float kDinoDepth = -12.63f;
// Seconds a lesson leaves the player in the new form before it ticks its step.
constexpr float kLessonWait = 6;
constexpr float kPublicVehicleWait = 1.7f;

// Tutorial steps the lessons tick.
constexpr int kDinoStep = 6;
constexpr int kCarStep = 7;
constexpr int kBikeStep = 8;

void showBody(engine::Transform* body, bool on) {
  if (body) body->gameObject().setActive(on);
}

// Copies position and rotation only; parent and shown state stay as they are. With either side
// missing, nothing moves.
void placeAt(const engine::Ref<GameObject>& obj, const engine::Transform* at) {
  GameObject* g = obj.get();
  if (!g || !at) return;
  g->transform().setPosition(at->position());
  g->transform().setRotation(at->rotation());
}

void placeAt(engine::Transform* what, const engine::Transform* at) {
  if (!what || !at) return;
  what->setPosition(at->position());
  what->setRotation(at->rotation());
}

// Child k of a body, as an object; null when either is missing.
GameObject* childOf(const engine::Transform* body, int k) {
  engine::Transform* c = body ? body->child(k) : nullptr;
  return c ? &c->gameObject() : nullptr;
}

void showChild(const engine::Transform* body, int k, bool on) {
  if (GameObject* c = childOf(body, k)) c->setActive(on);
}

// The tutorial whose step k is still open, or null.
engine::TutorialSteps* openStep(int k) {
  // Null stands both for "no tutorial" and for "step already done", so the callers need a single
  // test before they start a lesson.
  engine::TutorialSteps* t = engine::TutorialSteps::current();
  return t && !t->stepDone(k) ? t : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- shared steps

void Kavrex_GameManger::follow(engine::Transform* body) {
  // The target hangs on one body at a time: each call moves it to the new body and reparents it
  // there, which ends its tie to the previous one.
  GameObject* t = target.get();
  if (!t || !body) return;
  t->transform().setPosition(body->position());
  t->transform().setParent(body);
}

void Kavrex_GameManger::radarTo(engine::Transform* body, GameObject* cam) {
  // The body and camera are passed on as they are, null included; only a missing radar is dealt
  // with here.
  GameObject* r = radarSystem.get();
  if (auto* radar = r ? r->getComponent<engine::Radar>() : nullptr) radar->track(body, cam);
}

void Kavrex_GameManger::setCameraDepth(float z) {
  GameObject* c = camera.get();
  // Only z changes, so the x and y of the offset survive a change of form.
  if (auto* orbit = c ? c->getComponent<engine::OrbitCamera>() : nullptr) orbit->cameraOffset.z = z;
}

engine::VehicleController* Kavrex_GameManger::enterVehicle(int k) {
  GameObject* owner = carControler.get();
  auto* scene = owner ? owner->getComponent<VehicleSceneController>() : nullptr;
  if (!scene) {
    engine::log::warning("Kavrex_GameManger: no vehicle scene controller to enter vehicle " +
                         std::to_string(k));
    return nullptr;
  }
  // Written before the lookup, so when vehicle k has no controller, currentVehicle is k while
  // vehicleCode is null. The callers carry on with their panels in that case too.
  scene->currentVehicle = k;
  engine::VehicleController* v = scene->controllerAt(k);
  scene->vehicleCode = v;
  if (!v) {
    engine::log::warning("Kavrex_GameManger: vehicle " + std::to_string(k) +
                         " has no vehicle controller");
    return nullptr;
  }
  v->Enter();
  return v;
}

// The transformation effect, shown at the body and carried along with it.
void Kavrex_GameManger::showParticleAt(engine::Transform* body) {
  GameObject* p = TransformParticle.get();
  if (!p || !body) return;
  // Placed before it is switched on, so the effect starts at the body and not where the last
  // change left it.
  p->transform().setPosition(body->position());
  p->setActive(true);
  p->transform().setParent(body);
}

// ---------------------------------------------------------------- starters

void Kavrex_GameManger::Transform() {
  // Controler must hold the wanted form before this call, because TransformWait picks its branch
  // from it.
  startCoroutine(TransformWait());
}
void Kavrex_GameManger::TransformRobo() {
  startCoroutine(TransformRoboWait());
}
void Kavrex_GameManger::TransformbiketoRobo() {
  startCoroutine(TransformbiketoRoboWait());
}
void Kavrex_GameManger::EnterVehicle() {
  startCoroutine(waitEnterVehicle());
}
void Kavrex_GameManger::enter() {
  startCoroutine(waitEnterVehicle());
}
void Kavrex_GameManger::totTransformWait() {
  startCoroutine(totTranWait());
}
void Kavrex_GameManger::totcartransform() {
  startCoroutine(totcartrans());
}
void Kavrex_GameManger::totBikeTransform() {
  startCoroutine(totbikeTrans());
}

// ---------------------------------------------------------------- sequences

engine::Co Kavrex_GameManger::TransformWait() {
  // These raw pointers serve the part before the wait. After it, a branch that still needs a body
  // fetches it again through its reference, since the scene may have changed meanwhile.
  engine::Transform* robot = playerComponent.player.get();
  engine::Transform* car = carComponent.playerCar.get();
  engine::Transform* bike = bikeComponent.bike.get();
  engine::Transform* dinoBody = dinoComponent.Dino.get();

  // The four forms share one pattern. Before the wait the new body is put at the old one's place
  // and the target is hung on it; after the wait come the new form's controls and the radar.
  switch (Controler) {
    case ::Controler::player: {
      aim = true;
      setCameraDepth(kRobotDepth);
      show(playerComponent.parent, false);
      placeAt(carComponent.tranformationObj, car);
      show(carComponent.tranformationObj, true);
      showBody(car, false);
      showBody(bike, false);
      // The robot comes back where the car stands. The return from the bike has its own sequence,
      // TransformbiketoRoboWait, which uses the bike's place instead.
      placeAt(robot, car);
      follow(robot);
      show(carComponent.carControls, false);
      // The wait divides the change: the transformation object shown just above is hidden again
      // right after it.
      co_await engine::WaitSeconds{0};

      show(carComponent.tranformationObj, false);
      showBody(playerComponent.player.get(), true);
      show(playerComponent.parent, true);
      show(playerComponent.playerControls, true);
      radarTo(playerComponent.player.get(), playerComponent.playerCamera.get());
      break;
    }
    case ::Controler::car: {
      placeAt(playerComponent.tranformationObj, robot);
      show(playerComponent.tranformationObj, true);
      showBody(robot, false);
      placeAt(car, robot);
      follow(car);
      show(playerComponent.playerControls, false);
      show(PublicCarControls, false);
      show(PLayerCarControls, false);
      co_await engine::WaitSeconds{0};

      show(playerComponent.parent, false);
      show(playerComponent.tranformationObj, false);
      car = carComponent.playerCar.get();
      showBody(car, true);
      // Vehicle 0 is the own car and 1 the own bike, the same numbers as vehicleId in the mode
      // table.
      enterVehicle(0);
      show(carComponent.carControls, true);
      // Set after enterVehicle, so the own vehicle's panels have the last word; driverGotIn sets
      // these two the other way round.
      show(PublicCarControls, false);
      show(PLayerCarControls, true);
      show(cartransforbtn, true);
      show(biketransforbtn, false);
      radarTo(car, carComponent.carCamera.get());
      if (openStep(kCarStep)) totcartransform();
      break;
    }
    case ::Controler::dino: {
      const auto& records = dinoComponent.dinoControllers;
      // The size is cast to int to keep the comparison signed. With 3 records, ids 0 to 2 pass,
      // while -1 and 3 only log an error: the change goes on with the animator as it was.
      if (RoboId >= 0 && RoboId < static_cast<int>(records.size())) {
        if (engine::Animator* a = Robo.get()) {
          a->setController(records[static_cast<size_t>(RoboId)].aimControler);
          a->setAvatar(records[static_cast<size_t>(RoboId)].dinoAvatar);
        }
      } else {
        engine::log::error("Kavrex_GameManger: no dinosaur animator record for robot " +
                           std::to_string(RoboId) + " (" + std::to_string(records.size()) +
                           " records)");
      }
      dino = true;
      aim = false;
      // Child 0 is hidden here and child 1 shown after the wait; TransformRoboWait hides child 1
      // again on the way back.
      showChild(dinoBody, 0, false);
      placeAt(dinoComponent.tranformationObj, robot);
      showParticleAt(robot);
      show(dinoComponent.tranformationObj, true);
      placeAt(dinoBody, robot);
      follow(dinoBody);
      show(playerComponent.playerControls, false);
      setCameraDepth(kDinoDepth);
      co_await engine::WaitSeconds{0};

      robot = playerComponent.player.get();
      dinoBody = dinoComponent.Dino.get();
      // Unlike the car and the bike, this form keeps the robot's body shown, and the radar call
      // below relies on that body.
      showBody(robot, true);
      show(dinoComponent.dinoControls, true);
      show(dinoComponent.tranformationObj, false);
      showChild(dinoBody, 1, true);
      showBody(dinoBody, true);
      // The dinosaur is tracked through the robot body, with the robot's camera.
      radarTo(robot, playerComponent.playerCamera.get());
      if (openStep(kDinoStep)) totTransformWait();
      break;
    }
    case ::Controler::bike: {
      // Only the position is copied here, so this object keeps its own rotation, unlike in the car
      // branch.
      if (GameObject* t = playerComponent.tranformationObj.get(); t && robot)
        t->transform().setPosition(robot->position());
      placeAt(bike, robot);
      follow(bike);
      showBody(car, false);
      showBody(bike, false);
      show(PublicCarControls, false);
      show(PLayerCarControls, false);
      showParticleAt(robot);
      show(playerComponent.playerControls, false);
      co_await engine::WaitSeconds{0};

      // Hidden only now, because the effect was parented to the robot and has to be seen during
      // the wait.
      showBody(playerComponent.player.get(), false);
      enterVehicle(1);
      show(PublicCarControls, false);
      show(PLayerCarControls, true);
      show(bikeComponent.transformPArticle, false);
      show(playerComponent.parent, false);
      show(playerComponent.tranformationObj, false);
      bike = bikeComponent.bike.get();
      showBody(bike, true);
      show(cartransforbtn, false);
      show(biketransforbtn, true);
      show(carComponent.parent, true);
      // The bike is driven with the car's control panel; only the transform button differs from
      // the car form.
      show(carComponent.carControls, true);
      radarTo(bike, bikeComponent.bikeCamera.get());
      if (openStep(kBikeStep)) totBikeTransform();
      break;
    }
    default:
      break;  // no form chosen: nothing to turn into
  }
}

// Undoes the dinosaur branch of TransformWait: the animator gets the robot's controller and avatar
// back, and the camera its depth. Controler isn't touched, so the caller sets it first, as
// totTranWait does.
engine::Co Kavrex_GameManger::TransformRoboWait() {
  aim = true;
  if (engine::Animator* a = Robo.get()) {
    a->setController(playerComponent.aimControler);
    a->setAvatar(playerComponent.PlayerAvatar);
  }
  dino = false;
  show(dinoComponent.dinoControls, false);
  show(playerComponent.DinotranformationObj, true);
  showChild(dinoComponent.Dino.get(), 1, false);
  // For the length of the wait the radar is on the dinosaur; the last line turns it to the robot.
  radarTo(dinoComponent.Dino.get(), dinoComponent.dinoCamera.get());
  co_await engine::WaitSeconds{0};

  setCameraDepth(kRobotDepth);
  engine::Transform* robot = playerComponent.player.get();
  showBody(robot, true);
  show(playerComponent.playerControls, true);
  show(playerComponent.DinotranformationObj, false);
  showChild(robot, 0, true);
  radarTo(robot, playerComponent.playerCamera.get());
}

engine::Co Kavrex_GameManger::TransformbiketoRoboWait() {
  // Set here, so callers need not choose the form first as they must for Transform.
  Controler = ::Controler::player;
  aim = true;
  setCameraDepth(kRobotDepth);
  engine::Transform* bike = bikeComponent.bike.get();
  engine::Transform* robot = playerComponent.player.get();
  showParticleAt(bike);
  show(playerComponent.parent, false);
  // The robot takes the bike's place while the bike is still shown; the bike goes after the wait,
  // since the effect hangs on it.
  placeAt(robot, bike);
  follow(robot);
  show(carComponent.carControls, false);
  co_await engine::WaitSeconds{0};

  showBody(bikeComponent.bike.get(), false);
  robot = playerComponent.player.get();
  // Repeated after the wait, so the target sits at the position the robot has by now.
  follow(robot);
  showBody(robot, true);
  show(playerComponent.parent, true);
  show(playerComponent.playerControls, true);
  radarTo(robot, playerComponent.playerCamera.get());
  // The aim stance drops for a moment, so the robot's pose settles from the ride.
  co_await engine::WaitSeconds{0.5f};
  aim = false;
  co_await engine::WaitSeconds{0.5f};
  aim = true;
}

engine::Co Kavrex_GameManger::waitEnterVehicle() {
  showParticleAt(playerComponent.player.get());
  const int id = carid;
  // The vehicle number is in place before the entry zone goes off; enterVehicle writes the same
  // number again.
  if (GameObject* owner = carControler.get())
    if (auto* scene = owner->getComponent<VehicleSceneController>()) scene->currentVehicle = id;
  // Public vehicles are numbered after the own car (0) and bike (1).
  if (GameObject* zone = player_refs::entry(gameEssentials.Triggers, id - 2))
    zone->setActive(false);
  // Kept as a reference, not a raw pointer, because it is used again after the 1.7-second wait;
  // both later uses are skipped if it is null by then.
  engine::Ref<engine::VehicleController> vehicle = enterVehicle(id);
  show(PLayerCarControls, false);
  show(playerComponent.playerControls, false);
  show(rewardAdPopUP, false);
  co_await engine::WaitSeconds{kPublicVehicleWait};

  if (engine::VehicleController* v = vehicle.get()) {
    engine::Transform& vt = v->transform();
    // The target is hung on the vehicle first, so it goes along when placeAt brings the vehicle to
    // the robot.
    follow(&vt);
    v->gameObject().setActive(true);
    placeAt(&vt, playerComponent.player.get());
  }
  // The robot's parent is switched off, not the robot itself; vehicleLeft switches the same parent
  // on again.
  if (engine::Transform* robot = playerComponent.player.get())
    if (engine::Transform* p = robot->parent()) p->gameObject().setActive(false);
  show(carComponent.carControls, true);
  show(PublicCarControls, true);
  if (GameObject* p = TransformParticle.get()) {
    // Undoes showParticleAt: the effect leaves the robot and is off until the next change.
    p->transform().setParent(nullptr);
    p->setActive(false);
  }
  if (engine::VehicleController* v = vehicle.get()) {
    // Calling front() on an empty list is undefined, so a vehicle without cameras hands the radar
    // a null camera.
    GameObject* first = v->cameras.empty() ? nullptr : v->cameras.front().camera.get();
    radarTo(&v->transform(), first);
  }
}

// ---------------------------------------------------------------- tutorial lessons

engine::Co Kavrex_GameManger::totTranWait() {
  // The step is ticked after 6 seconds and the way back starts 2 seconds later, 8 in all.
  co_await engine::WaitSeconds{kLessonWait};
  engine::TutorialSteps* t = engine::TutorialSteps::current();
  // If the tutorial is gone by now, the lesson ends here and the player keeps the dinosaur form.
  if (!t) co_return;
  t->markStepDone(kDinoStep);
  t->CheckTut();
  co_await engine::WaitSeconds{2};
  // The way back keeps the form as it is: the robot must not go on as the dinosaur.
  Controler = ::Controler::player;
  aim = true;
  TransformRobo();
}

engine::Co Kavrex_GameManger::totcartrans() {
  co_await engine::WaitSeconds{kLessonWait};
  engine::TutorialSteps* t = engine::TutorialSteps::current();
  if (!t) co_return;
  t->markStepDone(kCarStep);
  co_await engine::WaitSeconds{2};
  // Must come before Transform, which would otherwise run the car branch again.
  Controler = ::Controler::player;
  aim = true;
  Transform();
  // Here CheckTut waits until the change back is under way, while the other two lessons call it
  // right after ticking the step.
  co_await engine::WaitSeconds{0.5f};
  // The tutorial may have ended meanwhile: look it up again.
  if (engine::TutorialSteps* now = engine::TutorialSteps::current()) now->CheckTut();
}

engine::Co Kavrex_GameManger::totbikeTrans() {
  co_await engine::WaitSeconds{kLessonWait};
  engine::TutorialSteps* t = engine::TutorialSteps::current();
  if (!t) co_return;
  t->markStepDone(kBikeStep);
  t->CheckTut();
  co_await engine::WaitSeconds{5};
  // Starts 11 seconds after the lesson began. This sequence sets Controler and aim itself, so
  // neither is set here.
  TransformbiketoRobo();
}

// ---------------------------------------------------------------- leaving a vehicle

void Kavrex_GameManger::vehicleLeft(engine::VehicleController& v) {
  // Brings back the parent that waitEnterVehicle switched off; without it the robot would stay
  // hidden.
  if (engine::Transform* robot = playerComponent.player.get())
    if (engine::Transform* p = robot->parent()) p->gameObject().setActive(true);
  show(playerComponent.playerControls, true);
  show(carComponent.carControls, false);
  show(PublicCarControls, false);
  if (GameObject* blast = BLASTCAR.get()) {
    blast->transform().setPosition(v.transform().position());
    // Off first, so a blast still showing from the last exit plays again.
    blast->setActive(false);
    blast->setActive(true);
  }
  radarTo(playerComponent.player.get(), playerComponent.playerCamera.get());
  // On foot again: the camera follows the robot, not the vehicle that was put away, and a robot
  // that left its own car or bike is the robot again, so its guns are the robot's.
  follow(playerComponent.player.get());
  // Both halves must hold. After a public vehicle, v is neither own body, so Controler, aim and
  // camera depth stay as they were. A missing car or bike is null and never equals v's address.
  const bool ownForm = (Controler == ::Controler::car || Controler == ::Controler::bike) &&
                       (&v.transform() == carComponent.playerCar.get() ||
                        &v.transform() == bikeComponent.bike.get());
  if (ownForm) {
    Controler = ::Controler::player;
    aim = true;
    setCameraDepth(kRobotDepth);
  }
}

// The panels for a public vehicle: the shared driving controls plus the public set, with the
// own-vehicle set off.
void Kavrex_GameManger::driverGotIn() {
  show(carComponent.carControls, true);
  show(PublicCarControls, true);
  show(PLayerCarControls, false);
}

// Clears all three driving panels but leaves the robot's controls alone; vehicleLeft is what shows
// those.
void Kavrex_GameManger::driverGotOut() {
  show(carComponent.carControls, false);
  show(PublicCarControls, false);
  show(PLayerCarControls, false);
}
