#pragma once
// The navigation mesh drawn over the scene as a translucent sheet, for seeing where agents can
// walk. A key (N) toggles it; while shown it follows the mesh as tiles are rebuilt.
//
// In a scene: put one on any object that stays, e.g.
//   b.object("NavDebug", &root).addComponent<content::NavDebugView>();
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Input.h"

namespace content {

class NavDebugView : public engine::Behaviour {
 public:
  int toggleKey = engine::key::N;
  bool shown = false;
  // Drawn this far above the mesh, clear of the ground it lies on.
  float lift = 0.08f;

  void update() override;
  void onDisable() override;

 private:
  void refresh();
  uint32_t drawnVersion_ = 0;
  bool drawn_ = false;
};

}  // namespace content
