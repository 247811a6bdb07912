#pragma once
// The pieces the gameplay scene is built from, one file each beside this header: shapes and
// effects, the interface, the city and its traffic, the player rig, the effects, the sound
// manager and the levels. Only the scene's own files include it.
#include <functional>
#include <string>
#include <vector>

#include "content/GameplayLevels.h"
#include "content/SceneBuilder.h"
#include "content/gameplay/GameplayEnemies.h"
#include "platform/core/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchHoldButton.h"

class Kavrex_GameManger;
class Toolkit_GameplayManager;

namespace engine {
class Animator;
class BoxCollider;
class VehicleController;
class MeshRenderer;
class Rigidbody;
enum class PrimitiveType;
}  // namespace engine

namespace content::gameplay {

inline constexpr engine::Color kTextDim{0.8f, 0.85f, 0.95f, 1};

engine::BoxCollider& box(engine::GameObject& g, engine::Vec3 size, engine::Vec3 center = {});
// What the player sees of an object: a primitive shape on a child, so it can be sized and
// placed apart from the object's own pose and colliders.
engine::MeshRenderer& model(engine::GameObject& g, engine::PrimitiveType shape, engine::Color color,
                            engine::Vec3 size, engine::Vec3 center = {});
engine::Rigidbody& kinematicBody(engine::GameObject& g);
// A square of low walls, `halfSize` from the middle of `parent`, that stops what rolls or walks,
// and above each an unseen wall as high as a jump or a flight goes, so nothing leaves the ground.
void fenceSquare(SceneBuilder& b, engine::GameObject& parent, const char* name, float halfSize,
                 float height, engine::Color color);
engine::GameObject& effect(SceneBuilder& b, engine::GameObject& parent, const std::string& name,
                           engine::Color color, float duration, int burst, float size = 1);
// A soldier: health and death handling on the root, a hit box on the body.
engine::GameObject& soldierTemplate(SceneBuilder& b, engine::GameObject& parent);

// Keys of the on-foot attacks, as the attacks read them.
inline constexpr int kBodyAttackKey = 'h';
inline constexpr int kSpiralKey = 'g';

// An on-screen button held like a key and/or a named virtual button.
engine::GameObject& holdButton(SceneBuilder& b, engine::GameObject& parent, const char* name,
                               engine::Rect r, const char* label, int keyCode,
                               const char* buttonName = nullptr);
// A button that a keyboard key presses too, while it is shown.
engine::Button& keyButton(SceneBuilder& b, engine::GameObject& parent, const char* name,
                          engine::Rect r, const char* label, int key,
                          std::function<void()> onClick);

struct Ui {
  engine::Ref<engine::GameObject> canvas, hud, playerControls, carControls, dinoControls, objective,
      pause, complete, fail, loading, adWait, coinAnimation;
  engine::Ref<engine::Text> score, kills, level, objectiveText, completeCoins, loadingText;
  engine::Ref<engine::Image> loadingBar;
  std::vector<engine::Ref<engine::Image>> locks;
  // Driving.
  engine::Ref<engine::GameObject> ownVehicleControls, publicVehicleControls, carToRobot,
      bikeToRobot, carPopUp;
  engine::Ref<engine::TouchHoldButton> steerLeft, steerRight, throttle, brake;
  engine::Ref<engine::Button> cameraButton, enterExitButton;
  engine::Ref<engine::GameObject> radar, radarCanvas;
};

Ui buildUi(SceneBuilder& b, Toolkit_GameplayManager& gm, Kavrex_GameManger& player);
// The win cutscene's camera move round the player's form, shown with `winCutscene`.
void buildWinCamera(SceneBuilder& b, Kavrex_GameManger& player, engine::GameObject& winCutscene);
void buildCity(SceneBuilder& b, engine::GameObject& environment,
               engine::Ref<engine::GameObject>& buildingsRoot);
void buildTraffic(SceneBuilder& b, engine::GameObject& environment);
// The robot and its forms, after the aim layers are set. Returns the rig root that is placed at the
// level's start pose.
engine::GameObject& buildPlayer(SceneBuilder& b, Kavrex_GameManger& p);
// The dinosaur's body, which walks with the robot's capsule, and the robot's own car and bike.
void buildDino(SceneBuilder& b, Kavrex_GameManger& p, engine::Animator& robo);
void buildPlayerVehicles(SceneBuilder& b, Kavrex_GameManger& p);

// A drivable car or bike, hidden until it is driven, with its cameras, sounds and skid marks.
struct Vehicle {
  engine::GameObject* root;
  engine::VehicleController* controller;
};
Vehicle buildCar(SceneBuilder& b, const std::string& name, engine::Color paint);
Vehicle buildBike(SceneBuilder& b, const std::string& name, engine::Color paint);
// The public cars with their pick-up points, and the vehicle scene that drives all vehicles;
// `stoppingPanels` are the panels that stop the game, which stop the driving too.
void buildVehicleScene(SceneBuilder& b, Kavrex_GameManger& p, const Ui& ui,
                       const std::vector<engine::Ref<engine::GameObject>>& stoppingPanels,
                       bool touch);
void buildEffects(SceneBuilder& b, Kavrex_GameManger& p);
void buildSound(SceneBuilder& b);
// `soldiers` holds one soldier template a level.
void buildLevels(SceneBuilder& b, Toolkit_GameplayManager& gm, const LevelTable& levels,
                 const std::vector<engine::GameObject*>& soldiers, const Chasers& chasers);
// The player's health with its HUD bar, damage effects, wrecks and death cameras, and the
// soldiers' guns with the bullet list they fire from.
void buildHealth(SceneBuilder& b, Kavrex_GameManger& p, const Ui& ui, engine::GameObject& rig);
void buildSoldierGun(SceneBuilder& b, Kavrex_GameManger& p, engine::GameObject& soldier);
// Copies of the soldier template, one a level, their guns tuned for that level.
std::vector<engine::GameObject*> levelSoldiers(SceneBuilder& b, engine::GameObject& soldier,
                                               size_t levelCount);

}  // namespace content::gameplay
