#pragma once
// Advert requests bound to a panel: made through the façade each time the panel is shown and
// hidden. Without a façade they do nothing.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

namespace content {
namespace gameplay {
struct Ui;
}
class SceneBuilder;

class PanelAdverts : public engine::Behaviour {
 public:
  std::vector<std::string> onShow;  // façade request names
  std::vector<std::string> onHide;

  void onEnable() override;
  void onDisable() override;
};

// The gameplay scene's advert requests and screen events on its panels, and its rewarded-advert
// caller's loading overlay.
void addGameplayAdverts(SceneBuilder& b, const gameplay::Ui& ui);

}  // namespace content
