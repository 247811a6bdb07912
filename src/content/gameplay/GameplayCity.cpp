// The city block: ground, buildings and the traffic that drives round it.
#include "content/gameplay/GameplayBuild.h"

#include <string>
#include <vector>

#include "content/GameplayLevels.h"
#include "content/SceneBuilder.h"
#include "kits/WaypointMover.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "world/Kavrex_BuldingConfig.h"
#include "world/Kavrex_CarTrigger.h"
#include "world/Kavrex_TrafficConfig.h"

namespace content::gameplay {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vec3;

void buildCity(SceneBuilder& b, GameObject& environment, Ref<GameObject>& buildingsRoot) {
  GameObject& city = b.object("City", &environment);
  buildingsRoot = &city;
  GameObject& ground = b.object("Ground", &city, {0, -0.5f, 0});
  ground.tag = "Grass";
  box(ground, {240, 1, 240});
  model(ground, engine::PrimitiveType::Box, {0.32f, 0.36f, 0.3f, 1}, {240, 1, 240});
  for (float x : {-32.f, 32.f})  // roads
    model(ground, engine::PrimitiveType::Box, {0.18f, 0.18f, 0.2f, 1}, {6, 1.02f, 240}, {x * 0.69f, 0, 0});
  // A ring of blocks around the square the levels play in.
  int n = 0;
  for (int gx = -3; gx <= 3; ++gx) {
    for (int gz = -3; gz <= 3; ++gz) {
      if (std::abs(gx) < 2 && std::abs(gz) < 2) continue;  // the open square
      if ((gx + gz) % 2 != 0) continue;
      float height = 8 + static_cast<float>((gx * 7 + gz * 13 + 40) % 5) * 4;
      GameObject& bld = b.object("Building" + std::to_string(++n), &city,
                                 {gx * 16.f, 0, gz * 16.f});
      box(bld, {9, height, 9}, {0, height / 2, 0});
      float shade = 0.45f + 0.08f * static_cast<float>((n * 5) % 4);
      bld.addComponent<Kavrex_BuldingConfig>().meshRenderer =
          &model(bld, engine::PrimitiveType::Box, {shade, shade * 0.92f, shade * 0.85f, 1},
                 {9, height, 9}, {0, height / 2, 0});
    }
  }
}

void buildTraffic(SceneBuilder& b, GameObject& environment) {
  GameObject& traffic = b.object("Traffic", &environment);
  // Two loops around the square, driving opposite ways.
  const std::vector<Vec3> loops[2] = {
      {{-22, 0, -22}, {22, 0, -22}, {22, 0, 22}, {-22, 0, 22}},
      {{-40, 0, 40}, {40, 0, 40}, {40, 0, -40}, {-40, 0, -40}},
  };
  for (int i = 0; i < 4; ++i) {
    const auto& path = loops[i % 2];
    Vec3 start = path[(i / 2) * 2];
    GameObject& car = b.object("Car" + std::to_string(i + 1), &traffic, start);
    car.tag = "Traffic";
    box(car, {2, 1.6f, 4.2f}, {0, 0.8f, 0});
    static constexpr Color kPaint[] = {{0.8f, 0.15f, 0.1f, 1}, {0.1f, 0.35f, 0.8f, 1},
                                       {0.9f, 0.75f, 0.1f, 1}, {0.9f, 0.9f, 0.9f, 1}};
    model(car, engine::PrimitiveType::Box, kPaint[i], {2, 1, 4.2f}, {0, 0.6f, 0});
    model(car, engine::PrimitiveType::Box, {0.2f, 0.25f, 0.3f, 1}, {1.8f, 0.7f, 2.2f}, {0, 1.4f, -0.2f});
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
