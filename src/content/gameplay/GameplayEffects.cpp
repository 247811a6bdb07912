// The pooled effects of shots, blasts and coins.
#include "content/gameplay/GameplayBuild.h"

#include <string>

#include "combat/Kavrex_Projectile.h"
#include "content/SceneBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "player/Kavrex_GameManger.h"

namespace content::gameplay {

using engine::GameObject;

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
  proj.muzzleParticle = &muzzle;
  p.weaponEssentials.PlayerWeaponEssentials.projectiles.push_back(&shot);
  p.weaponEssentials.carWeaponEssentials.projectiles.push_back(&shot);
  p.weaponEssentials.bikeWeaponEssentials.projectiles.push_back(&shot);

  for (int i = 0; i < 2; ++i)
    ge.blastParticle.push_back(
        &effect(b, templates, "Blast" + std::to_string(i), {1, 0.45f + 0.2f * i, 0.1f, 1}, 3, 60));
  ge.carblastParticle = &effect(b, container, "CarBlast", {1, 0.5f, 0.1f, 1}, 3, 40);
  ge.soulblastParticle = &effect(b, container, "SoulBlast", {0.5f, 0.7f, 1, 1}, 1.5f, 30);
  ge.EnemyblastParticle = &effect(b, container, "EnemyBlast", {1, 0.3f, 0.2f, 1}, 1.5f, 30);
  ge.coinPart = &effect(b, templates, "CoinEffect", {1, 0.85f, 0.1f, 1}, 1.5f, 12, 0.3f);

  GameObject& marker = b.object("AimMarker");
  p.weaponEssentials.debugTransform = &marker.transform();
}

}  // namespace content::gameplay
