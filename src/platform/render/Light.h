#pragma once
// The scene's sun: a directional light shining along its object's forward, and the ambient light
// that fills the shadows. The first active light (scene order) is used; without one the scene is
// lit from above and behind the viewer's usual side with a default ambient.
#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/DrawRegistry.h"
#include "platform/core/Math.h"

namespace engine {

class Engine;

class Light : public Behaviour {
 public:
  Light() = default;
  Light(const Light& o)
      : Behaviour(o),
        color(o.color),
        intensity(o.intensity),
        ambientColor(o.ambientColor),
        reflectionIntensity(o.reflectionIntensity) {}

  Color color = {1, 0.96f, 0.88f, 1};
  float intensity = 1;
  Color ambientColor = {0.38f, 0.40f, 0.46f, 1};
  // How strongly surfaces mirror the sky. Kept for scenes that state it; the renderer draws no
  // reflections yet.
  float reflectionIntensity = 1;

  static Light* main(const Engine& engine);

  // What the renderer lights with: the direction the light travels, and the colours already
  // scaled by the intensity.
  struct Setup {
    Vec3 direction;
    Vec3 color;
    Vec3 ambient;
  };
  static Setup setup(const Light* light);

  void onEnable() override { proxy_.enter(*this, DrawKind::Light); }
  void onDisable() override { proxy_.withdraw(); }

 private:
  DrawProxy proxy_;
};

}  // namespace engine
