#pragma once
// Tweens of a transform's position or scale, ticked by scaled frame time in the frame's tween
// slot. A tween takes its start value when it first moves, on the frame after it was made, so
// that it reaches its end `seconds` after the moment it was made. It dies with its target: no
// callback, no error.
//
//   engine.service<Tweens>().scaleTo(button, 1.1f, 0.25f)
//       .setEase(Ease::Linear).setLoops(-1, LoopType::Yoyo);
//   engine.service<Tweens>().moveTo(shot, aim, 0.6f).onComplete([this] { land(); });
//
// Storage is reused: running tweens allocate nothing per frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InOutSine };
// Restart jumps back to the start each cycle; Yoyo plays every other cycle backwards.
enum class LoopType { Restart, Yoyo };

// Eased progress for t in [0, 1]; every curve maps 0 to 0 and 1 to 1.
float ease(Ease e, float t);

class Tweens;

// Refers to one tween while the engine lives; once the tween has finished or been killed every
// call does nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle setEase(Ease e) const;
  // `loops` cycles in all; -1 loops for ever (and never completes).
  TweenHandle setLoops(int loops, LoopType type = LoopType::Restart) const;
  // Called once, after the final value is set; not when killed or when the target dies.
  TweenHandle onComplete(std::function<void()> callback) const;
  void kill() const;
  bool isActive() const;

 private:
  friend class Tweens;
  TweenHandle(Tweens* owner, uint32_t index, uint32_t gen)
      : owner_(owner), index_(index), gen_(gen) {}
  Tweens* owner_ = nullptr;
  uint32_t index_ = 0;
  uint32_t gen_ = 0;
};

class Tweens final : public EngineSystem {
 public:
  static constexpr Ease kDefaultEase = Ease::OutQuad;

  explicit Tweens(Engine& engine);

  // World position.
  TweenHandle moveTo(Transform& target, Vec3 position, float seconds);
  TweenHandle localMoveTo(Transform& target, Vec3 position, float seconds);
  // Local scale; the float form is uniform.
  TweenHandle scaleTo(Transform& target, float scale, float seconds);
  TweenHandle scaleTo(Transform& target, Vec3 scale, float seconds);

  // Kills every tween of the target without callbacks; returns how many there were.
  int kill(const Transform& target);
  bool isTweening(const Transform& target) const;
  int activeCount() const { return active_; }

  void advance(float scaledDt);

 private:
  friend class TweenHandle;
  enum class Kind : uint8_t { Move, LocalMove, Scale };
  struct Tween {
    Ref<Transform> target;
    std::function<void()> onComplete;
    Vec3 from, to;
    double elapsed = 0;
    float duration = 0;
    int loops = 1;
    long long bornFrame = 0;
    uint32_t gen = 0;
    Kind kind = Kind::Move;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    bool alive = false;
    bool started = false;
  };

  TweenHandle make(Transform& target, Kind kind, Vec3 to, float seconds);
  Tween* get(uint32_t index, uint32_t gen);
  void release(uint32_t index);
  static void apply(Transform& t, Kind kind, Vec3 v);

  Engine& engine_;
  std::vector<Tween> slots_;
  std::vector<uint32_t> free_;
  int active_ = 0;
};

}  // namespace engine
