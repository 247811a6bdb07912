#pragma once
// The chasing enemies and the training dummy, built from primitives: a robot dog on four legs, a
// squat brute and a ground drone, each with its tuning record and a health bar over it. The
// templates are hidden; whoever spawns them makes copies, which share their kind's record.
#include <array>
#include <memory>

#include "content/SceneBuilder.h"
#include "platform/core/GameObject.h"
#include "world/EnemyData.h"

namespace content::gameplay {

enum class ChaserKind { RobotDog, Brute, GroundDrone };
inline constexpr int kChaserKinds = 3;
inline constexpr const char* kChaserTag = "Chaser";

inline constexpr int kDummyHealth = 30;
inline constexpr float kDummyDeathTime = 1.5f;
inline constexpr float kChaserDeathTime = 2.f;

// A kind's tuning at a level number (1 is the first level; below 1 counts as 1): each level
// faster, tougher, harder-hitting, quicker to strike and worth a little more.
EnemyData chaserData(ChaserKind kind, int level);

struct Chasers {
  // One template and one shared record per kind, in ChaserKind order.
  std::array<engine::GameObject*, kChaserKinds> templates{};
  std::array<std::shared_ptr<EnemyData>, kChaserKinds> data{};
};

// The templates under `parent`, tuned for `level`.
Chasers chaserTemplates(SceneBuilder& b, engine::GameObject& parent, int level = 1);
// Retunes the shared records for another level. Health takes effect as each enemy is next
// activated, speed for copies made from then on.
void rampChasers(const Chasers& chasers, int level);

// The tutorial's dummy, standing (not hidden) under `parent` at `position`.
engine::GameObject& buildDummy(SceneBuilder& b, engine::GameObject& parent, engine::Vec3 position,
                               int health = kDummyHealth, float deathTime = kDummyDeathTime);

}  // namespace content::gameplay
