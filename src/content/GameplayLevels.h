#pragma once
// Tuning of the ten levels of each mode, one table a mode and one row a level.
#include <array>

#include "platform/core/Math.h"

namespace content {

struct LevelTuning {
  const char* objective;
  int startingEnemies;
  int maxEnemies;
  int totalScore;  // target score
  engine::Vec3 playerStart;
  float playerHeading;  // degrees
  int chasers;          // chasing enemies out at once
};

using LevelTable = std::array<LevelTuning, 10>;

// On foot.
inline constexpr LevelTable kCarrerLevels = {{
    {"Clear the square: reach 500 points.", 2, 4, 500, {0, 0, 0}, 0, 0},
    {"Soldiers are moving in. Reach 750 points.", 2, 6, 750, {0, 0, -10}, 0, 0},
    {"Bring the block down: 1000 points.", 3, 8, 1000, {10, 0, 0}, -90, 1},
    {"Hold the crossing: 1250 points.", 3, 10, 1250, {-10, 0, 0}, 90, 1},
    {"Stop the convoy: 1500 points.", 3, 12, 1500, {0, 0, 10}, 180, 1},
    {"Take the district: 1750 points.", 4, 14, 1750, {0, 0, 0}, 45, 1},
    {"Break their lines: 2000 points.", 4, 16, 2000, {5, 0, -5}, 0, 2},
    {"Nothing left standing: 2250 points.", 4, 18, 2250, {-5, 0, 5}, 180, 2},
    {"The last stand: 2500 points.", 5, 20, 2500, {0, 0, -5}, 0, 2},
    {"Free the city: 3000 points.", 5, 24, 3000, {0, 0, 0}, 0, 3},
}};

// The car: traffic to wreck and blocks to flatten, fewer soldiers in the way.
inline constexpr LevelTable kCarLevels = {{
    {"Wreck the traffic: 450 points.", 1, 3, 450, {0, 0, 0}, 0, 0},
    {"Clear the road: 600 points.", 1, 4, 600, {0, 0, -10}, 0, 1},
    {"Flatten the block: 800 points.", 2, 5, 800, {10, 0, 0}, -90, 1},
    {"Run the checkpoint: 1000 points.", 2, 6, 1000, {-10, 0, 0}, 90, 1},
    {"Stop the convoy: 1200 points.", 2, 7, 1200, {0, 0, 10}, 180, 1},
    {"Own the streets: 1400 points.", 3, 8, 1400, {0, 0, 0}, 45, 2},
    {"Smash the roadblock: 1600 points.", 3, 9, 1600, {5, 0, -5}, 0, 2},
    {"Rush hour: 1800 points.", 3, 10, 1800, {-5, 0, 5}, 180, 2},
    {"Full throttle: 2000 points.", 4, 11, 2000, {0, 0, -5}, 0, 3},
    {"Drive them out: 2400 points.", 4, 12, 2400, {0, 0, 0}, 0, 3},
}};

// The dinosaur: blocks to flatten.
inline constexpr LevelTable kDinoLevels = {{
    {"Stomp the square: 500 points.", 2, 4, 500, {0, 0, 0}, 0, 0},
    {"Flatten the block: 700 points.", 2, 5, 700, {0, 0, -10}, 0, 1},
    {"Crush the towers: 900 points.", 2, 6, 900, {10, 0, 0}, -90, 1},
    {"Bite the convoy: 1100 points.", 3, 7, 1100, {-10, 0, 0}, 90, 1},
    {"Raze the crossing: 1300 points.", 3, 8, 1300, {0, 0, 10}, 180, 1},
    {"Rampage: 1500 points.", 3, 9, 1500, {0, 0, 0}, 45, 2},
    {"Tail sweep: 1700 points.", 4, 10, 1700, {5, 0, -5}, 0, 2},
    {"Nothing left standing: 1900 points.", 4, 11, 1900, {-5, 0, 5}, 180, 2},
    {"King of the city: 2100 points.", 4, 12, 2100, {0, 0, -5}, 0, 3},
    {"Extinction day: 2500 points.", 5, 14, 2500, {0, 0, 0}, 0, 3},
}};

// The bike: quick runs through the traffic.
inline constexpr LevelTable kBikeLevels = {{
    {"Weave through: 450 points.", 1, 3, 450, {0, 0, 0}, 0, 0},
    {"Wreck the traffic: 600 points.", 1, 4, 600, {0, 0, -10}, 0, 1},
    {"Hit and run: 800 points.", 2, 5, 800, {10, 0, 0}, -90, 1},
    {"Break the blockade: 1000 points.", 2, 6, 1000, {-10, 0, 0}, 90, 1},
    {"Chase the convoy: 1200 points.", 2, 7, 1200, {0, 0, 10}, 180, 1},
    {"Lane splitter: 1400 points.", 3, 8, 1400, {0, 0, 0}, 45, 2},
    {"Night ride: 1600 points.", 3, 9, 1600, {5, 0, -5}, 0, 2},
    {"Street fight: 1800 points.", 3, 10, 1800, {-5, 0, 5}, 180, 2},
    {"Burn rubber: 2000 points.", 4, 11, 2000, {0, 0, -5}, 0, 3},
    {"The last ride: 2400 points.", 4, 12, 2400, {0, 0, 0}, 0, 3},
}};

// The table of a stored "Mode" (0..3); anything else plays the levels on foot.
constexpr const LevelTable& levelsForMode(int mode) {
  switch (mode) {
    case 1:
      return kCarLevels;
    case 2:
      return kDinoLevels;
    case 3:
      return kBikeLevels;
    default:
      return kCarrerLevels;
  }
}

// Points per kind of kill, and the gun figures.
inline constexpr int kScoreEnemy = 50;
inline constexpr int kScoreBuilding = 100;
inline constexpr int kScoreTraffic = 75;
inline constexpr float kRobotRange = 60;
inline constexpr float kVehicleRange = 70;
inline constexpr float kMachineGunDamage = 34;
inline constexpr float kMachineGunForce = 8;
inline constexpr float kSoldierHealth = 100;

// The player's health and the soldiers' guns.
inline constexpr float kPlayerHealth = 100;
inline constexpr float kDamageEffectSeconds = 0.3f;
inline constexpr int kEnemyBullets = 24;
inline constexpr float kSoldierRange = 30;
inline constexpr float kSoldierViewAngle = 120;
inline constexpr float kSoldierFirstShotDelay = 1;
// Level 1's soldiers; each level after it hits harder, fires sooner and aims better.
inline constexpr float kSoldierFireInterval = 2.2f;  // between bursts
inline constexpr int kSoldierBurst = 3;
inline constexpr float kSoldierSpread = 3;
inline constexpr float kSoldierDamage = 1.5f;
inline constexpr float kSoldierFireIntervalStep = -0.03f;
inline constexpr float kSoldierSpreadStep = -0.1f;
inline constexpr float kSoldierDamageStep = 0.1f;
inline constexpr float kSoldierBulletSpeed = 60;

// Where the public cars are picked up: on the square's corners, clear of the starts.
inline constexpr engine::Vec3 kPublicCarSpots[] = {{19, 0, 19}, {-19, 0, -19}, {-19, 0, 19}};

// Robots in the shop; each has its own paint and its own dinosaur record.
inline constexpr int kRobotCount = 4;

// The camera on foot: how far behind the robot, and how far to its right.
inline constexpr float kCameraDepthOnFoot = -6;
inline constexpr float kCameraShoulder = 0.7f;

// Layers: 0 the world, 2 "ignore ray casts", then ours.
inline constexpr int kLayerTriggers = 8;
inline constexpr int kLayerPlayer = 9;
inline constexpr int kLayerEnemies = 10;
// What the soldiers see and hit of a form that walks with the robot's capsule (the dinosaur):
// never in the way of the capsule itself or of the camera.
inline constexpr int kLayerPlayerHull = 11;
// The world's edge above its low barrier: stops bodies and vehicles, not shots, sight or the
// camera.
inline constexpr int kLayerBounds = 12;

}  // namespace content
