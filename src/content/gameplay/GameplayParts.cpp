// Shapes, bodies and effects the gameplay scene is made of, and the soldier template.
#include "content/gameplay/GameplayBuild.h"

#include <string>

#include "content/FormModels.h"
#include "content/GameplayLevels.h"
#include "content/LimbSwing.h"
#include "content/gameplay/GameplayCombatExtras.h"
#include "content/SceneBuilder.h"
#include "kits/HitBox.h"
#include "kits/SoldierHealth.h"
#include "kits/SoldierSenses.h"
#include "kits/TacticalSoldier.h"
#include "platform/anim/Animator.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/nav/NavMeshAgent.h"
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

// The mesh goes on a child of `g`, so `size` and `center` shape only what is drawn; scaling `g`
// itself would also stretch its other children, such as limbs and muzzles.
engine::MeshRenderer& model(GameObject& g, engine::PrimitiveType shape, Color color, Vec3 size,
                            Vec3 center) {
  GameObject& m = g.engine().createObject("Model", &g.transform());
  m.transform().setLocalPosition(center);
  m.transform().setLocalScale(size);
  return m.addComponent<engine::MeshRenderer>(shape, color);
}

// Kinematic and without gravity: the body goes where code puts its transform, and neither forces
// nor falling move it.
engine::Rigidbody& kinematicBody(GameObject& g) {
  auto& rb = g.addComponent<engine::Rigidbody>();
  rb.setIsKinematic(true);
  rb.setUseGravity(false);
  return rb;
}

// Sides 0 and 1 run along x at the two ends of z, sides 2 and 3 along z at the two ends of x. Each
// is 0.6 thick and set in by half of that, so with a `halfSize` of 50 the centres lie at 49.7 and
// the outer faces at exactly 50.
void fenceSquare(SceneBuilder& b, GameObject& parent, const char* name, float halfSize,
                 float height, Color color) {
  for (int side = 0; side < 4; ++side) {
    const bool alongX = side < 2;
    const float at = (side % 2 ? 1.f : -1.f) * (halfSize - 0.3f);
    const engine::Vec3 pos = alongX ? engine::Vec3{0, 0, at} : engine::Vec3{at, 0, 0};
    const engine::Vec3 size = alongX ? engine::Vec3{2 * halfSize, height, 0.6f}
                                     : engine::Vec3{0.6f, height, 2 * halfSize};
    GameObject& low = b.object(name, &parent, pos);
    box(low, size, {0, height / 2, 0});
    model(low, engine::PrimitiveType::Box, color, size, {0, height / 2, 0});
    // A second collider with no model, so it is unseen: 60 high and centred at 31, it reaches from
    // 1 to 61 above the parent. Its own layer lets the player's orbit camera leave it out of its
    // collision mask.
    GameObject& wall = b.object("Bound", &parent, pos);
    wall.layer = kLayerBounds;
    box(wall, {size.x, 60, size.z}, {0, 31, 0});
  }
}

// One burst and no steady stream, each particle living as long as the effect. Speed grows with
// size: a size of 1.2 gives 3.6. The object starts hidden, so whoever uses it must show it or a
// copy.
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

// Stays hidden as a pattern: `levelSoldiers` copies it for each level and then tunes the copy.
GameObject& soldierTemplate(SceneBuilder& b, GameObject& parent) {
  GameObject& s = b.hidden("Soldier", &parent);
  auto& health = s.addComponent<engine::SoldierHealth>();
  health.maxHealth = kSoldierHealth;
  s.addComponent<SoldierDeathHandler>().health = &health;
  // A soldier in fatigues with a helmet and a rifle, whose limbs move as he walks and aims.
  RobotModel look = buildRobotModel(s, {0.33f, 0.4f, 0.25f, 1}, {0.2f, 0.22f, 0.15f, 1});
  using engine::PrimitiveType;
  // Helmet and rifle hang from the head and the right arm, so they follow those limbs as they
  // swing.
  model(look.head->gameObject(), PrimitiveType::Sphere, {0.25f, 0.3f, 0.2f, 1}, {0.5f, 0.3f, 0.5f},
        {0, 0.32f, 0});
  model(look.rightArm->gameObject(), PrimitiveType::Box, {0.1f, 0.1f, 0.1f, 1},
        {0.08f, 0.12f, 0.8f}, {0, -0.55f, 0.3f});
  auto& agent = s.addComponent<engine::NavMeshAgent>();
  agent.radius = 0.4f;
  agent.height = 1.9f;
  agent.speed = 3.5f;
  // Health and limb swing share this one animator.
  auto& anim = s.addComponent<engine::Animator>();
  anim.setController(engine::TacticalSoldier::makeAnimatorController());
  health.animator = &anim;
  auto& swing = look.root->addComponent<LimbSwing>();
  swing.setLimbs(look);
  swing.source = &anim;
  // Soldiers neither jump nor fly.
  swing.jumpParameter = swing.fallParameter = swing.flyParameter = "";
  s.addComponent<engine::SoldierSenses>();
  s.addComponent<engine::TacticalSoldier>();

  // Half the box's 1.8 height, so it stands from the feet up.
  GameObject& body = b.object("Body", &s, {0, 0.9f, 0});
  body.tag = engine::HitBox::kTag;
  body.layer = kLayerEnemies;
  box(body, {0.6f, 1.8f, 0.4f});
  // Moved by its soldier: a kinematic body keeps the physics from reworking it every step.
  kinematicBody(body);
  body.addComponent<engine::HitBox>().health = &health;
  buildSoldierViewCone(s);
  return s;
}

}  // namespace content::gameplay
