/*
 * Moves and scales transforms over time from a pool of reusable slots. A public call takes a slot
 * through make and returns a handle holding the slot's index and generation; handle calls go
 * through get, which finds nothing once release has raised the generation. Each frame the engine
 * runs advance, which drops tweens whose target is gone, reads the start value on the first tick,
 * adds scaled time and writes the eased value. Finishing, killing and losing the target all end in
 * release, so free_ and active_ stay in step with the slots.
 */
#include "platform/anim/Tweens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {
// Destroys are deferred to the end of the frame; a target on its way out is already gone.
bool goingAway(const Transform& t) {
  for (const Transform* p = &t; p; p = p->parent())
    if (p->gameObject().destroyPending()) return true;
  return false;
}
}  // namespace

float ease(Ease e, float t) {
  t = clamp01(t);
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InOutSine:
      return 0.5f * (1 - std::cos(std::numbers::pi_v<float> * t));
  }
  return t;
}

// ---------------------------------------------------------------- handle

TweenHandle TweenHandle::setEase(Ease e) const {
  if (auto* t = owner_ ? owner_->get(index_, gen_) : nullptr) t->ease = e;
  return *this;
}

TweenHandle TweenHandle::setLoops(int loops, LoopType type) const {
  if (auto* t = owner_ ? owner_->get(index_, gen_) : nullptr) {
    // Any negative count becomes -1, endless; 0 is raised to 1 so the tween still plays once.
    t->loops = loops < 0 ? -1 : std::max(1, loops);
    t->loopType = type;
  }
  return *this;
}

TweenHandle TweenHandle::onComplete(std::function<void()> callback) const {
  if (auto* t = owner_ ? owner_->get(index_, gen_) : nullptr) t->onComplete = std::move(callback);
  return *this;
}

void TweenHandle::kill() const {
  if (owner_ && owner_->get(index_, gen_)) owner_->release(index_);
}

bool TweenHandle::isActive() const {
  return owner_ && owner_->get(index_, gen_);
}

// ---------------------------------------------------------------- service

Tweens::Tween* Tweens::get(uint32_t index, uint32_t gen) {
  if (index >= slots_.size()) return nullptr;
  Tween& t = slots_[index];
  return t.alive && t.gen == gen ? &t : nullptr;
}

void Tweens::release(uint32_t index) {
  Tween& t = slots_[index];
  t.alive = false;
  t.target.reset();
  t.onComplete = nullptr;
  // Handles given out for this tween stop matching from here on, even after the slot is reused.
  ++t.gen;
  free_.push_back(index);
  --active_;
}

TweenHandle Tweens::make(Transform& target, Kind kind, Vec3 to, float seconds) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    free_.reserve(slots_.capacity());  // so release never allocates
  }
  Tween& t = slots_[index];
  // Resetting the slot would put the generation back to 0 and let old handles match again, so it
  // is carried over.
  const uint32_t gen = t.gen;
  t = Tween{};
  t.gen = gen;
  t.target = Ref<Transform>(target);
  t.kind = kind;
  t.to = to;
  // NaN, infinite, zero and negative times become 0, which finishes on the first tick or, with
  // endless loops, writes the end value each frame.
  t.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  t.bornFrame = engine_.time().frameCount;
  t.alive = true;
  ++active_;
  return TweenHandle(this, index, gen);
}

TweenHandle Tweens::moveTo(Transform& target, Vec3 position, float seconds) {
  return make(target, Kind::Move, position, seconds);
}
TweenHandle Tweens::localMoveTo(Transform& target, Vec3 position, float seconds) {
  return make(target, Kind::LocalMove, position, seconds);
}
TweenHandle Tweens::scaleTo(Transform& target, float scale, float seconds) {
  return make(target, Kind::Scale, Vec3{scale, scale, scale}, seconds);
}
TweenHandle Tweens::scaleTo(Transform& target, Vec3 scale, float seconds) {
  return make(target, Kind::Scale, scale, seconds);
}

int Tweens::kill(const Transform& target) {
  int n = 0;
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].alive && slots_[i].target.object() == &target) {
      release(i);
      ++n;
    }
  }
  return n;
}

bool Tweens::isTweening(const Transform& target) const {
  for (const Tween& t : slots_)
    if (t.alive && t.target.object() == &target) return true;
  return false;
}

void Tweens::apply(Transform& t, Kind kind, Vec3 v) {
  switch (kind) {
    case Kind::Move:
      t.setPosition(v);
      break;
    case Kind::LocalMove:
      t.setLocalPosition(v);
      break;
    case Kind::Scale:
      t.setLocalScale(v);
      break;
  }
}

Tweens::Tweens(Engine& engine) : engine_(engine) {
  engine.addFrameStep(FramePhase::Tweens, step_order::kTweens, *this,
                      [](EngineSystem& s, float dt) { static_cast<Tweens&>(s).advance(dt); });
}

void Tweens::advance(float scaledDt) {
  const long long frame = engine_.time().frameCount;
  // Slots are re-read after every callback: a callback may make or kill tweens.
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    Tween& t = slots_[i];
    // A tween made by a callback in this pass may land in a slot still ahead; the frame check
    // holds it until the next frame.
    if (!t.alive || t.bornFrame == frame) continue;
    Transform* tr = t.target.get();
    if (!tr || goingAway(*tr)) {
      release(i);
      continue;
    }
    if (!t.started) {
      t.started = true;
      t.from = t.kind == Kind::Move        ? tr->position()
               : t.kind == Kind::LocalMove ? tr->localPosition()
                                           : tr->localScale();
    }
    t.elapsed += scaledDt;
    const double d = t.duration;
    if (t.loops > 0 && t.elapsed >= d * t.loops) {
      // An even number of Yoyo cycles ends where it began: 2 cycles go out and back, so the final
      // value is from.
      const bool backAtStart = t.loopType == LoopType::Yoyo && t.loops % 2 == 0;
      apply(*tr, t.kind, backAtStart ? t.from : t.to);
      // The callback is taken out and the slot freed before the call, since the callback may start
      // tweens that reuse this slot or grow slots_, leaving t dangling.
      std::function<void()> done = std::move(t.onComplete);
      release(i);
      if (done) done();
      continue;
    }
    if (d <= 0) {
      apply(*tr, t.kind, t.to);
      continue;
    }
    // With d 0.5 and elapsed 0.8, cycles is 1 and p is 0.6; Yoyo turns that into 0.4, which
    // OutQuad eases to 0.64.
    const double cycles = std::floor(t.elapsed / d);
    float p = static_cast<float>((t.elapsed - cycles * d) / d);
    if (t.loopType == LoopType::Yoyo && static_cast<long long>(cycles) % 2 == 1) p = 1 - p;
    apply(*tr, t.kind, lerp(t.from, t.to, ease(t.ease, p)));
  }
}

}  // namespace engine
