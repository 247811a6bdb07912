#pragma once
// A view into the scene. The scene is drawn from the main camera: the first active camera
// (scene order) on an object tagged "MainCamera", else the active camera with the highest
// `depth` (the first of equals). A camera looks along its object's forward (+Z) with Y up.
//
// A camera whose `viewportRect` covers only part of the screen is an inset: never the main
// camera, it is drawn after it, into its rectangle only, over the main picture (lowest `depth`
// first). The interface is still drawn once, over the whole screen.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/DrawRegistry.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace engine {

class Engine;

class Camera : public Behaviour {
 public:
  Camera() = default;
  Camera(const Camera& o)
      : Behaviour(o),
        fieldOfView(o.fieldOfView),
        nearClipPlane(o.nearClipPlane),
        farClipPlane(o.farClipPlane),
        backgroundColor(o.backgroundColor),
        depth(o.depth),
        viewportRect(o.viewportRect),
        frameColor(o.frameColor) {}

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor = {0.42f, 0.62f, 0.85f, 1};
  float depth = 0;  // priority among cameras not tagged "MainCamera", and among insets
  // Where on the screen the camera draws, in fractions of it, origin top left.
  Rect viewportRect{0, 0, 1, 1};
  // A thin frame round an inset; none while see-through.
  Color frameColor{0, 0, 0, 0};

  // Null when no camera is active.
  static Camera* main(const Engine& engine);
  // The active insets in drawing order, into `out` (cleared first).
  static void insets(const Engine& engine, std::vector<Camera*>& out);

  // True when the camera draws into part of the screen only.
  bool isInset() const;
  // `viewportRect` in whole pixels of a screen of `size`, origin top left, cut to the screen;
  // empty (zero width or height) when nothing of it is on the screen or it is not a number.
  Rect pixelRect(Vec2 size) const;

  // World to view space (no scale, whatever the object's scale).
  Mat4 viewMatrix() const;
  // View to clip space for a screen of this width over height; bad settings fall back to sane
  // ones rather than producing a matrix of NaNs.
  Mat4 projectionMatrix(float aspect) const;
  // Where a world point lands on a screen of `size` pixels (origin top left) and how far in
  // front of the camera it is (z, negative behind it).
  Vec3 worldToScreenPoint(Vec3 world, Vec2 size) const;

  void onEnable() override { proxy_.enter(*this, DrawKind::Camera); }
  void onDisable() override { proxy_.withdraw(); }

 private:
  DrawProxy proxy_;
  // What a camera works out and keeps; a copy of the camera starts without.
  struct Kept {
    bool known = false;
    Kept() = default;
    Kept(const Kept&) {}
    Kept& operator=(const Kept&) {
      known = false;
      return *this;
    }
  };
  // The view as last worked out, good while the transform's world version is the one it was
  // read at: health bars and markers ask for it many times a frame.
  struct ViewCache : Kept {
    Mat4 view;
    uint32_t version = 0;
  };
  mutable ViewCache view_;
  // The two projection terms a screen point needs, for the field of view and aspect they were
  // worked out for (the tangent is the cost).
  struct ScreenCache : Kept {
    float fieldOfView = 0, aspect = 0, x = 0, y = 0;
  };
  mutable ScreenCache screen_;
};

}  // namespace engine
