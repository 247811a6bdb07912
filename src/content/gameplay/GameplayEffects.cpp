// The pooled effects of shots, blasts and coins.
#include "content/gameplay/GameplayBuild.h"
#include "content/gameplay/GameplayCombatExtras.h"

#include <string>

#include "combat/Kavrex_Projectile.h"
#include "combat/Kavrex_SimplePool.h"
#include "content/SceneBuilder.h"
#include "platform/core/Engine.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"
#include "player/Kavrex_GameManger.h"

namespace content::gameplay {

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;

namespace {

ParticleSystem& puffs(GameObject& parent, const char* name, Color from, Color to, int burst,
                      float lifetime, float speed, float size) {
  GameObject& g = parent.engine().createObject(name, &parent.transform());
  auto& ps = g.addComponent<ParticleSystem>();
  ps.loop = false;
  ps.duration = lifetime;
  ps.rateOverTime = 0;
  ps.burstCount = burst;
  ps.maxParticles = burst;
  ps.startLifetime = lifetime;
  ps.startSpeed = speed;
  ps.startSize = size;
  ps.startColor = from;
  ps.endColor = to;
  ps.colorOverLifetime = true;
  return ps;
}

// What a blast throws about besides its fireball: smoke that rises and spreads, sparks and
// debris that fall back to the ground. `scale` is the size of what blew up.
void blastDebris(GameObject& blast, float scale, float seconds) {
  auto* fire = blast.getComponent<ParticleSystem>();
  if (fire) {
    // The fireball itself: yellow to a deep red, swelling and lifting as it burns out.
    fire->endColor = {0.55f, 0.08f, 0.02f, 1};
    fire->colorOverLifetime = true;
    fire->sizeOverLifetime = 1.5f;
    fire->gravity = -1.5f;
    fire->startLifetime = seconds * 0.5f;
  }
  ParticleSystem& smoke = puffs(blast, "Smoke", {0.16f, 0.15f, 0.15f, 0.85f},
                                {0.42f, 0.42f, 0.44f, 1}, 24, seconds, 1.2f * scale, 1.6f * scale);
  smoke.sizeOverLifetime = 2.2f;
  smoke.gravity = -1.2f;
  ParticleSystem& sparks = puffs(blast, "Sparks", {1, 0.95f, 0.7f, 1}, {1, 0.45f, 0.1f, 1}, 40,
                                 std::min(seconds, 0.9f), 13 * scale, 0.12f);
  sparks.sizeOverLifetime = 0;
  sparks.gravity = 9.8f;
  sparks.floorY = 0.05f;
  ParticleSystem& debris = puffs(blast, "Debris", {0.28f, 0.26f, 0.25f, 1}, {0.2f, 0.19f, 0.18f, 1},
                                 28, seconds * 0.9f, 8 * scale, 0.3f * scale);
  debris.gravity = 14;
  debris.floorY = 0.08f;
  debris.chunks = true;
}

}  // namespace

void buildEffects(SceneBuilder& b, Kavrex_GameManger& p) {
  auto& ge = p.gameEssentials;
  GameObject& bullets = b.object("Bullets");
  ge.Bullets = &bullets;
  GameObject& container = b.object("ParticleContainer");
  ge.ParticleContainer = &container;
  GameObject& templates = b.object("EffectTemplates");

  GameObject& trail = effect(b, templates, "ShotTrail", {1, 0.9f, 0.4f, 1}, 0.6f, 4, 0.15f);
  GameObject& impact = effect(b, templates, "ShotImpact", {1, 0.6f, 0.2f, 1}, 0.3f, 8, 0.4f);
  GameObject& muzzle = effect(b, templates, "MuzzleFlash", {1, 1, 0.6f, 1}, 0.1f, 3, 0.3f);
  GameObject& shot = b.hidden("Shot", &templates);
  model(shot, engine::PrimitiveType::Sphere, {1, 0.95f, 0.5f, 1}, {0.25f, 0.25f, 0.25f});
  auto& proj = shot.addComponent<Kavrex_Projectile>();
  proj.projectileParticle = &trail;
  proj.impactParticle = &impact;
  addGrassMarks(b, impact);
  proj.muzzleParticle = &muzzle;
  p.weaponEssentials.PlayerWeaponEssentials.projectiles.push_back(&shot);
  p.weaponEssentials.carWeaponEssentials.projectiles.push_back(&shot);
  p.weaponEssentials.bikeWeaponEssentials.projectiles.push_back(&shot);

  for (int i = 0; i < 2; ++i) {
    GameObject& blast =
        effect(b, templates, "Blast" + std::to_string(i), {1, 0.75f + 0.15f * i, 0.3f, 1}, 3, 60);
    blastDebris(blast, 1.6f, 3);
    ge.blastParticle.push_back(&blast);
  }
  ge.carblastParticle = &effect(b, container, "CarBlast", {1, 0.8f, 0.3f, 1}, 3, 40);
  blastDebris(*ge.carblastParticle, 1, 3);
  ge.soulblastParticle = &effect(b, container, "SoulBlast", {0.5f, 0.7f, 1, 1}, 1.5f, 30);
  ge.EnemyblastParticle = &effect(b, container, "EnemyBlast", {1, 0.3f, 0.2f, 1}, 1.5f, 30);
  blastDebris(*ge.EnemyblastParticle, 0.5f, 1.5f);
  ge.coinPart = &effect(b, templates, "CoinEffect", {1, 0.85f, 0.1f, 1}, 1.5f, 12, 0.3f);

  GameObject& marker = b.object("AimMarker");
  p.weaponEssentials.debugTransform = &marker.transform();

  // The pools of what a fight spawns exist from the start, each with room for a busy fight's
  // copies: a level's first blast or busiest moment then takes nothing from the heap for them.
  constexpr int kRoom = 32;
  for (GameObject* t : {&trail, &impact, &muzzle, &shot, ge.soulblastParticle.get(),
                        ge.coinPart.get(), ge.CoinAnimation.get()})
    Kavrex_SimplePool::Init(t, kRoom);
  for (auto& blast : ge.blastParticle) Kavrex_SimplePool::Init(blast.get(), kRoom);
}

}  // namespace content::gameplay
