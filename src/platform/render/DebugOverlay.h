#pragma once
// Translucent triangles the renderer draws over the scene, after the see-through shapes: debug
// pictures such as the navigation mesh. Whoever draws fills `triangles` (three world-space
// corners each) and sets `visible`; the renderer only reads them.
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace engine {

class DebugOverlay final : public EngineSystem {
 public:
  explicit DebugOverlay(Engine&) {}

  std::vector<Vec3> triangles;
  Color color{0.15f, 0.65f, 1.f, 0.4f};
  bool visible = false;
};

}  // namespace engine
