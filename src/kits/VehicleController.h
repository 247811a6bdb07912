#pragma once
// A drivable vehicle: the driving (on a ray-cast vehicle body), its door markers, the
// player-inside and disabled flags, its cameras and the camera switch, the hand brake, engine and
// skid sounds, skid marks. The owner of the scene's vehicles hands it this frame's inputs through
// VehicleInputs; what leaving the vehicle means for the game is wired to onExited.
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class AudioClip;
class AudioSource;
class GameObject;
class RaycastVehicle;
class Rigidbody;
class Transform;
class VehicleInputs;
struct Collision;

class VehicleController : public Behaviour {
 public:
  // Settings records, with the defaults a vehicle carries unless the scene sets others.
  struct WheelSettings {
    bool drives = true;
    bool handBrakeActs = true;
  };
  struct WheelsSettings {
    int wheelMass = 100;
  };
  struct TurnStabilisation {
    float tyreSlipFactor = 0.85f;
    float helpToTurn = 0.35f;
    float helpToStraightenOut = 0.1f;
    float downForce = 2;
  };
  struct CamerasSettings {
    bool setLayers = true;
  };
  struct CameraSettings {
    float nearPlane = 0.03f;
    float impactTremor = 0.1f;
  };
  struct TruckCamera {
    float sensitivity = 10;
    float cameraShift = 2;
  };
  struct FirstPersonCamera {
    float sensitivity = 10;
    float horizontalAngle = 65;
    float verticalAngle = 20;
  };
  struct FollowCamera {
    float spinSpeed = 15;
    float displacementSpeed = 5;
  };
  struct OrbitalCamera {
    float sensitivity = 0.8f;
    float scrollSpeed = 1;
    float verticalSpeed = 0.5f;
    float minDistance = 5;
    float maxDistance = 500;
    bool invertJoystickRotation = true;
  };
  struct SkidMarks {
    float markWidth = 0.3f;
    float sensitivity = 2;
    Color color{0.15f, 0.15f, 0.15f, 0};
  };
  struct Aerodynamics {
    bool extraGravity = true;
    float heaviness = 1;
    float downForceAngleFactor = 0.2f;
    float verticalDownForce = 0.8f;
    int minDownForceValue = 2;
  };
  struct Sounds {
    float engineSoundSpeed = 3.5f;
    float collisionSoundVolume = 0.5f;
  };
  struct SkiddingSound {
    float volume = 1.5f;
  };

  enum class CameraKind { Follow, Orbital, FirstPerson, Truck };
  struct CameraEntry {
    Ref<GameObject> camera;
    CameraKind kind = CameraKind::Follow;
    float volume = 1;
  };

  // Door markers; entry 0 is the main door, where the driver gets out.
  std::vector<Ref<GameObject>> doors;
  bool playerInside = false;
  bool disabled = false;  // set by the scene's owner when the vehicle must not be driven
  bool handBrake = false;

  std::vector<CameraEntry> cameras;  // entry 0 is the vehicle's first camera
  int currentCamera = 0;

  WheelSettings wheel;
  WheelsSettings wheels;
  TurnStabilisation turnStabilisation;
  CamerasSettings camerasSettings;
  CameraSettings cameraSettings;
  TruckCamera truckCamera;
  FirstPersonCamera firstPersonCamera;
  FollowCamera followCamera;
  OrbitalCamera orbitalCamera;
  SkidMarks skidMarks;
  Aerodynamics aerodynamics;
  Sounds sounds;
  SkiddingSound skiddingSound;

  // Driving, on the RaycastVehicle and Rigidbody of the same object.
  float maxEngineForce = 6000;  // newtons at full throttle
  float reverseForce = 3000;
  float brakeForce = 4000;
  float handBrakeForce = 6000;
  float idleBrakeForce = 300;  // engine braking with the throttle released
  float maxSpeedKmh = 160;
  float maxReverseKmh = 30;
  float maxSteerDegrees = 30;       // standing still
  float highSpeedSteerDegrees = 8;  // at maxSpeedKmh
  float steerSpeed = 150;           // degrees per second the wheels turn towards the input
  bool engineOn = false;            // the start key toggles it; entering starts it

  // Visuals, one per wheel of the RaycastVehicle, in its order; spun and steered from its poses.
  std::vector<Ref<Transform>> wheelVisuals;
  // Sounds: the engine loops while running, pitched by speed; hits and skids on their sources.
  Ref<AudioSource> engineSound;
  Ref<AudioSource> collisionSound;
  std::shared_ptr<AudioClip> collisionClip;
  Ref<AudioSource> skidSound;

  // The pitch the engine sound runs at for this speed.
  float enginePitch() const { return enginePitch_; }
  // Throttle, steering and hand brake come from the inputs now.
  bool driving() const;

  // After the vehicle's own part of Exit: the game puts the player back on foot.
  Event<VehicleController&> onExited;

  // Where this frame's inputs come from; used only while `owner` is alive.
  void setInputs(Component& owner, VehicleInputs& inputs);
  const VehicleInputs* inputs() const;

  // The player takes the wheel: inside, driving on, the current camera shown and the others hidden.
  void Enter();
  // The player gets out: not inside, every camera hidden, hand brake on, the vehicle's object
  // deactivated and its controller off; then onExited.
  void Exit();
  // Only the vehicle's own first steps of Exit: flag, cameras, hand brake.
  void ExitThePlayerVehicle();
  // With the player inside and camera switching allowed: the next camera, back to 0 after the last.
  void MobileCameraSwitch();

  void update() override;
  void fixedUpdate() override;
  void lateUpdate() override;
  void onCollisionEnter(Collision& c) override;

  // A vehicle left on its roof or side, nearly still, or hung up with a wheel in the air while
  // its driver tries to go, for this long is put back on its wheels where it lies, facing the
  // way it faced: a stranded car would end the drive. Negative: never.
  float rightAfterSeconds = 2.5f;
  float overturnedFor() const { return overturned_; }
  // Fallen below this height (through the world, off its edge), it is put back where it last
  // had a wheel on the ground.
  float fallLimit = -25;

 private:
  void rightIfOverturned(RaycastVehicle& v, Rigidbody& rb, float dt);
  void catchIfFallen(RaycastVehicle& v, Rigidbody& rb);
  float overturned_ = 0;
  bool haveSafe_ = false;
  bool haveClear_ = false;  // all wheels down, upright
  int clearSteps_ = 0;
  Vec3 lastAt_;
  Vec3 clearPosition_;
  Vec3 safePosition_;
  float safeYaw_ = 0;
  void showOnlyCamera(int index);
  // Engine, brakes and steering for this step; no driver means hand brake on and no throttle.
  void applyControls(float dt);
  void helperForces(RaycastVehicle& v, Rigidbody& rb, float dt);
  void updateSounds(const RaycastVehicle& v);
  float steer_ = 0;
  bool handBrakeHeld_ = false;
  float enginePitch_ = 1;
  Ref<Component> inputsOwner_;
  VehicleInputs* inputs_ = nullptr;
};

}  // namespace engine
