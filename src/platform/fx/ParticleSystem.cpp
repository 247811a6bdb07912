/*
 * Works out an effect from the clock alone, with no particles simulated. play() and stop() only
 * record times on the scaled clock; particleCount() and time() derive their answers from those
 * times on request, and emission() bundles them with the settings. Enabling puts the emitter in
 * the draw registry before it may start, and disabling withdraws it and forgets the run.
 */
#include "platform/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace engine {
namespace {
// Absorbs rounding in the clock arithmetic: without it a count of 2.9999999 would floor to 2
// instead of 3.
constexpr double kSlack = 1e-6;
}

double ParticleSystem::elapsed() const {
  return started_ ? std::max(0.0, engine().time().time - startTime_) : 0.0;
}

void ParticleSystem::play() {
  if (isPlaying() || !isActiveAndEnabled()) return;
  started_ = true;
  stopped_ = false;
  startTime_ = engine().time().time;
  stopAt_ = 0;
}

void ParticleSystem::stop() {
  if (!started_ || stopped_) return;
  stopped_ = true;
  stopAt_ = elapsed();
}

void ParticleSystem::clear() {
  started_ = false;
  stopped_ = true;
}

bool ParticleSystem::isPlaying() const {
  if (!started_ || stopped_) return false;
  return loop || elapsed() + kSlack < duration;
}

float ParticleSystem::time() const {
  if (!started_) return 0;
  double t = stopped_ ? stopAt_ : elapsed();
  if (duration <= 0) return 0;
  if (loop) return static_cast<float>(std::fmod(t, static_cast<double>(duration)));
  return static_cast<float>(std::min(t, static_cast<double>(duration)));
}

int ParticleSystem::particleCount() const {
  if (!started_) return 0;
  const double now = elapsed();
  const double life = std::max(0.f, startLifetime);
  // Emission ran over [0, end]; what is alive came out within the last lifetime.
  double end = stopped_ ? stopAt_ : now;
  if (!loop) end = std::min(end, static_cast<double>(std::max(0.f, duration)));
  const double from = std::max(0.0, now - life);
  double count = end > from ? std::max(0.f, rateOverTime) * (end - from) : 0;
  if (burstCount > 0) {
    // A burst opens each cycle: cycles k with k * duration in (now - life, end].
    long long kMin = now < life ? 0 : 1, kMax = 0;
    if (loop && duration > 0) {
      // The first burst still alive is the smallest k strictly above (now - life) / duration. With
      // duration 2, life 3 and now 5 that gives 1 + 1 = 2, and kMax is floor(2.5) = 2, so one
      // burst counts; the one from second 2 has just expired.
      kMin = std::max(0LL, static_cast<long long>(std::floor((now - life) / duration)) + 1);
      kMax = static_cast<long long>(std::floor(end / duration + kSlack));
    }
    if (kMax >= kMin)
      count += static_cast<double>(burstCount) * static_cast<double>(kMax - kMin + 1);
  }
  return static_cast<int>(
      std::min(std::floor(count + kSlack), static_cast<double>(std::max(0, maxParticles))));
}

ParticleEmission ParticleSystem::emission() const {
  ParticleEmission e;
  e.alive = particleCount();
  e.lifetime = startLifetime;
  e.rate = rateOverTime;
  e.cycleTime = time();
  e.speed = startSpeed;
  e.size = startSize;
  e.color = startColor;
  e.hasEndColor = colorOverLifetime;
  e.endColor = endColor;
  e.sizeGrowth = sizeOverLifetime;
  e.gravity = gravity;
  e.floorY = floorY;
  e.chunks = chunks;
  return e;
}

void ParticleSystem::onEnable() {
  proxy_.enter(*this, static_cast<const ParticleEmitter&>(*this));
  if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
  proxy_.withdraw();
  clear();
}

}  // namespace engine
