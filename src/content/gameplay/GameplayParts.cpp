// Shapes, bodies and effects the gameplay scene is made of, and the soldier template.
#include "content/gameplay/GameplayBuild.h"

#include <string>

#include "content/GameplayLevels.h"
#include "content/SceneBuilder.h"
#include "kits/HitBox.h"
#include "kits/SoldierHealth.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "world/SoldierDeathHandler.h"

namespace content::gameplay {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

engine::BoxCollider& box(GameObject& g, Vec3 size, Vec3 center) {
  auto& c = g.addComponent<engine::BoxCollider>();
  c.setSize(size);
  c.setCenter(center);
  return c;
}

engine::MeshRenderer& model(GameObject& g, engine::PrimitiveType shape, Color color, Vec3 size,
                            Vec3 center) {
  GameObject& m = g.engine().createObject("Model", &g.transform());
  m.transform().setLocalPosition(center);
  m.transform().setLocalScale(size);
  return m.addComponent<engine::MeshRenderer>(shape, color);
}

engine::Rigidbody& kinematicBody(GameObject& g) {
  auto& rb = g.addComponent<engine::Rigidbody>();
  rb.setIsKinematic(true);
  rb.setUseGravity(false);
  return rb;
}

GameObject& effect(SceneBuilder& b, GameObject& parent, const std::string& name, Color color,
                   float duration, int burst, float size) {
  GameObject& g = b.hidden(name, &parent);
  auto& ps = g.addComponent<engine::ParticleSystem>();
  ps.duration = duration;
  ps.loop = false;
  ps.burstCount = burst;
  ps.rateOverTime = 0;
  ps.startLifetime = duration;
  ps.startColor = color;
  ps.startSize = size;
  ps.startSpeed = size * 3;
  return g;
}

GameObject& soldierTemplate(SceneBuilder& b, GameObject& parent) {
  GameObject& s = b.hidden("Soldier", &parent);
  auto& health = s.addComponent<engine::SoldierHealth>();
  health.maxHealth = kSoldierHealth;
  s.addComponent<SoldierDeathHandler>().health = &health;
  GameObject& body = b.object("Body", &s, {0, 0.9f, 0});
  body.tag = engine::HitBox::kTag;
  body.layer = kLayerEnemies;
  box(body, {0.6f, 1.8f, 0.4f});
  body.addComponent<engine::HitBox>().health = &health;
  using engine::PrimitiveType;
  model(body, PrimitiveType::Capsule, {0.25f, 0.35f, 0.2f, 1}, {0.55f, 0.8f, 0.4f});
  model(body, PrimitiveType::Sphere, {0.85f, 0.7f, 0.55f, 1}, {0.35f, 0.35f, 0.35f}, {0, 1.05f, 0});
  return s;
}

}  // namespace content::gameplay
