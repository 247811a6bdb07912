// The city round the levels: room to start and spawn in, traffic that keeps to the roads, and
// ramps and kerbs the robot can walk onto.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "combat/Kavrex_SimplePool.h"
#include "content/GameplayLevels.h"
#include "kits/ThirdPersonController.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "support/GameplayStart.h"
#include "world/Kavrex_BuldingConfig.h"

using namespace engine;

namespace {

struct Solid {
  std::string name;
  float x0, x1, z0, z1, y0, y1;  // world box round it
  bool holds(Vec3 p) const { return p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1; }
  // Horizontal distance from p to the box (0 inside).
  float distance(Vec3 p) const {
    const float dx = std::max({x0 - p.x, 0.f, p.x - x1}), dz = std::max({z0 - p.z, 0.f, p.z - z1});
    return std::sqrt(dx * dx + dz * dz);
  }
};

GameObject* findNamed(Transform& t, const std::string& name) {
  if (t.gameObject().name == name) return &t.gameObject();
  for (Transform* c : t.children())
    if (GameObject* g = findNamed(*c, name)) return g;
  return nullptr;
}

std::array<Vec3, 8> corners(const GameObject& g, const BoxCollider& box) {
  std::array<Vec3, 8> out;
  const Vec3 c = box.center(), h = box.size() * 0.5f;
  for (int i = 0; i < 8; ++i)
    out[i] = g.transform().transformPoint(
        {c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z)});
  return out;
}

void collect(const Transform& t, std::vector<Solid>& out) {
  const GameObject& g = t.gameObject();
  if (const auto* box = g.getComponent<BoxCollider>();
      box && !box->isTrigger() && g.name != "Ground") {
    Solid s{g.name, 1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
    for (Vec3 p : corners(g, *box)) {
      s.x0 = std::min(s.x0, p.x), s.x1 = std::max(s.x1, p.x);
      s.z0 = std::min(s.z0, p.z), s.z1 = std::max(s.z1, p.z);
      s.y0 = std::min(s.y0, p.y), s.y1 = std::max(s.y1, p.y);
    }
    if (s.y1 > 0) out.push_back(s);  // what lies under the ground's top is ground
  }
  for (const Transform* c : t.children()) collect(*c, out);
}

struct GameplayCityTest : testsupport::LevelOneTest {
  std::vector<Solid> solids;
  GameObject* city = nullptr;
  void SetUp() override {
    LevelOneTest::SetUp();
    frames(1);
    for (Transform* root : eng.roots())
      if (!city) city = findNamed(*root, "City");
    ASSERT_NE(city, nullptr);
    collect(city->transform(), solids);
    ASSERT_GT(solids.size(), 20u);
  }
};

TEST_F(GameplayCityTest, StartsHaveRoomAroundThemAndSoldiersSpawnInTheOpen) {
  // Every mode's starts, vehicles' included, stand in the open.
  for (int mode = 0; mode < 4; ++mode)
    for (size_t i = 0; i < content::levelsForMode(mode).size(); ++i) {
      const Vec3 start = content::levelsForMode(mode)[i].playerStart;
      for (const Solid& s : solids)
        EXPECT_GE(s.distance(start), 6) << "mode " << mode << " level " << i + 1 << ", " << s.name;
    }
  // The scene was built for the levels on foot; their soldiers spawn in the open.
  for (size_t i = 0; i < content::kCarrerLevels.size(); ++i)
    for (int k = 0; k < 6; ++k) {
      const std::string path =
          "Levels/Level" + std::to_string(i + 1) + "/Spawn" + std::to_string(k);
      GameObject* spawn = eng.find(path);
      ASSERT_NE(spawn, nullptr) << path;
      for (const Solid& s : solids)
        EXPECT_GE(s.distance(spawn->transform().position()), 1) << path << ", " << s.name;
    }
}

TEST_F(GameplayCityTest, BuildingsCanBeBroughtDownAndEverythingElseIsLowEnoughToCross) {
  const float step = ThirdPersonController{}.stepHeight;
  int buildings = 0, ramps = 0;
  for (const Transform* c : city->transform().children()) {
    const GameObject& g = c->gameObject();
    if (const auto* b = g.getComponent<Kavrex_BuldingConfig>()) {
      ++buildings;
      EXPECT_TRUE(b->meshRenderer) << g.name;
      EXPECT_NE(g.getComponent<BoxCollider>(), nullptr) << g.name;
      continue;
    }
    const auto* box = g.getComponent<BoxCollider>();
    if (!box || g.name == "Ground") continue;
    // A kerb or a ramp: its lowest top edge is a step up from the ground at most.
    const auto pts = corners(g, *box);
    float lowTop = 1e9f, high = -1e9f;
    for (int i = 0; i < 8; ++i) {
      if (i & 2) lowTop = std::min(lowTop, pts[i].y);  // the top face's corners
      high = std::max(high, pts[i].y);
    }
    EXPECT_LE(lowTop, step) << g.name;
    EXPECT_GE(lowTop, -0.01f) << g.name;
    if (high > 1) ++ramps;
  }
  EXPECT_GE(buildings, 20);
  EXPECT_GE(ramps, 2);
}

TEST_F(GameplayCityTest, TrafficKeepsToTheRoads) {
  startPlay();
  std::vector<GameObject*> cars;
  for (Transform* root : eng.roots())
    if (GameObject* t = findNamed(*root, "Traffic"); t && cars.empty())
      for (Transform* c : t->transform().children()) cars.push_back(&c->gameObject());
  ASSERT_EQ(cars.size(), 4u);
  std::vector<Vec3> from;
  for (GameObject* car : cars) from.push_back(car->transform().position());
  std::vector<float> travelled(cars.size(), 0);
  for (int f = 0; f < 60 * 60; f += 10) {  // a minute: round every corner of the loops
    frames(10);
    for (size_t i = 0; i < cars.size(); ++i) {
      const auto* box = cars[i]->getComponent<BoxCollider>();
      ASSERT_NE(box, nullptr);
      for (Vec3 p : corners(*cars[i], *box))
        for (const Solid& s : solids)
          ASSERT_FALSE(s.holds(p))
              << cars[i]->name << " over " << s.name << " at " << p.x << "," << p.z;
      travelled[i] += distance(cars[i]->transform().position(), from[i]);
      from[i] = cars[i]->transform().position();
    }
  }
  for (size_t i = 0; i < cars.size(); ++i) EXPECT_GT(travelled[i], 200) << cars[i]->name;
}

// A shot's impact where a shot from above lands: grass leaves a mark, roads, paving and
// pavements none, however near the grass.
TEST_F(GameplayCityTest, ShotsMarkOnlyTheGrass) {
  startPlay();  // the clock runs
  GameObject* impact = eng.find("EffectTemplates/ShotImpact");
  ASSERT_NE(impact, nullptr);
  // The mark's template stays hidden; its copies are out.
  const auto marks = [&] {
    int n = 0;
    const auto count = [&](const auto& self, const Transform& t) -> void {
      const GameObject& g = t.gameObject();
      if (g.name.starts_with("Scorch") && g.activeInHierarchy()) ++n;
      for (const Transform* c : t.children()) self(self, *c);
    };
    for (Transform* root : eng.roots()) count(count, *root);
    return n;
  };
  struct Case {
    const char* what;
    float x, z;
    bool mark;
  };
  const Case cases[] = {
      {"the ring road", 32, 10, false},
      {"an outer road between two fields", 64, 100, false},
      {"an outer road a metre from a field", 68, 100, false},
      {"the square's paving", 5, 5, false},
      {"a pavement", -58, 1, false},
      {"a junction", -64, -64, false},
      {"a field", 100, 100, true},
      {"a field by the road", 70.5f, 100, true},
      {"a field at the world's edge", -110, 90, true},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({c.x, 30, c.z}, Vec3{0, -1, 0}, hit, 60)) << c.what;
    ASSERT_LT(hit.point.y, 0.2f) << c.what << ": not the ground but " << hit.gameObject()->name;
    const int before = marks();
    GameObject* shot = Kavrex_SimplePool::Spawn(impact, hit.point, Quat{});
    ASSERT_NE(shot, nullptr);
    frames(3);
    EXPECT_EQ(marks() - before, c.mark ? 1 : 0) << c.what;
    Kavrex_SimplePool::Despawn(*shot);
    frames(1);
  }
}

}  // namespace
