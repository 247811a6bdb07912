#pragma once
// The player: its current form, the scene references of every form, the weapon records the
// aim-and-fire loop uses, and the scene-wide gameplay record (effects, score, win flag). Every
// physics step it aims the current form's ray and, while fire is held, shoots on a fixed cadence.
// Other gameplay components reach it through `instance`; the vehicles and the attacks reach it
// through the kit interfaces it publishes.
#include <memory>
#include <string_view>
#include <vector>

#include "kits/DriverPanels.h"
#include "kits/PlayerForm.h"
#include "kits/ShotSource.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/RaycastHit.h"
#include "platform/ui/Text.h"
#include "player/Controler.h"
#include "services/AdManager.h"

namespace engine {
class VehicleController;
}

// Scene references of the robot form.
// Assigned in the scene and used by the gameplay manager only, which knows the class.
class Pellam_PowerUp_Locking_System;

struct PlayerComponent {
  engine::Ref<engine::Transform> player;
  engine::Ref<engine::GameObject> tranformationObj;
  engine::Ref<engine::GameObject> parent;
  engine::Ref<engine::GameObject> playerControls;
  engine::Ref<engine::GameObject> DinotranformationObj;
  engine::Ref<engine::GameObject> playerCamera;
  std::shared_ptr<engine::AnimatorController> aimControler;
  std::shared_ptr<engine::Avatar> PlayerAvatar;
};

// Scene references of the car form.
struct CarComponent {
  engine::Ref<engine::Transform> playerCar;
  engine::Ref<engine::GameObject> tranformationObj;
  engine::Ref<engine::GameObject> parent;
  engine::Ref<engine::GameObject> carControls;
  engine::Ref<engine::GameObject> carCamera;
  int VehicleId = 0;  // 0 car, 1 bike
};

// Scene references of the bike form.
struct bikeComponent {
  engine::Ref<engine::Transform> bike;
  engine::Ref<engine::GameObject> tranformationObj;
  engine::Ref<engine::GameObject> transformPArticle;
  engine::Ref<engine::GameObject> bikeCamera;
};

// Animator assets the robot takes on in the dinosaur form, one record per robot.
struct DinoController {
  std::shared_ptr<engine::AnimatorController> aimControler;
  std::shared_ptr<engine::Avatar> dinoAvatar;
};

// Scene references of the dinosaur form.
struct DinoComponent {
  std::vector<DinoController> dinoControllers;  // indexed by RoboId
  engine::Ref<engine::Transform> Dino;
  engine::Ref<engine::GameObject> tranformationObj;
  engine::Ref<engine::GameObject> parent;
  engine::Ref<engine::GameObject> dinoControls;
  engine::Ref<engine::GameObject> dinoCamera;
};

// Car guns. Range, counter and fire flag also serve the bike, and the range the dinosaur's ray.
struct CarWeaponEssentials {
  std::vector<engine::Ref<engine::Transform>> spawnPosition;
  std::vector<engine::Ref<engine::GameObject>> projectiles;
  bool Look = false;
  bool rocket = false;
  int currentProjectile = 0;
  int currentMissle = 0;
  int index = 0;  // muzzle in use
  bool aim = false;
  bool enemy = false;
  bool shoot = false;  // on-screen vehicle fire button held
  float speed = 500;
  float range = 0;
  int count = 0;  // fire cadence counter of the car and the bike
  float machineGunDamage = 0;
  float machineGunForce = 0;
};

// Bike guns: only the muzzles, templates, ray origin and template index are its own.
struct BikeWeaponEssentials {
  std::vector<engine::Ref<engine::Transform>> spawnPosition;
  std::vector<engine::Ref<engine::GameObject>> projectiles;
  engine::Ref<engine::Transform> rayTransform;
  bool Look = false;
  bool rocket = false;
  int currentProjectile = 0;
  int currentMissle = 0;
  int index = 0;
  bool aim = false;
  bool enemy = false;
  bool shoot = false;
  float speed = 500;
  float range = 0;
  int count = 0;
  float machineGunDamage = 0;
  float machineGunForce = 0;
};

// Robot guns, also used by the dinosaur form.
struct PlayerWeaponEssentials {
  bool isShoot = false;
  float machineGunDamage = 0;  // dealt to a soldier's hit box by every gun, whatever the form
  float machineGunForce = 0;
  std::vector<engine::Ref<engine::GameObject>> projectiles;
  std::vector<engine::Ref<engine::GameObject>> Guns;
  engine::Ref<engine::GameObject> Hammer;
  engine::Ref<engine::GameObject> rocket;
  engine::Ref<engine::Animator> machineGuns;
  int count = 0;  // fire cadence counter of the robot and the dinosaur
  bool aim = false;
  // Armed by a shot that finds a soldier's hit box; while armed, the next such shot hurts.
  bool enemy = false;
  bool Rocket = false;
  std::vector<engine::Ref<engine::Transform>> spawnPosition;
  int currentProjectile = 0;
  int currentMissle = 0;
  float speed = 500;
  float range = 0;
  float detectRadius = 0;
  float maxsphereDis = 0;
  engine::Ref<engine::GameObject> playerCamera;
  engine::Ref<engine::GameObject> trail;
  engine::Ref<engine::Transform> Target;
};

// The dinosaur's muzzles for one robot.
struct DinoWeaponEssentials {
  std::vector<engine::Ref<engine::Transform>> spawnPosition;
};

struct WeaponEssentials {
  engine::LayerMask aimColliderLayerMask = 0;     // layers every aim ray tests
  engine::Ref<engine::Transform> debugTransform;  // aim marker; shots fly to it
  CarWeaponEssentials carWeaponEssentials;
  BikeWeaponEssentials bikeWeaponEssentials;
  ::PlayerWeaponEssentials PlayerWeaponEssentials;
  std::vector<DinoWeaponEssentials> dinoWeaponEssentials;  // indexed by RoboId
};

// Points per kind of kill.
struct ScoreData {
  int enemy = 0;
  int building = 0;
  int traffic = 0;
};

// Scene-wide gameplay record.
struct GameEssentials {
  engine::Ref<engine::GameObject> fogParticle;
  engine::Ref<engine::GameObject> EnemyblastParticle;
  engine::Ref<engine::GameObject> EnemyHitParticle;
  engine::Ref<engine::GameObject> Bullets;  // parent of all shots and shot effects
  engine::Ref<engine::GameObject> enviorment;
  std::vector<engine::Ref<engine::GameObject>> blastParticle;
  engine::Ref<engine::GameObject> carblastParticle;
  engine::Ref<engine::GameObject> soulblastParticle;
  engine::Ref<engine::GameObject> ParticleContainer;
  int currentliveenemies = 0;
  std::vector<engine::Ref<engine::GameObject>> Levels;
  engine::Ref<engine::Text> KillCounter;
  engine::Ref<engine::Text> ScoreTxt;
  std::vector<engine::Ref<engine::GameObject>> destroyedBuildiings;
  int currentScore = 0;  // coins earned in the running level
  ScoreData scoreData;
  engine::Ref<engine::GameObject> CoinAnimation;
  engine::Ref<engine::GameObject> coinPart;
  engine::Ref<engine::GameObject> LevelWinCutscene;
  bool gameWin = false;  // stops all aiming and firing
  std::vector<engine::Ref<engine::GameObject>> Triggers;
  std::vector<engine::Ref<engine::GameObject>> gamplayBtns;
};

class Kavrex_GameManger : public engine::Behaviour,
                          public engine::ShotSource,
                          public engine::DriverPanels,
                          public engine::PlayerForm {
 public:
  // Fire keys as the on-screen input layer reports them.
  static constexpr int kFootFireKey = 97;      // robot and dinosaur
  static constexpr int kVehicleFireKey = 118;  // car and bike
  static constexpr int kFootCadence = 7;
  static constexpr int kVehicleCadence = 10;
  static constexpr float kGunDamage = 10;
  static constexpr int kFallbackTargetScore = 3500;
  static constexpr float kCoinEffectLifetime = 1.5f;
  static constexpr float kGunfireHeard = 35;  // metres

  // The live player component; null when there is none.
  static Kavrex_GameManger* instance;

  int RoboId = 0;
  engine::Ref<engine::Animator> Robo;
  PlayerComponent playerComponent;
  CarComponent carComponent;
  ::bikeComponent bikeComponent;
  DinoComponent dinoComponent;
  ::Controler Controler = {};  // 0 until a form is set
  WeaponEssentials weaponEssentials;
  GameEssentials gameEssentials;
  bool drop = false;
  bool dino = false;
  bool aim = false;
  bool fly = false;
  engine::Ref<engine::GameObject> target;
  engine::Ref<engine::GameObject> rewardAdPopUP;
  engine::Ref<engine::GameObject> radarSystem;  // the radar display
  engine::Ref<engine::GameObject> radarCanvas;
  engine::Ref<engine::GameObject> camera;  // the orbit camera
  engine::Ref<engine::Transform> raytransform;
  engine::Ref<engine::GameObject> carControler;  // the vehicle scene controller
  engine::Ref<engine::GameObject> PublicCarControls;
  engine::Ref<engine::GameObject> PLayerCarControls;
  engine::Ref<engine::GameObject> TransformParticle;
  engine::Ref<engine::GameObject> cartransforbtn;
  engine::Ref<engine::GameObject> biketransforbtn;
  engine::Ref<engine::GameObject> BLASTCAR;
  int carid = 0;
  engine::Ref<Pellam_PowerUp_Locking_System> pellam_PowerUp_Locking_System;
  engine::RaycastHit hit;
  engine::Ref<engine::GameObject> PlayerRayPos;
  engine::Ref<engine::GameObject> AdWAitPanel;

  void awake() override;
  void onDestroy() override;
  void fixedUpdate() override;
  bool callMethod(std::string_view name) override;

  // Sets the form variables for a form chosen by a button; the transformation runs separately.
  void CheckControler(int controlid);

  void Shoot(const engine::RaycastHit& hit);
  void CarGunShoot(const engine::RaycastHit& hit);
  void Shoot(int Index);
  void CArShoot(bool shooting);
  void AddScore(int score);

  // Form changes. Each starter runs its sequence; the scene's buttons call them by name.
  void Transform();            // into the form `Controler` names (robot when it is player)
  void TransformRobo();        // dinosaur back to robot; the caller sets player first
  void TransformbiketoRobo();  // bike back to robot
  void EnterVehicle();         // robot into the public vehicle `carid`
  void enter();                // the same as EnterVehicle
  void totTransformWait();     // tutorial lessons: dinosaur, car, bike
  void totcartransform();
  void totBikeTransform();

  engine::Co TransformWait();
  engine::Co TransformRoboWait();
  engine::Co TransformbiketoRoboWait();
  engine::Co waitEnterVehicle();
  engine::Co totTranWait();
  engine::Co totcartrans();
  engine::Co totbikeTrans();

  // The game's part of leaving a vehicle; the scene wires every vehicle's onExited to it.
  void vehicleLeft(engine::VehicleController& v);

  void waitForDEsp(engine::GameObject* partticle);
  // Returns a pooled effect copy to its pool after a while.
  engine::Co waitForDEspawn(engine::Ref<engine::GameObject> part);

  void Show_Intertial_Ad(int id);
  void Show_Banner_Ad();
  void Show_MREC_Ad();
  void Hide_MREC_Ad();
  void Show_AppOpen_Ad();
  void Show_Rewarded_Ad(RewardCallback action);

  // What the pooled shots ask of the one who fires them.
  engine::Transform* shotParent() const override;
  const engine::Transform* aimMarker() const override;
  bool aimOnSoldier() const override;
  bool rocketOut() const override;

  // The driving panels as the vehicle side switches them.
  void driverGotIn() override;
  void driverGotOut() override;

  // The form as the close-range attacks read it.
  engine::Animator* formAnimator() const override { return Robo.get(); }
  bool flying() const override { return fly; }
  bool robotForm() const override { return Controler == ::Controler::player; }
  engine::GameObject* footControls() const override { return playerComponent.playerControls.get(); }

 private:
  void reportGunfire() const;
  engine::Co interstitialWait(int id);
  void moveMarker(engine::Vec3 position);
  // One pooled shot from a muzzle, child of the shot parent; turned to `lookAt` when given.
  void sendShot(engine::GameObject* tmpl, const engine::Transform* muzzle,
                const engine::Vec3* lookAt);
  // Transformation steps shared by the sequences.
  void follow(engine::Transform* body);
  void radarTo(engine::Transform* body, engine::GameObject* cam);
  void setCameraDepth(float z);
  engine::VehicleController* enterVehicle(int k);
  void showParticleAt(engine::Transform* body);
};
