// The city: a grid of roads round the square the levels play in, blocks of buildings set back
// behind kerbs, open squares with ramps, and the traffic that drives the ring road.
//
// Everything here is static: one ground box, low kerbed pavements, tilted ramps and the
// buildings, a few hundred objects in all. The square stays open: the level starts stand within
// about 10 m of the centre and their soldiers spawn up to 22 m out from there.
#include "content/gameplay/GameplayBuild.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/FormModels.h"
#include "content/GameplayLevels.h"
#include "content/SceneBuilder.h"
#include "kits/WaypointMover.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "world/Kavrex_BuldingConfig.h"
#include "world/Kavrex_CarTrigger.h"
#include "world/Kavrex_TrafficConfig.h"

namespace content::gameplay {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Ref;
using engine::Vec3;

namespace {

constexpr float kHalfSize = 120;                      // the ground runs this far each way
constexpr float kRoadWidth = 10;                      // two lanes
constexpr float kRing = 32;                           // the ring road round the square
constexpr float kRoads[] = {-64, -kRing, kRing, 64};  // the same on both axes
constexpr float kKerb = 0.15f;  // pavements: a step for the robot, a bump for a car
constexpr float kSetBack = 3;   // pavement between the kerb and a building
constexpr float kLane = kRoadWidth / 4;
constexpr float kGrassSunk = 0.05f;  // the grass volumes' top under the ground's

constexpr Color kGrass{0.3f, 0.42f, 0.24f, 1};
constexpr Color kAsphalt{0.17f, 0.17f, 0.19f, 1};
constexpr Color kPaving{0.5f, 0.49f, 0.46f, 1};
constexpr Color kPavement{0.6f, 0.6f, 0.58f, 1};
constexpr Color kMarking{0.92f, 0.92f, 0.85f, 1};
constexpr Color kRampColor{0.75f, 0.5f, 0.2f, 1};
constexpr Color kKerbStone{0.72f, 0.72f, 0.7f, 1};
constexpr Color kLampPost{0.22f, 0.24f, 0.27f, 1};
constexpr Color kLampGlow{1, 0.93f, 0.7f, 1};
constexpr Color kTrunk{0.36f, 0.26f, 0.17f, 1};

// The stretches between roads along one axis: [from, to], the middle one being the square.
struct Span {
  float from, to;
};
constexpr Span kSpans[] = {{-kHalfSize, -64 - kRoadWidth / 2},
                           {-64 + kRoadWidth / 2, -kRing - kRoadWidth / 2},
                           {-kRing + kRoadWidth / 2, kRing - kRoadWidth / 2},
                           {kRing + kRoadWidth / 2, 64 - kRoadWidth / 2},
                           {64 + kRoadWidth / 2, kHalfSize}};
constexpr int kSquare = 2;  // index of the middle span

// Beyond the outer roads the city ends but for the blocks facing the square's axes: the
// corners out there stay open fields.
bool openField(int i, int j) {
  const bool outer = i == 0 || i == 4 || j == 0 || j == 4;
  return outer && i != kSquare && j != kSquare;
}

bool onRoad(float v) {
  for (float r : kRoads)
    if (std::fabs(v - r) < kRoadWidth / 2 + 1) return true;
  return false;
}

void roads(SceneBuilder& b, GameObject& city) {
  GameObject& net = b.object("Roads", &city);
  // Flat on the ground box, just above it; markings just above the asphalt.
  for (float r : kRoads) {
    model(net, PrimitiveType::Box, kAsphalt, {kRoadWidth, 0.02f, 2 * kHalfSize}, {r, 0.01f, 0})
        .surface = engine::Surface::Asphalt;
    model(net, PrimitiveType::Box, kAsphalt, {2 * kHalfSize, 0.02f, kRoadWidth}, {0, 0.01f, r})
        .surface = engine::Surface::Asphalt;
  }
  // Solid edge lines along each stretch between junctions.
  for (float r : kRoads)
    for (const Span& s : kSpans)
      for (float side : {-1.f, 1.f}) {
        const float len = s.to - s.from - 2, mid = (s.from + s.to) / 2;
        const float at = r + side * (kRoadWidth / 2 - 0.4f);
        model(net, PrimitiveType::Box, kMarking, {0.15f, 0.02f, len}, {at, 0.025f, mid});
        model(net, PrimitiveType::Box, kMarking, {len, 0.02f, 0.15f}, {mid, 0.025f, at});
      }
  // Dashed centre lines, broken at the junctions; 4 m dashes every 12 m out to 100 m.
  for (float r : kRoads) {
    for (float t = -96; t <= 96; t += 12) {
      if (onRoad(t)) continue;
      model(net, PrimitiveType::Box, kMarking, {0.2f, 0.02f, 4}, {r, 0.025f, t});
      model(net, PrimitiveType::Box, kMarking, {4, 0.02f, 0.2f}, {t, 0.025f, r});
    }
  }
}

// A raised pavement over a whole block, its edge the kerb.
void pavement(SceneBuilder& b, GameObject& city, const std::string& name, Span x, Span z) {
  const Vec3 size{x.to - x.from, kKerb, z.to - z.from};
  GameObject& p = b.object(name, &city, {(x.from + x.to) / 2, 0, (z.from + z.to) / 2});
  box(p, size, {0, kKerb / 2, 0});
  model(p, PrimitiveType::Box, kPavement, size, {0, kKerb / 2, 0}).surface =
      engine::Surface::Paving;
  // A lighter kerb stone round the edge, just proud of the slabs.
  const float w = 0.3f, y = kKerb / 2 + 0.002f;
  for (float side : {-1.f, 1.f}) {
    model(p, PrimitiveType::Box, kKerbStone, {size.x, kKerb, w},
          {0, y, side * (size.z / 2 - w / 2)});
    model(p, PrimitiveType::Box, kKerbStone, {w, kKerb, size.z},
          {side * (size.x / 2 - w / 2), y, 0});
  }
}

// Street lamps on a block's corners and trees along its edges: looks only, nothing collides.
void streetLamp(GameObject& parent, Vec3 at, float heading) {
  GameObject& lamp = parent.engine().createObject("Lamp", &parent.transform());
  lamp.transform().setLocalPosition(at);
  lamp.transform().setLocalEulerAngles({0, heading, 0});
  model(lamp, PrimitiveType::Cylinder, kLampPost, {0.14f, 2.6f, 0.14f}, {0, 2.6f, 0});
  model(lamp, PrimitiveType::Box, kLampPost, {0.1f, 0.1f, 1.1f}, {0, 5.15f, 0.5f});
  model(lamp, PrimitiveType::Box, kLampGlow, {0.3f, 0.12f, 0.5f}, {0, 5.08f, 1.0f});
}

void tree(GameObject& parent, Vec3 at, int n) {
  GameObject& t = parent.engine().createObject("Tree", &parent.transform());
  t.transform().setLocalPosition(at);
  const float h = 3.2f + static_cast<float>(n % 3) * 0.6f;
  static constexpr Color kLeaves[] = {
      {0.2f, 0.42f, 0.18f, 1}, {0.26f, 0.48f, 0.2f, 1}, {0.18f, 0.36f, 0.2f, 1}};
  model(t, PrimitiveType::Cylinder, kTrunk, {0.28f, h / 2, 0.28f}, {0, h / 2, 0});
  model(t, PrimitiveType::Sphere, kLeaves[n % 3], {2.4f, 2.2f, 2.4f}, {0, h + 0.6f, 0});
  model(t, PrimitiveType::Sphere, kLeaves[(n + 1) % 3], {1.6f, 1.5f, 1.6f}, {0.5f, h + 1.5f, 0.3f});
}

void streetFurniture(SceneBuilder& b, GameObject& city, Span x, Span z, int block, bool trees) {
  GameObject& g = b.object("Street" + std::to_string(block), &city);
  const float in = 0.9f;  // from the kerb
  const float x0 = x.from + in, x1 = x.to - in, z0 = z.from + in, z1 = z.to - in;
  // A lamp on each corner, its arm over the road.
  streetLamp(g, {x0, kKerb, z0}, 225);
  streetLamp(g, {x1, kKerb, z0}, 135);
  streetLamp(g, {x1, kKerb, z1}, 45);
  streetLamp(g, {x0, kKerb, z1}, -45);
  if (!trees) return;
  int n = block;
  for (float t = 0.25f; t < 1; t += 0.25f) {
    tree(g, {x.from + (x.to - x.from) * t, kKerb, z0 + 0.6f}, n++);
    tree(g, {x.from + (x.to - x.from) * t, kKerb, z1 - 0.6f}, n++);
  }
}

// A slab tilted up along its heading, its low edge flush with the ground: drive or walk up it
// and off the high end.
void ramp(SceneBuilder& b, GameObject& city, const std::string& name, Vec3 at, float heading,
          float length, float rise) {
  const float tilt = std::asin(rise / length);
  constexpr float kThick = 0.4f;
  // Centre height that puts the low edge's top surface on the ground.
  const float y = length / 2 * std::sin(tilt) - kThick / 2 * std::cos(tilt);
  GameObject& r = b.object(name, &city, {at.x, y, at.z}, {-tilt * engine::kRad2Deg, heading, 0});
  const Vec3 size{5, kThick, length};
  box(r, size);
  model(r, PrimitiveType::Box, kRampColor, size);
  // Dark sides, so the edge reads from the road.
  for (float side : {-1.f, 1.f})
    model(r, PrimitiveType::Box, kAsphalt, {0.3f, kThick + 0.02f, length}, {side * 2.4f, 0, 0});
}

void building(SceneBuilder& b, GameObject& city, int n, Vec3 at, float w, float d, float height) {
  GameObject& bld = b.object("Building" + std::to_string(n), &city, at);
  bld.tag = "Building";
  box(bld, {w, height, d}, {0, height / 2, 0});
  // Stone, brick and concrete shades, one after another round the city.
  static constexpr Color kShades[] = {{0.62f, 0.58f, 0.52f, 1},
                                      {0.55f, 0.38f, 0.32f, 1},
                                      {0.5f, 0.52f, 0.56f, 1},
                                      {0.68f, 0.64f, 0.55f, 1},
                                      {0.42f, 0.45f, 0.5f, 1}};
  engine::MeshRenderer& walls =
      model(bld, PrimitiveType::Box, kShades[n % 5], {w, height, d}, {0, height / 2, 0});
  walls.surface = engine::Surface::Facade;
  bld.addComponent<Kavrex_BuldingConfig>().meshRenderer = &walls;
}

// Lots across a block: as many as fit at `lot` metres or more each, a building on each with an
// alley between.
void fillBlock(SceneBuilder& b, GameObject& city, int& n, Span x, Span z, float lot) {
  const float x0 = x.from + kSetBack, x1 = x.to - kSetBack;
  const float z0 = z.from + kSetBack, z1 = z.to - kSetBack;
  const int nx = std::max(1, static_cast<int>((x1 - x0) / lot));
  const int nz = std::max(1, static_cast<int>((z1 - z0) / lot));
  const float lx = (x1 - x0) / nx, lz = (z1 - z0) / nz;
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < nz; ++j) {
      ++n;
      const float height = 8 + static_cast<float>((n * 7 + i * 5 + j * 3) % 6) * 4;
      const Vec3 at{x0 + lx * (i + 0.5f), 0, z0 + lz * (j + 0.5f)};
      building(b, city, n, at, lx - 4, lz - 4, height);
    }
  }
}

// Grass shows only in the open fields beyond the outer roads; elsewhere the ground is under
// asphalt, paving or pavements. The fields are marked by "Grass" volumes of their own, sunk a
// little into the one seamless ground, so that nothing rolling or walking on it ever touches
// them while an impact's contact volume at the ground still reaches them.
void grassFields(SceneBuilder& b, GameObject& city) {
  GameObject& fields = b.object("Fields", &city);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      if (!openField(i, j)) continue;
      const Span x = kSpans[i], z = kSpans[j];
      GameObject& g = b.object("Grass", &fields,
                               {(x.from + x.to) / 2, -kGrassSunk - 0.5f, (z.from + z.to) / 2});
      g.tag = "Grass";
      g.layer = engine::Physics::kIgnoreRaycastLayer;
      box(g, {x.to - x.from, 1, z.to - z.from});
    }
}

}  // namespace

void buildCity(SceneBuilder& b, GameObject& environment, Ref<GameObject>& buildingsRoot) {
  GameObject& city = b.object("City", &environment);
  buildingsRoot = &city;
  GameObject& ground = b.object("Ground", &city, {0, -0.5f, 0});
  // Deep under its top, so nothing fast or blown down goes through it in one step.
  box(ground, {2 * kHalfSize, 20, 2 * kHalfSize}, {0, -9.5f, 0});
  model(ground, PrimitiveType::Box, kGrass, {2 * kHalfSize, 1, 2 * kHalfSize}).surface =
      engine::Surface::Grass;
  grassFields(b, city);
  // The edge of the world: a barrier a car stops at, and above it an unseen wall as high as a
  // jump off a ramp or a flight can go, so nothing drives, falls or flies off the ground.
  fenceSquare(b, b.object("Edge", &city), "Barrier", kHalfSize, 1, kKerbStone);
  // The square, paved flush with the ground so a level's start is never inside a kerb.
  const Span sq = kSpans[kSquare];
  model(city, PrimitiveType::Box, kPaving, {sq.to - sq.from, 0.01f, sq.to - sq.from},
        {0, 0.005f, 0})
      .surface = engine::Surface::Paving;
  roads(b, city);

  int n = 0, blocks = 0;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      if (i == kSquare && j == kSquare) continue;
      if (openField(i, j)) continue;
      const bool outer = i == 0 || i == 4 || j == 0 || j == 4;
      const Span x = kSpans[i], z = kSpans[j];
      pavement(b, city, "Block" + std::to_string(++blocks), x, z);
      // Lamps round every block; trees where the block is open or at the city's edge.
      streetFurniture(b, city, x, z, blocks,
                      outer || (i == kSquare && j == 4) || (i == 1 && j == 1));
      // Two blocks stay open as squares with ramps: north of the square, and the inner
      // south-west corner.
      if (i == kSquare && j == 4) {
        const float zc = (z.from + z.to) / 2;
        ramp(b, city, "Ramp1", {-9, 0, zc}, 90, 10, 1.8f);
        ramp(b, city, "Ramp2", {9, 0, zc}, -90, 10, 1.8f);
        continue;
      }
      if (i == 1 && j == 1) {
        ramp(b, city, "Ramp3", {(x.from + x.to) / 2, 0, (z.from + z.to) / 2}, 45, 12, 1.5f);
        continue;
      }
      // Blocks on the ring face the square with buildings near enough to shoot from it;
      // further out they are bigger and fewer.
      fillBlock(b, city, n, x, z, outer ? 20.f : 15.f);
    }
  }
}

void buildTraffic(SceneBuilder& b, GameObject& environment) {
  GameObject& traffic = b.object("Traffic", &environment);
  // Two loops of the ring road, each in its own lane, driving on the right: anticlockwise seen
  // from above on the outer lane, clockwise on the inner one.
  const float outer = kRing + kLane, inner = kRing - kLane;
  const std::vector<Vec3> loops[2] = {
      {{-outer, 0, -outer}, {outer, 0, -outer}, {outer, 0, outer}, {-outer, 0, outer}},
      {{-inner, 0, inner}, {inner, 0, inner}, {inner, 0, -inner}, {-inner, 0, -inner}},
  };
  for (int i = 0; i < 4; ++i) {
    const auto& path = loops[i % 2];
    Vec3 start = path[(i / 2) * 2];
    GameObject& car = b.object("Car" + std::to_string(i + 1), &traffic, start);
    car.tag = "Traffic";
    box(car, {2, 1.6f, 4.2f}, {0, 0.8f, 0});
    static constexpr Color kPaint[] = {{0.8f, 0.15f, 0.1f, 1},
                                       {0.1f, 0.35f, 0.8f, 1},
                                       {0.9f, 0.75f, 0.1f, 1},
                                       {0.9f, 0.9f, 0.9f, 1}};
    // The same car the robot drives, in the traffic's paint: wheels, cabin, glass and lights.
    content::buildCarModel(car, kPaint[i]);
    kinematicBody(car);
    car.addComponent<Kavrex_TrafficConfig>();
    auto& mover = car.addComponent<engine::WaypointMover>();
    mover.points = path;
    mover.speed = 6;
    mover.targetIndex = ((i / 2) * 2 + 1) % static_cast<int>(path.size());
    GameObject& trig = b.object("Trigger", &car, {0, 0.8f, 3.5f});
    trig.layer = kLayerTriggers;
    box(trig, {2.2f, 1.6f, 3}).setIsTrigger(true);
    trig.addComponent<Kavrex_CarTrigger>();
  }
}

}  // namespace content::gameplay
