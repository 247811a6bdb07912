#pragma once
// Tuning shared by chasing enemies of one kind; several enemies point at one record.

struct EnemyData {
  float health = 100;       // full health; the bar shows the current share of it
  float speed = 3;          // the agent's speed, set once when the enemy is created
  int damage = 10;          // for the scene's own use
  float attackTime = 0.5f;  // seconds between attack cycles while the player is close
  float Totalweapons = 1;   // for the scene's own use
  float rewardcoins = 1;    // coins paid on death, whole coins only
};
