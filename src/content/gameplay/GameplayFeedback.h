#pragma once
// What the fight looks and sounds like to the player: the crosshair where the form's aim ray
// ends (red over a target), hit markers with a tick, a cue when fire has nothing in range, a red
// flash and a pointer towards whoever hit the player, a flash and a tracer for every shot,
// the camera shaken by explosions nearby, and every shot, impact and blast heard where it is.
#include <array>
#include <memory>
#include <vector>

#include "kits/CombatFeedback.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
class MeshRenderer;
}
namespace content {
class SceneBuilder;
}

namespace content::gameplay {

class GameplayFeedback : public engine::Behaviour, public engine::CombatFeedback {
 public:
  static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
  static constexpr float kAimTimeout = 0.15f;  // no aim report for this long hides the crosshair
  static constexpr float kHitMarkerSeconds = 0.18f;
  static constexpr float kNothingCueSeconds = 0.8f;
  static constexpr float kDamageFlashSeconds = 0.45f;
  static constexpr float kTracerSeconds = 0.07f;
  static constexpr float kFlashSeconds = 0.05f;
  static constexpr float kShakeSeconds = 0.6f;
  static constexpr float kNearShot = 6, kNearBlast = 25;

  std::array<engine::Ref<engine::Image>, 4> crosshair;  // the four ticks round the aim point
  engine::Ref<engine::Image> crosshairDot;
  // A dark edge under each tick and the dot, so the mark reads on sky and on asphalt alike.
  std::array<engine::Ref<engine::Image>, 5> crosshairEdge;
  std::array<engine::Ref<engine::Image>, 4> hitMarker;
  engine::Ref<engine::Text> nothingInRange;
  engine::Ref<engine::Image> damageFlash;
  engine::Ref<engine::Image> damagePointer;
  std::vector<engine::Ref<engine::GameObject>> tracers, flashes;
  std::vector<engine::Ref<engine::AudioSource>> voices;  // positioned, taken in turn
  engine::Ref<engine::AudioSource> interfaceVoice;       // the hit tick and the hurt, unpositioned

  // What the crosshair shows now, for tests and the HUD.
  bool crosshairShown() const { return crosshairShown_; }
  bool crosshairOnTarget() const { return onTarget_; }
  engine::Vec2 crosshairPoint() const { return point_; }
  float shake() const { return shake_; }

  void onEnable() override;
  void onDisable() override;
  void update() override;
  void lateUpdate() override;

  void aimed(const engine::AimReport& aim) override;
  void shotFired(const engine::ShotReport& shot) override;
  void firedAtNothing(engine::Vec3 from) override;
  void playerHit(engine::Vec3 from, float damage) override;
  void explosion(engine::Vec3 at, float size, bool collapse) override;

 private:
  // `near`: the distance within which it is heard at full volume; loud sounds carry further.
  void playAt(const std::shared_ptr<engine::AudioClip>& clip, engine::Vec3 at, float volume,
              float near = kNearShot);
  void playFlat(const std::shared_ptr<engine::AudioClip>& clip, float volume);
  void showTracer(engine::Vec3 from, engine::Vec3 to);
  void place();
  // The target under the crosshair is tinted while it stays there.
  void tint(const engine::GameObject* target);
  void untint();
  void footsteps();

  struct Tinted {
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Color original;
  };
  std::vector<Tinted> tinted_;
  std::vector<engine::MeshRenderer*> scratch_;  // kept, so aiming round allocates nothing
  const engine::GameObject* tintedRoot_ = nullptr;
  engine::Ref<engine::GameObject> tintedRef_;
  bool stepsPlaced_ = false;
  engine::Vec3 lastFeet_{};
  float strideLeft_ = 0;

  engine::Vec3 aimPoint_{};
  bool onTarget_ = false, crosshairShown_ = false;
  engine::Vec2 point_{kReferenceWidth / 2, kReferenceHeight / 2};
  double lastAim_ = -1;
  float hitMarkerLeft_ = 0, nothingLeft_ = 0, flashLeft_ = 0, shake_ = 0;
  float nothingSoundWait_ = 0;
  engine::Vec3 lastEnemyShot_{engine::kUnknownShotOrigin};
  engine::Vec3 hitFrom_{};
  std::vector<float> tracerLeft_, flashLeft3d_;
  size_t nextVoice_ = 0, nextTracer_ = 0, nextFlash_ = 0;
  engine::Vec3 shakeOffset_{};
};

// Builds the widgets under `hud`, the shot effects and the voices; installs the listener.
GameplayFeedback& buildFeedback(SceneBuilder& b, engine::GameObject& hud);

}  // namespace content::gameplay
