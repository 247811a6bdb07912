#pragma once
// A small level for the navigation tests: flat ground 60 m across with one 10 m building in the
// middle, and helpers for agents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxCollider.h"

namespace nav_test {

using namespace engine;

inline float flat(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

class NavFixture : public ::testing::Test {
 protected:
  static constexpr float kHalfBuilding = 5;

  BoxCollider& box(const std::string& name, Vec3 centre, Vec3 size) {
    GameObject& g = eng.createObject(name);
    g.transform().setPosition(centre);
    auto& b = g.addComponent<BoxCollider>();
    b.setSize(size);
    return b;
  }
  void level() {
    box("Ground", {0, -0.5f, 0}, {60, 1, 60});
    building = &box("Building", {0, 5, 0}, {2 * kHalfBuilding, 10, 2 * kHalfBuilding});
  }
  NavWorld& nav() { return eng.service<NavWorld>(); }
  NavMeshAgent& agent(const std::string& name, Vec3 at) {
    GameObject& g = eng.createObject(name);
    g.transform().setPosition(at);
    return g.addComponent<NavMeshAgent>();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) eng.frame(Time::kFixedDeltaTime);
  }
  // How far p stands from the building's walls, in the ground plane (0 inside).
  static float clearance(Vec3 p) {
    return std::hypot(std::max(std::fabs(p.x) - kHalfBuilding, 0.f),
                      std::max(std::fabs(p.z) - kHalfBuilding, 0.f));
  }

  Engine eng;
  BoxCollider* building = nullptr;
};

}  // namespace nav_test
