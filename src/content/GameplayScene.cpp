// The "Gameplay" scene: the player rig with its four forms, the city block with buildings and
// traffic, ten levels with their soldiers, the effects, the sound manager and the user interface.
#include "content/GameplayScene.h"

#include <cstdlib>
#include <string_view>

#include "content/GameplayLevels.h"
#include "content/MouseFire.h"
#include "content/NavDebugView.h"
#include "content/PanelAdverts.h"
#include "content/SceneBuilder.h"
#include "content/TimedCutscene.h"
#include "content/gameplay/GameplayBuild.h"
#include "content/gameplay/GameplayFeedback.h"
#include "content/gameplay/GameplayTutorial.h"
#include "gameplay/Pellam_PowerUp_Locking_System.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "kits/Radar.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/Physics.h"
#include "platform/render/Light.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace content {

using namespace gameplay;
using engine::GameObject;
using engine::Ref;

// Builds in order of need. The manager and player come first, because the interface is built
// against both; the interface comes next, because its widgets are handed to them and to later
// builders. The city follows, then the player rig, and after it what works on the rig: radar,
// vehicles, effects and health. Levels, cutscenes, tutorial and navigation settings come after
// that.
void buildGameplay(engine::Engine& e) {
  SceneBuilder b(e);
  GameObject& managerObj = b.object("GameplayManager");
  auto& gm = managerObj.addComponent<Toolkit_GameplayManager>();
  GameObject& playerObj = b.object("Player");
  auto& player = playerObj.addComponent<Kavrex_GameManger>();
  playerObj.addComponent<MouseFire>().player = &player;
  // The cutscene callbacks below copy this Ref and test it before they call the manager, instead
  // of keeping a bare reference to it.
  Ref<Toolkit_GameplayManager> manager(gm);

  buildSound(b);
  Ui ui = buildUi(b, gm, player);
  gm.gameplayManager_PausePanel = ui.pause;
  gm.gameplayManager_CompletePanel = ui.complete;
  gm.gameplayManager_FailPanel = ui.fail;
  gm.gameplayManager_LoadingPanel = ui.loading;
  gm.gameplayManager_ObjectivePanel = ui.objective;
  gm.gameplayManager_GamePlayBtnPanel = ui.hud;
  gm.gameplayManager_GameCompleteCoinText = ui.completeCoins;
  gm.mainMenuManager_Loadingimage = ui.loadingBar;
  gm.mainMenuManager_LoadingText = ui.loadingText;
  gm.objectiveText = ui.objectiveText;
  gm.levlNUM = ui.level;
  player.playerComponent.playerControls = ui.playerControls;
  player.carComponent.carControls = ui.carControls;
  player.dinoComponent.dinoControls = ui.dinoControls;
  player.AdWAitPanel = ui.adWait;
  player.radarSystem = ui.radar;
  player.radarCanvas = ui.radarCanvas;
  player.gameEssentials.ScoreTxt = ui.score;
  player.gameEssentials.KillCounter = ui.kills;
  player.gameEssentials.CoinAnimation = ui.coinAnimation;
  // The lock component sits on the canvas child named "PowerUps". buildUi must have made that
  // child under this very name, since the result of find is used at once.
  auto& locks = ui.canvas->transform()
                    .find("PowerUps")
                    ->gameObject()
                    .addComponent<Pellam_PowerUp_Locking_System>();
  locks.PowerBtnsLockImage = ui.locks;
  player.pellam_PowerUp_Locking_System = &locks;

  b.object("Sun", nullptr, {}, {50, -30, 0}).addComponent<engine::Light>();
  GameObject& environment = b.object("Environment");
  gm.gameplayManager_Environment = &environment;
  GameObject& envPlay = b.object("EnvironmentGamePlay", &environment);
  gm.EnvironmentGamePlay = &envPlay;
  // The play and cutscene surroundings are separate children of Environment, so one can be shown
  // without the other. The cutscene one starts hidden.
  gm.EnvironmentCutScne = &b.hidden("EnvironmentCutScne", &environment);
  buildCity(b, envPlay, player.gameEssentials.enviorment);
  buildTraffic(b, envPlay);

  // Aiming meets the world and the enemies. The trigger, player, hull and bounds layers are left
  // out, so the player's own body or the invisible edge of the world cannot become the aim point.
  player.weaponEssentials.aimColliderLayerMask =
      engine::Physics::layerBit(0) | engine::Physics::layerBit(kLayerEnemies);
  GameObject& rig = buildPlayer(b, player);
  gm.gameplayManager_Player = &rig;
  // Has to follow buildPlayer: the radar is given the player and the camera that the rig provides.
  ui.radar->getComponent<engine::Radar>()->track(player.playerComponent.player.get(),
                                                 player.playerComponent.playerCamera.get());
  // The order is enemy, building, traffic: 50, 100 and 75 points.
  player.gameEssentials.scoreData = {kScoreEnemy, kScoreBuilding, kScoreTraffic};
  // Driving by touch buttons instead of the keyboard's axes.
  const char* touch = std::getenv("SHIFTBOT_TOUCH");
  // Touch driving is on for exactly "1"; an unset variable or "true" leaves it off. The null test
  // must stay first, since a string_view may not be made from a null pointer.
  buildVehicleScene(b, player, ui, {ui.pause, ui.objective, ui.complete, ui.fail, ui.loading},
                    touch && std::string_view(touch) == "1");
  addGameplayAdverts(b, ui);
  buildEffects(b, player);
  buildHealth(b, player, ui, rig);

  GameObject& templates = b.object("EnemyTemplates");
  GameObject& soldier = soldierTemplate(b, templates);
  // The template gets its gun before levelSoldiers is handed it below.
  buildSoldierGun(b, player, soldier);
  // The scene is built for the mode it is entered in; each mode has its own ten levels.
  const LevelTable& levels = levelsForMode(ProgressStore::current().getInt(progresskeys::kMode));
  // A stored mode of 2 brings the dinosaur table here, and an unknown one such as 7 the table on
  // foot. C++ does not fix the order in which the two builder calls among these arguments run, so
  // neither may depend on the other.
  buildLevels(b, gm, levels, levelSoldiers(b, soldier, levels.size()),
              chaserTemplates(b, templates));
  gm.level = &b.object("LevelRoot");

  // Winning goes through this hidden object: when its two seconds are over, its listener reports
  // the level as won to the manager.
  GameObject& win = b.hidden("LevelWinCutscene");
  auto& winCut = win.addComponent<TimedCutscene>();
  winCut.duration = 2;
  winCut.onFinished.addListener([manager] {
    if (manager) manager->LevelComp_Fail(true);
  });
  player.gameEssentials.LevelWinCutscene = &win;
  buildWinCamera(b, player, win);

  // The level's opening works the same way: after three seconds the listener calls OnStart.
  GameObject& intro = b.hidden("Cutscene");
  auto& introCut = intro.addComponent<TimedCutscene>();
  introCut.duration = 3;
  introCut.onFinished.addListener([manager] {
    if (manager) manager->OnStart();
  });
  gm.Cutscene = &intro;
  // Dereferences EnvironmentCutScne, so that field must be set by now, as it is above.
  buildTutorial(b, gm, player, ui, *gm.EnvironmentCutScne);

  // The chasers' ground: baked from the city once the scene is in, buildings carved out; the
  // player's parts, the soldiers and the trigger volumes are not ground.
  auto& nav = e.service<engine::NavWorld>();
  // Starts from all layers and clears four. The bounds layer stays in, so the edge of the world
  // takes part in the bake. A new layer for moving bodies would have to be cleared here as well.
  nav.settings.layers = ~engine::LayerMask{0} & ~engine::Physics::layerBit(kLayerTriggers) &
                        ~engine::Physics::layerBit(kLayerPlayer) &
                        ~engine::Physics::layerBit(kLayerEnemies) &
                        ~engine::Physics::layerBit(kLayerPlayerHull);
  nav.bakeOnSceneLoad = true;
  b.object("NavDebug").addComponent<NavDebugView>();
  // Last, so that its late update (the camera shake) comes after the cameras have moved.
  gameplay::buildFeedback(b, *ui.hud.get());
}

}  // namespace content
