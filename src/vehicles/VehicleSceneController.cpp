/*
 * Lets a player object get in and out of a list of vehicles, switches between them and serves as
 * their source of inputs. Onstart() checks the setup and hands this object to each vehicle
 * controller; on a fault it sets error, which stops update() and the button methods. Each frame
 * then reads the axes or touch controls, eases the time scale and handles a request to get in or
 * out. Such a request is a key press or the enterAndExitBool flag; both end in enterVehicle() or
 * exitVehicle(), which block the next one for a short time.
 */
#include "vehicles/VehicleSceneController.h"

#include <algorithm>
#include <limits>
#include <string>

#include "kits/DriverPanels.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CameraJoystick.h"
#include "platform/ui/TouchHoldButton.h"
#include "services/Kavrex_AdCaller.h"

namespace {

// Infinity stands for "no usable door": it fails the test against any minDistance and loses to
// each real distance.
constexpr float kFar = std::numeric_limits<float>::infinity();
// Enter and exit stay blocked this long (scaled seconds) after each one.
constexpr float kInteractionBlock = 0.7f;

void setActive(engine::GameObject* g, bool on) {
  if (g) g->setActive(on);
}

template <class T>
engine::GameObject* objectOf(const engine::Ref<T>& r) {
  T* t = r.get();
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

void VehicleSceneController::start() {
  Onstart();
}

void VehicleSceneController::onEnable() {
  // A sequence dies with its object's deactivation: a block left over from before would never
  // lift, so it starts over.
  if (blockedInteraction) startWaitToInteract();
}

bool VehicleSceneController::callMethod(std::string_view name) {
  return dispatch(
      this, name,
      {{"WaitToInteract", &VehicleSceneController::startWaitToInteract},
       {"NextVehicle", &VehicleSceneController::NextVehicle},
       {"PreviousVehicle", &VehicleSceneController::PreviousVehicle},
       {"Mobile_CameraInput", &VehicleSceneController::Mobile_CameraInput},
       {"Mobile_EnterAndExitVehicle", &VehicleSceneController::Mobile_EnterAndExitVehicle}});
}

void VehicleSceneController::startWaitToInteract() {
  startCoroutine(WaitToInteract());
}

void VehicleSceneController::Onstart() {
  // Faults are collected instead of returning at the first, so a single start logs them together.
  // An empty list, for instance, logs both the bad starting index and the missing vehicles.
  error = false;
  CheckEqualKeyCodes();

  std::vector<VehicleSceneController*> all =
      engine::Engine::current().findObjectsOfType<VehicleSceneController>();
  if (all.size() > 1) {
    engine::log::error(
        "Only one controller is allowed per scene, otherwise the controllers would conflict with "
        "each other.");
    error = true;
    // The others never start once their objects are off, so their vehicles are put away here.
    for (VehicleSceneController* c : all) {
      c->gameObject().setActive(false);
      if (c != this) {
        c->error = true;
        c->disableVehicles();
      }
    }
  }
  const int count = static_cast<int>(vehicles.size());
  if (startingVehicle >= count || startingVehicle < 0) {
    error = true;
    engine::log::error("Vehicle selected to start does not exist in the 'vehicles' list");
  }
  if (count == 0) {
    error = true;
    engine::log::error(
        "There is no vehicle in the scene or no vehicle has been associated with the controller.");
  }
  for (int i = 0; i < count; ++i) {
    if (!vehicles[i]) {
      error = true;
      engine::log::error("No vehicle was associated with the index " + std::to_string(i) +
                         " of the vehicle list.");
    } else if (!controllerAt(i)) {
      error = true;
      engine::log::error("The vehicle associated with the index " + std::to_string(i) +
                         " has no vehicle controller. It will be disabled.");
    }
  }
  if (error) {
    disableVehicles();
    return;
  }

  // The checks above made sure of a controller in each slot, so the result is used without a null
  // test. This object is passed for both arguments.
  for (int i = 0; i < count; ++i) controllerAt(i)->setInputs(*this, *this);

  // Fresh events: listeners bound elsewhere are dropped. The handlers hold a weak reference, so
  // a button that outlives this controller calls nothing.
  engine::Ref<VehicleSceneController> self(this);
  auto rebind = [](engine::Ref<engine::Button>& button, auto handler) {
    if (engine::Button* b = button.get()) {
      b->onClick = engine::Event<>{};
      b->onClick.addListener(handler);
    }
  };
  rebind(nextVehicle, [self] {
    if (self) self->NextVehicle();
  });
  rebind(previousVehicle, [self] {
    if (self) self->PreviousVehicle();
  });
  rebind(cameraMobileButton, [self] {
    if (self) self->Mobile_CameraInput();
  });
  rebind(enterAndExitButton, [self] {
    // The button does not make the request itself: it goes through Show_rewarded(), and only the
    // callback sets enterAndExitBool. The callback may run much later, so it tests the controller
    // and its error flag again.
    if (!self || !Kavrex_AdCaller::instance) return;
    Kavrex_AdCaller::instance->Show_rewarded([self] {
      if (self && !self->error && !self->enterAndExitBool) self->enterAndExitBool = true;
    });
  });

  vehicleCode = controllerAt(currentVehicle);
  EnableOrDisableButtons(vehicleCode && vehicleCode->playerInside);

  engine::Engine::current().setTimeScale(1);
  enterAndExitBool = false;
  sceneName = engine::Engine::current().activeSceneName();
  currentVehicle = startingVehicle;

  for (int i = 0; i < count; ++i) controllerAt(i)->playerInside = false;
  playerIsNull = !player;

  // With a player present, starting on foot leaves each vehicle empty. With none, there is nobody
  // to walk, so the flag is cleared and the starting vehicle is marked occupied.
  if (startInPlayer) {
    if (player) return;
    startInPlayer = false;
  }
  if (engine::VehicleController* vc = controllerAt(startingVehicle)) vc->playerInside = true;
}

void VehicleSceneController::disableVehicles() {
  for (int i = 0; i < static_cast<int>(vehicles.size()); ++i) {
    engine::GameObject* v = vehicles[i].get();
    if (!v) continue;
    if (engine::VehicleController* vc = controllerAt(i)) vc->disabled = true;
    v->setActive(false);
  }
}

void VehicleSceneController::CheckEqualKeyCodes() {
  const int keys[] = {controls.reloadScene,    controls.startTheVehicle,  controls.enterEndExit,
                      controls.handBrakeInput, controls.switchingCameras, controls.pause};
  // Commands whose enable flag is off count too. Two commands on one key log the message twice, as
  // each of the two entries finds a count of 2.
  for (int k : keys) {
    if (std::count(std::begin(keys), std::end(keys), k) > 1) {
      engine::log::error(
          "There are similar commands in the 'controls' list. Use different keys for each "
          "command.");
      error = true;
    }
  }
}

void VehicleSceneController::update() {
  if (error) return;
  readInputs();
  reloadPauseAndTimeScale();
  enterAndExit();
}

void VehicleSceneController::readInputs() {
  const engine::Input& in = engine::Engine::current().input();
  switch (selectControls) {
    case ControlTypeFree::windows:
      verticalInput = in.getAxis(_verticalInput);
      horizontalInput = in.getAxis(_horizontalInput);
      mouseXInput = in.getAxis(_mouseXInput);
      mouseYInput = in.getAxis(_mouseYInput);
      mouseScrollWheelInput = in.getAxis(_mouseScrollWheelInput);
      break;
    case ControlTypeFree::mobileButton:
      // Opposite buttons cancel: right 1 and left 1 give 0, right alone gives 1. If either of the
      // pair is missing, the stored value stays as it was.
      if (buttonLeft && buttonRight) buttonHorizontal = buttonRight->value() - buttonLeft->value();
      if (buttonUp && buttonDown) buttonVertical = buttonUp->value() - buttonDown->value();
      if (engine::CameraJoystick* j = joystickCamera.get()) {
        mouseXInput = j->horizontal();
        mouseYInput = j->vertical();
      }
      verticalInput = buttonVertical;
      horizontalInput = buttonHorizontal;
      mouseScrollWheelInput = in.getAxis(_mouseScrollWheelInput);
      break;
  }
  vehicleCode = controllerAt(currentVehicle);
  EnableOrDisableButtons(vehicleCode && vehicleCode->playerInside);
}

void VehicleSceneController::reloadPauseAndTimeScale() {
  engine::Engine& eng = engine::Engine::current();
  const engine::Input& in = eng.input();
  if (controls.enable_reloadScene_Input && in.getKeyDown(controls.reloadScene))
    eng.loadScene(sceneName);
  if (controls.enable_pause_Input && in.getKeyDown(controls.pause)) pause = !pause;
  const float target = pause ? 0.f : 1.f;
  // The step is built from a constant because a scaled frame time would shrink towards zero during
  // a pause and the scale could hardly climb back.
  const float t = std::clamp(engine::Time::kFixedDeltaTime * 5, 0.f, 1.f);
  const float scale = eng.timeScale();
  // Each frame closes the fraction t of the gap: if t were 0.1, pausing from 1 would give 0.9,
  // then 0.81, nearing 0 without a jump.
  eng.setTimeScale(scale + (target - scale) * t);
}

void VehicleSceneController::enterAndExit() {
  const bool keyDown = engine::Engine::current().input().getKeyDown(controls.enterEndExit);
  if (!keyDown && !enterAndExitBool) return;
  // A press that cannot be handled now is gone; a pending touch request waits.
  if (blockedInteraction || !player || !controls.enable_enterEndExit_Input) return;

  if (vehicles.size() < 2) {
    engine::VehicleController* vc = controllerAt(currentVehicle);
    if (vc && vc->playerInside) {
      exitVehicle(currentVehicle);
    } else if (nearestDoorDistance(currentVehicle) < minDistance) {
      enterVehicle(currentVehicle);
    } else {
      // A request made too far from a door is dropped; if kept, it would put the player in as soon
      // as they walked near one.
      enterAndExitBool = false;
    }
    return;
  }

  // If the search finds no door, proximityObjectIndex keeps its old value, and
  // nearestDoorDistance() below then gives infinity for it.
  findNearestDoor();
  engine::VehicleController* vc = controllerAt(currentVehicle);
  if (vc && vc->playerInside) {
    exitVehicle(currentVehicle);
  } else if (nearestDoorDistance(proximityObjectIndex) < minDistance) {
    currentVehicle = proximityObjectIndex;
    enterVehicle(currentVehicle);
  } else {
    enterAndExitBool = false;
  }
}

float VehicleSceneController::nearestDoorDistance(int index) const {
  engine::GameObject* p = player.get();
  engine::VehicleController* vc = controllerAt(index);
  // The order matters: controllerAt() turns an index out of range into null before vehicles[index]
  // is reached.
  if (!p || !vc || !vehicles[index]->activeInHierarchy()) return kFar;
  const engine::Vec3 from = p->transform().position();
  float best = kFar;
  for (const auto& door : vc->doors)
    if (engine::GameObject* d = door.get())
      best = std::min(best, engine::distance(from, d->transform().position()));
  return best;
}

void VehicleSceneController::findNearestDoor() {
  engine::GameObject* p = player.get();
  if (!p) return;
  const engine::Vec3 from = p->transform().position();
  proximityDistanceTemp = kFar;
  for (int i = 0; i < static_cast<int>(vehicles.size()); ++i) {
    engine::VehicleController* vc = controllerAt(i);
    controllerTemp = vc;
    // A vehicle that was left behind is out of the scene; its doors lead nowhere.
    if (!vc || !vehicles[i]->activeInHierarchy()) continue;
    for (int d = 0; d < static_cast<int>(vc->doors.size()); ++d) {
      engine::GameObject* door = vc->doors[d].get();
      if (!door) continue;
      currentDistanceTemp = engine::distance(from, door->transform().position());
      // Strictly less, so of two doors equally near the one found first wins. With distances 4,
      // 2.5 and 2.5 the second is kept.
      if (currentDistanceTemp < proximityDistanceTemp) {
        proximityDistanceTemp = currentDistanceTemp;
        proximityObjectIndex = i;
        proximityDoorIndex = d;
      }
    }
  }
  controllerTemp = nullptr;
}

void VehicleSceneController::exitVehicle(int index) {
  engine::VehicleController* vc = controllerAt(index);
  if (!vc) return;
  vc->Exit();
  if (engine::GameObject* p = player.get()) {
    p->setActive(true);
    // enterVehicle() switches the parent off together with the player, so both must come back;
    // under an inactive parent the player would stay inactive in the hierarchy.
    if (engine::Transform* parent = p->transform().parent()) parent->gameObject().setActive(true);
    if (engine::DriverPanels* panels = engine::DriverPanels::current()) panels->driverGotOut();
    // The driver steps out at the main door; a door marker left at the vehicle's origin would put
    // them inside the body, so they go out over the top instead. No door at all: the same.
    const engine::Vec3 origin = vc->transform().position();
    engine::GameObject* door = vc->doors.empty() ? nullptr : vc->doors[0].get();
    engine::Vec3 out = door ? door->transform().position() : origin;
    // The limit is on the squared length, so 1e-10 means closer than 0.00001 units. A door exactly
    // at the origin gives a point 3 units above it.
    if ((out - origin).sqrLength() < 1e-10f) out = out + engine::Vec3::up() * 3;
    p->transform().setPosition(out);
  }
  afterInteraction();
}

void VehicleSceneController::enterVehicle(int index) {
  engine::VehicleController* vc = controllerAt(index);
  if (!vc) return;
  vehicleCode = vc;
  vc->Enter();
  if (engine::GameObject* p = player.get()) {
    // NextVehicle() and PreviousVehicle() refuse to work while the player is active in the
    // hierarchy, so this also unlocks them.
    p->setActive(false);
    if (engine::Transform* parent = p->transform().parent()) parent->gameObject().setActive(false);
    if (engine::DriverPanels* panels = engine::DriverPanels::current()) panels->driverGotIn();
  }
  afterInteraction();
}

void VehicleSceneController::afterInteraction() {
  // The request is cleared as the block starts; left set, it would reverse the move as soon as the
  // block lifts.
  enterAndExitBool = false;
  blockedInteraction = true;
  callMethod("WaitToInteract");
}

engine::Co VehicleSceneController::WaitToInteract() {
  co_await engine::WaitSeconds{kInteractionBlock};
  blockedInteraction = false;
}

void VehicleSceneController::NextVehicle() {
  if (error || vehicles.size() < 2) return;
  if (player && player->activeInHierarchy()) return;
  const int old = currentVehicle;
  // The step may leave the range, and EnableVehicle() clamps it. With three vehicles, going on
  // from 2 gives 3, which is clamped to 2, equals the old index and changes nothing, so the list
  // does not wrap round.
  ++currentVehicle;
  EnableVehicle(old);
}

void VehicleSceneController::PreviousVehicle() {
  if (error || vehicles.size() < 2) return;
  if (player && player->activeInHierarchy()) return;
  const int old = currentVehicle;
  --currentVehicle;
  EnableVehicle(old);
}

void VehicleSceneController::EnableVehicle(int index) {
  // The parameter is the vehicle selected before the step, while currentVehicle already holds the
  // wanted one. Both callers return early with fewer than two vehicles, so the upper bound is at
  // least 1.
  currentVehicle = std::clamp(currentVehicle, 0, static_cast<int>(vehicles.size()) - 1);
  if (currentVehicle == index) return;
  if (!vehicles[currentVehicle]) {
    // Stay with the vehicle we have rather than point at one that is gone.
    currentVehicle = index;
    return;
  }
  // All are told to exit before the next one is entered; the other way round, the new vehicle
  // would get Exit() right after Enter(). The player object is not touched, since the driver only
  // changes vehicles.
  for (int i = 0; i < static_cast<int>(vehicles.size()); ++i)
    if (engine::VehicleController* vc = controllerAt(i)) vc->Exit();
  engine::VehicleController* next = controllerAt(currentVehicle);
  if (next) next->Enter();
  vehicleCode = next;
}

void VehicleSceneController::Mobile_CameraInput() {
  if (error) return;
  engine::VehicleController* vc = vehicleCode.get();
  if (vc && vc->playerInside) vc->MobileCameraSwitch();
}

void VehicleSceneController::Mobile_EnterAndExitVehicle() {
  if (error) return;
  enterAndExitBool = true;
}

void VehicleSceneController::showEnterAndExit(bool on) {
  engine::Button* b = enterAndExitButton.get();
  if (!b) return;
  engine::Transform* parent = b->transform().parent();
  setActive(parent ? &parent->gameObject() : &b->gameObject(), on);
}

void VehicleSceneController::EnableOrDisableButtons(bool insideInCar) {
  switch (selectControls) {
    case ControlTypeFree::windows:
      setActive(objectOf(cameraMobileButton), false);
      showEnterAndExit(false);
      setActive(objectOf(joystickCamera), false);
      break;
    case ControlTypeFree::mobileButton:
      showEnterAndExit(true);
      setActive(objectOf(cameraMobileButton), insideInCar);
      setActive(objectOf(joystickCamera), insideInCar);
      break;
    default:
      break;
  }
}

// Null covers three cases: an index out of range, a vehicle that is gone and one with no
// controller component. Callers may therefore pass an index they have not checked.
engine::VehicleController* VehicleSceneController::controllerAt(int index) const {
  if (index < 0 || index >= static_cast<int>(vehicles.size())) return nullptr;
  engine::GameObject* v = vehicles[index].get();
  return v ? v->getComponent<engine::VehicleController>() : nullptr;
}

engine::VehicleInputs::Scheme VehicleSceneController::scheme() const {
  // The cast goes by number, so the enumerators of ControlTypeFree and Scheme must keep matching
  // values.
  return static_cast<Scheme>(selectControls);
}

engine::VehicleInputs::Keys VehicleSceneController::vehicleKeys() const {
  // Filled by position: each pair is the enable flag and then the key, in the order start, hand
  // brake, cameras. Reordering the fields of Keys without this list would mix them up.
  return {controls.enable_startTheVehicle_Input,  controls.startTheVehicle,
          controls.enable_handBrakeInput_Input,   controls.handBrakeInput,
          controls.enable_switchingCameras_Input, controls.switchingCameras};
}
