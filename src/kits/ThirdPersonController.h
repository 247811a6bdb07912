#pragma once
// A capsule character for the forms on foot: walks and runs relative to the camera from the
// "Horizontal"/"Vertical" axes, turns to face where it goes (or, in the aim pose, where the camera
// looks), steps up kerbs, slides along walls, falls, jumps, flies, and drives the animator.
//
// The object's position is the capsule's lowest point. Input is read every frame; the capsule
// moves in the fixed step, so a run repeats exactly. The game's flags (`aim`, `fly`, `dino`,
// the weapon's `aim` and `isShoot`) are reached through `flags`, which the scene points at the
// player component; unset ones fall back to the controller's own. The game hears of landings and
// flight through the events, never by the kit including it.
#include <string>

#include "kits/CharacterMotor.h"
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace engine {

class GameObject;

class ThirdPersonController : public Behaviour {
 public:
  enum class Motion { Idle, Walk, Run, Jump, Fall, Fly };

  // Where the player's flags live. Each pointer is used only while `owner` is alive.
  struct Flags {
    Ref<Component> owner;
    bool* aim = nullptr;        // aim stance on foot; jumping and flying clear and restore it
    bool* fly = nullptr;        // written: true while flying
    bool* dino = nullptr;       // read: the dinosaur turns to where it goes, never to aim
    bool* weaponAim = nullptr;  // read: drives the aim pose while flying
    bool* isShoot = nullptr;    // written: set once the aim pose has fully come on
  };

  // Capsule.
  float radius = 0.4f;
  float height = 1.8f;
  float stepHeight = 0.35f;
  float skinWidth = 0.02f;
  float minGroundNormalY = 0.6f;  // steeper surfaces are walls
  LayerMask collisionMask = Physics::kDefaultRaycastLayers;

  // Walking. Sticks pushed past `runThreshold` run; keys, at full tilt, always do.
  Ref<Transform> cameraTransform;  // moves are relative to its heading; world axes without it
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float walkSpeed = 2.5f;
  float runSpeed = 6;
  float runThreshold = 0.75f;
  float aimSpeed = 3;          // top speed in the aim pose
  float acceleration = 40;     // m/s² towards the wanted speed on the ground
  float airAcceleration = 10;  // and in the air
  float turnSpeed = 720;       // degrees per second
  float gravityScale = 2;      // times the physics gravity
  float jumpHeight = 1.6f;
  float maxFallSpeed = 40;

  // Flight: toggled by toggleFly(); E/Q or `flyAxis` go up and down, and jump() goes up.
  bool canFly = true;
  float flySpeed = 8;
  float flyVerticalSpeed = 5;
  std::string flyAxis = "Fly Vertical";
  int ascendKey = 'e';
  int descendKey = 'q';

  // The aim pose comes on over this long; then isShoot is set.
  float aimTransitionTime = 0.25f;

  Flags flags;

  // Animation. A parameter with an empty name is not set.
  Ref<Animator> animator;
  std::string speedParameter = "Speed";  // float: horizontal speed, m/s
  std::string idleParameter = "Idle";    // bools: exactly one of these six is true
  std::string walkParameter = "Walk";
  std::string runParameter = "Run";
  std::string jumpParameter = "Jump";
  std::string fallParameter = "Fall";
  std::string flyParameter = "Fly";
  std::string aimParameter = "Aim";  // bool: the aim pose

  // Shown at the feet (restarted) when a jump lands: the slam's own effect.
  Ref<GameObject> jumpLandEffect;

  Event<> onJumpLanded;      // a jump came down on ground (the game's slam)
  Event<float> onLanded;     // any landing, with the speed it came down at
  Event<bool> onFlyChanged;  // flight switched on (true) or off

  // Jumps if it stands on ground; while flying, goes up this frame. Safe to call every frame.
  void jump();
  void toggleFly();
  void setFlying(bool on);

  bool isGrounded() const { return rt_.grounded; }
  bool isFlying() const;
  bool isJumping() const { return rt_.jumping; }
  bool aimPose() const { return rt_.aimPose; }
  // 0..1: how far the aim pose has come on.
  float aimWeight() const { return rt_.aimWeight; }
  Motion motion() const { return rt_.motion; }
  Vec3 velocity() const { return rt_.velocity; }
  // The move wanted from input, world space, length 0..1.
  Vec3 moveInput() const { return rt_.moveInput; }

  void onEnable() override;
  void update() override;
  void fixedUpdate() override;
  bool callMethod(std::string_view name) override;

 private:
  CharacterMotor& motor();
  bool& aimRef();
  bool& flyRef();
  bool dinoFlag() const;
  bool weaponAimFlag() const;
  void land(float impactSpeed);
  void updateAim(float dt);
  void face(float dt);
  void setAnimator();

  // Runtime state; a copy (instantiate) starts afresh, standing still.
  struct Runtime {
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
    Vec3 moveInput{};
    Vec3 velocity{};
    Vec3 lastFeet{};  // where the last step left it
    Vec3 cameraForward{0, 0, 1};
    bool grounded = false;
    bool jumping = false;
    bool settled = false;  // the first step finds the ground without calling it a landing
    bool jumpRequested = false;
    long long jumpFrame = -10;
    bool ownAim = false, ownFly = false, ownIsShoot = false;
    bool aimBeforeJump = false, aimBeforeFly = false;
    bool aimPose = false;
    float aimWeight = 0;
    Motion motion = Motion::Idle;
    CharacterMotor motor;  // kept, so its scratch lists are reused
    // The animator's parameters, speed first, found by name once and again when the animator,
    // its controller or the name changes; each reference views its slot's copy of the name.
    struct ParamSlot {
      std::string name;
      Animator::ParamRef ref{std::string_view{}, AnimatorParameterType::Bool};
    };
    ParamSlot params[8];
  };
  Runtime rt_;
};

}  // namespace engine
