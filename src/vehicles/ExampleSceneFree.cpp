/*
 * Fills a panel of key hints once, then switches it with the state of the player object. awake()
 * finds the scene's VehicleSceneController and the panel parts below this object and writes a
 * label for each key. update() shows the panel while the player object is inactive, which is the
 * state that controller leaves it in on getting into a vehicle. Without a controller, awake()
 * hides the panel and update() does nothing.
 */
#include "vehicles/ExampleSceneFree.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/render/Light.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "vehicles/VehicleSceneController.h"

namespace {

template <class T>
engine::Ref<T> under(const engine::GameObject& root, std::string_view path) {
  // A missing node or component gives an empty reference, which setText() and showOverlay() skip,
  // so a scene may leave out a text.
  engine::Transform* t = root.transform().find(path);
  return t ? t->gameObject().getComponent<T>() : nullptr;
}

void setText(const engine::Ref<engine::Text>& t, std::string_view label, int key) {
  if (t) t->text = std::string(label) + engine::Input::keyName(key);
}

}  // namespace

void ExampleSceneFree::awake() {
  controls = engine::Engine::current().findObjectOfType<VehicleSceneController>();
  const engine::GameObject& root = gameObject();
  backGround = under<engine::Image>(root, "Canvas/Background");
  controlsText = under<engine::Text>(root, "Canvas/Background/ControlText");
  enterAndExitText = under<engine::Text>(root, "Canvas/Background/Enter_ExitVehicle");
  startVehicleText = under<engine::Text>(root, "Canvas/Background/StartTheVehicle");
  reloadText = under<engine::Text>(root, "Canvas/Background/ReloadScene");
  handBrakeText = under<engine::Text>(root, "Canvas/Background/HandBrake");
  switchCamerasText = under<engine::Text>(root, "Canvas/Background/SwitchCameras");
  pauseText = under<engine::Text>(root, "Canvas/Background/Pause");

  VehicleSceneController* c = controls.get();
  if (!c) {
    UIVisualizer = false;
    controllsIsNull = true;
    showOverlay(false);
    return;
  }
  player = c->player;
  playerIsNull = !player;
  // The keys are read once here, so a key changed later keeps its old label.
  const ControlsFree& k = c->controls;
  setText(enterAndExitText, "Enter/Exit Vehicle: ", k.enterEndExit);
  setText(startVehicleText, "Start the vehicle: ", k.startTheVehicle);
  setText(reloadText, "Reload Scene: ", k.reloadScene);
  setText(handBrakeText, "Hand Brake: ", k.handBrakeInput);
  setText(switchCamerasText, "Switch Cameras: ", k.switchingCameras);
  setText(pauseText, "Pause: ", k.pause);
}

void ExampleSceneFree::start() {
  engine::Light* light = DirectionalLight.get();
  if (!light) return;
  light->intensity = 1;
  light->reflectionIntensity = 1;
  light->ambientColor = {1, 1, 1, 1};
  light->gameObject().setActive(true);
}

void ExampleSceneFree::update() {
  if (!controls || !player) return;
  showOverlay(!player->activeInHierarchy() && UIVisualizer);
}

void ExampleSceneFree::showOverlay(bool on) {
  engine::Image* bg = backGround.get();
  // update() calls this each frame, so the early return leaves the objects alone until the state
  // changes. The background stands for the whole panel: without it the texts are not touched
  // either.
  if (!bg || bg->gameObject().activeSelf() == on) return;
  bg->gameObject().setActive(on);
  for (const auto* t : {&controlsText, &enterAndExitText, &startVehicleText, &reloadText,
                        &handBrakeText, &switchCamerasText, &pauseText})
    if (engine::Text* text = t->get()) text->gameObject().setActive(on);
}
