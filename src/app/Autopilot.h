#pragma once
// Plays a level like a person would, through the input layer and on-screen buttons only: it
// presses the objective panel's OK, moves the mouse to turn the view toward the nearest live
// target it has a clear shot at and holds the form's fire key; with nothing in reach on foot it
// walks toward the nearest target with the movement axes, and in a vehicle it drives at the
// target until the guns, which fire where the vehicle heads, are on it. It stops on the complete or
// fail panel (or, when told to go on, presses Next or Restart there once and waits for the new
// scene). In the main menu it goes to the mode's level grid through the mode buttons (unlocking a
// locked mode with its advert offer) and plays the highest level open there; going on, it moves
// to the next mode once the chosen one is finished. Its choices depend only on the scene, so a
// seeded run repeats.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

class Health;
class Trelmo_EnemyHealth;
class Toolkit_GameplayManager;
class Toolkit_MainMenuManager;
class Kavrex_TutorialMager;

namespace engine {
class Button;
class Collider;
class Component;
class HitBox;
class Engine;
class OrbitCamera;
class GameObject;
class Transform;
}  // namespace engine

namespace app {

class Autopilot {
 public:
  explicit Autopilot(bool pressNext) : pressNext_(pressNext) {}

  // The mode to play from the menu; empty: the stored "Mode" (the first mode when it is out of
  // range).
  std::string mode;

  // Told the path of each button it is about to press (a session recorder listens).
  std::function<void(const std::string& path)> onPress;

  // Called between frames. Returns false once it has stopped for good.
  bool step(engine::Engine& e);
  const std::string& outcome() const { return outcome_; }
  int levelsWon() const { return levelsWon_; }
  int levelsLost() const { return levelsLost_; }
  // In this level it reached cover behind a building, which it ran to when its health was low.
  bool coverTaken() const { return coverTaken_; }

  // A target shot at this long without falling is left alone for kGiveUpFrames: something
  // the autopilot cannot see keeps the shots from counting.
  static constexpr long long kGiveUpFrames = 60 * 8;
  // The fastest turn, per frame, of the hand on the mouse.
  static constexpr float kMaxTurnDegrees = 20;
  // Walking toward one target this long without a shot at it gives it up for a while.
  static constexpr long long kGiveUpWalkFrames = 60 * 25;
  // Less progress than kMinProgress metres over kProgressFrames is being stuck: it steps
  // sideways for kSidestepFrames.
  static constexpr long long kProgressFrames = 60;
  static constexpr float kMinProgress = 1;
  static constexpr long long kSidestepFrames = 75;
  // Nearer than this a vehicle's guns cannot bear on a target: it backs off first.
  static constexpr float kMinDriveRange = 8;
  // Metres a chaser counts as farther than it is when choosing what to shoot.
  static constexpr float kChaserPenalty = 40;
  // Below this share of its health the robot on foot gets a building between it and the nearest
  // soldier, once a level, and fights on from there.
  static constexpr float kCoverBelow = 0.35f;
  static constexpr long long kCoverFrames = 60 * 25;  // the longest it walks to get there
  static constexpr float kCoverReach = 60;            // metres it looks for a building in

 private:
  bool press(engine::Button& b);
  struct Target {
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::Collider> collider;  // when it has one: shootable while it is on
    engine::Ref<engine::HitBox> hitBox;      // a soldier's: shootable while he lives
    engine::Ref<Trelmo_EnemyHealth> chaser;  // a chasing enemy's: shootable while it lives
    engine::Vec3 localCenter;                // where to aim, in the object's space
    bool building = false;                   // cover to be had behind it
    bool blocked = false;                    // no clear shot at the last look
  };

  bool pressFirstButton(engine::GameObject& panel, const char* preferredName);
  // The tutorial, step by step: looks round with the mouse, walks, shoots the dummy, presses
  // the attack keys and the form buttons, then the completion popup's button.
  void playTutorial(engine::Engine& e, Kavrex_TutorialMager& t);
  void releaseTutorialKeys(engine::Engine& e);
  void aimAndFire(engine::Engine& e);
  void releaseFire(engine::Engine& e);
  void pressPlay(engine::Engine& e);
  void driveMenu(engine::Engine& e, Toolkit_MainMenuManager& menu);
  // The mode index to play now: see `mode`; going on, the first mode from there not finished.
  int menuMode(const Toolkit_MainMenuManager& menu) const;
  void releaseMove(engine::Engine& e);
  void turnView(engine::Engine& e, const engine::OrbitCamera& view, engine::Vec3 want);
  int chooseWalkGoal(engine::Vec3 from, long long frame) const;
  void walkToward(engine::Engine& e, const engine::OrbitCamera& view, engine::Transform& body,
                  long long frame);
  void newScene(Toolkit_GameplayManager* gm);
  // Walks to cover while health is low; false when there is none to take (or it is taken).
  bool seekCover(engine::Engine& e, const engine::OrbitCamera& view, engine::Transform& body,
                 long long frame);
  // In a vehicle: steer toward the nearest target until the guns, which fire where the vehicle
  // heads, are on it; back out when stuck or when the target is close behind.
  void drive(engine::Engine& e, engine::Transform& body, engine::Vec3 aimFrom, engine::Vec3 aimDir,
             float range, long long frame);

  // Walks a slice of the scene each frame; a whole walk (or `whole`) replaces the targets.
  // On foot with a target: strafes while the gun stays on it, closing in or backing off.
  void strafe(engine::Engine& e, engine::Transform& body, float distance, float range,
              long long frame);
  void scanTargets(engine::Engine& e, bool whole);
  void publishTargets();
  bool shootable(const Target& t, long long frame) const;
  engine::Vec3 aimPoint(const Target& t) const;
  bool clearShot(const Target& t, engine::Vec3 from, float range, unsigned mask) const;
  int chooseTarget(engine::Vec3 from, float range, unsigned mask, long long frame);

  bool pressNext_;
  // What can be shot, looked over every three seconds as a person glancing around would;
  // between looks the ones that died or went are skipped.
  std::vector<Target> targets_;
  struct Found {
    engine::Ref<engine::GameObject> object;
    int kind;  // 0 soldier hit box, 1 building, 2 traffic, 3 chaser
  };
  std::vector<Found> found_;  // what the walk under way has met
  size_t sweepAt_ = 0;        // where in the object list the walk is
  bool wholeScan_ = true;     // the next look walks the whole scene at once (a new level)
  int current_ = -1;  // index into targets_
  engine::Ref<engine::GameObject> currentObject_;
  long long currentSince_ = 0;  // frame the current target was first chosen
  struct GivenUp {
    engine::Ref<engine::GameObject> object;
    long long untilFrame;
  };
  std::vector<GivenUp> givenUp_;
  // Walking toward something out of reach.
  bool walking_ = false;  // it holds the movement axes
  engine::Ref<engine::GameObject> walkGoal_;
  long long walkSince_ = 0;
  long long progressFrame_ = 0;
  engine::Vec3 progressFrom_;
  long long sidestepUntil_ = 0;
  bool sidestepRight_ = false;
  // Under fire on foot it keeps moving: side to side, turning back at a wall or after a while.
  bool strafeRight_ = false;
  long long strafeUntil_ = 0;
  long long strafeCheckFrame_ = 0;
  engine::Vec3 strafeCheckFrom_;
  // Cover, once a level.
  bool coverChosen_ = false;
  bool coverDone_ = false;
  bool coverTaken_ = false;
  engine::Vec3 coverPoint_;  // behind the building
  engine::Vec3 coverWay_;    // beside it, on the way there
  bool coverWayReached_ = false;
  std::vector<engine::Collider*> coverScratch_;
  long long coverUntil_ = 0;
  long long reverseUntil_ = 0;  // getting out of a corner
  float reverseThrottle_ = -1;
  float reverseSteer_ = 0;

  // The player's health in this scene; once seen, its loss on foot means the robot died.
  engine::Ref<Health> health_;
  bool healthSeen_ = false;  // one was seen here, so an empty reference means it was destroyed
  engine::Ref<Toolkit_GameplayManager> scene_;      // the gameplay scene being played
  engine::Ref<Toolkit_GameplayManager> pressedOn_;  // Next was pressed here: wait for the load
  engine::Ref<engine::Button> playPressed_;         // the menu's Play, pressed once
  engine::Ref<Toolkit_MainMenuManager> levelChosen_;  // a level was pressed in this menu
  std::string outcome_;
  int heldKey_ = -1;
  // The tutorial: the step whose form button was last pressed, and when.
  int tutorialPressed_ = -1;
  long long tutorialPressedAt_ = 0;
  bool tutorialKeysDown_ = false;
  engine::Ref<Kavrex_TutorialMager> tutorialCollected_;  // its popup's button was pressed
  long long waitUntilFrame_ = 0;
  int levelsWon_ = 0;
  int levelsLost_ = 0;
};

}  // namespace app
