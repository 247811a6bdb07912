#pragma once
// The render back end, a frame hook of the engine: it draws what the draw registry holds, from
// the main camera into the window's OpenGL context, with the scene's light: the meshes, then the
// particle systems that have particles out, then the interface on top. It walks no scene and
// knows no widget class.
//
// - Mesh renderers draw as their primitive in their colour, with their surface pattern over it;
//   shapes outside the camera's view are skipped, but still throw their shadows into it.
// - The scene's light is a sun: shadows from one depth map that covers the ground round and
//   ahead of the camera (fading out at its edge), light from the sky above and the ground below
//   in the shade, and, with a light in the scene, a sky that pales to a haze at the horizon, a
//   sun disc where the light comes from and a fog that melts into that haze.
// - Edges are smoothed in a pass over the finished scene, before the interface goes on top.
// - A particle system draws as soft round sprites: continuous emission goes out in a narrow cone
//   along the object's forward, bursts go every way; particles fade over their lifetime.
// - Interface proxies draw themselves in the registry's interface order (UiSystem's draw order)
//   on the reference canvas stretched over the window, through the renderer as their
//   InterfacePainter. A control's look: dimmed when it is not interactable, darker while a
//   pointer holds it.
//
// The sources: Renderer.cpp (set-up, frames, read-back), RenderShaders.cpp, SceneDrawing.cpp,
// InterfaceDrawing.cpp.
//
// Needs the window's context to be current from init() to destruction.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

class GameObject;

class Renderer final : public EngineSystem {
 public:
  struct FrameCounts {
    int meshes = 0;     // drawn
    int culled = 0;     // outside the view
    int particles = 0;  // sprites drawn
    int widgets = 0;
    int drawCalls = 0;
  };

  explicit Renderer(Engine& engine);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders, builds the shapes and bakes the font. False, with `error`, when the
  // context cannot draw. A missing font is only a warning: texts are then not drawn.
  // `getProcAddress` is the window's way of fetching OpenGL functions.
  bool init(void* (*getProcAddress)(const char* name), std::string& error);
  // The size of the window's picture in pixels.
  void setDrawableSize(int width, int height);
  // Draws each frame into an offscreen picture first, so that the last one can be read back
  // after the window has shown it (screenshots).
  void setKeepFrames(bool keep);
  // Nothing is drawn while suspended (the window is hidden).
  void setSuspended(bool suspended);

  void render();

  // The last frame drawn, RGB rows top to bottom. Only with kept frames; false before the first.
  bool readLastFrame(std::vector<uint8_t>& rgb, int& width, int& height);
  long long framesDrawn() const;
  // CPU time of the last render() on this thread, in milliseconds.
  double lastDrawCpuMs() const;
  const FrameCounts& lastCounts() const;

  // Pointer presses as the window saw them, for the pressed look.
  void pointerPressed(int pointerId, GameObject* target);
  void pointerReleased(int pointerId);
  void pointersCleared();
  bool isPressed(const GameObject& object) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
