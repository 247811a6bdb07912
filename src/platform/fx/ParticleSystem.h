#pragma once
// An effect emitter. The game only plays and stops it; the renderer draws what particleCount()
// and the emission settings describe. Runs on scaled time, so it freezes with the game.
//
// Not looping, it plays for `duration` seconds, then isPlaying() is false while the last
// particles live out their lifetime. Hiding its object stops and clears it; showing it again
// plays it from the start when `playOnAwake`. While enabled on an active object it is in the
// draw registry, as a ParticleEmitter.
#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/DrawRegistry.h"

namespace engine {

class ParticleSystem : public Behaviour, public ParticleEmitter {
 public:
  ParticleSystem() = default;
  // A copy takes the settings and starts stopped.
  ParticleSystem(const ParticleSystem& o)
      : Behaviour(o),
        duration(o.duration),
        loop(o.loop),
        playOnAwake(o.playOnAwake),
        rateOverTime(o.rateOverTime),
        burstCount(o.burstCount),
        maxParticles(o.maxParticles),
        startLifetime(o.startLifetime),
        startSpeed(o.startSpeed),
        startSize(o.startSize),
        startColor(o.startColor),
        endColor(o.endColor),
        colorOverLifetime(o.colorOverLifetime),
        sizeOverLifetime(o.sizeOverLifetime),
        gravity(o.gravity),
        floorY(o.floorY),
        chunks(o.chunks) {}

  float duration = 5;  // seconds of one cycle
  bool loop = true;
  bool playOnAwake = true;
  // Emission, for the renderer.
  float rateOverTime = 10;  // particles per second
  int burstCount = 0;       // particles at the start of each cycle
  int maxParticles = 1000;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor = Color::white();
  // Over each particle's life: the colour it turns to when colorOverLifetime (alpha fades out
  // either way) and how much bigger it gets (0.6: 60 %).
  Color endColor = Color::white();
  bool colorOverLifetime = false;
  float sizeOverLifetime = 0.6f;
  // Units per second squared downwards (negative rises); falling particles rest at floorY.
  float gravity = 0;
  float floorY = -1e30f;
  // Hard-edged bits (debris) rather than soft round puffs.
  bool chunks = false;

  // Starts from the beginning; does nothing while it is already playing, or when its object is
  // inactive.
  void play();
  // Stops emitting; the particles already out live on.
  void stop();
  // Stops and removes every particle.
  void clear();
  bool isPlaying() const;
  // Seconds into the current cycle.
  float time() const;
  // Particles alive now.
  int particleCount() const;

  ParticleEmission emission() const override;

  void onEnable() override;
  void onDisable() override;

 private:
  DrawProxy proxy_;
  double elapsed() const;
  bool started_ = false;
  bool stopped_ = true;
  double startTime_ = 0;  // scaled seconds
  double stopAt_ = 0;     // elapsed seconds when stop() came
};

}  // namespace engine
