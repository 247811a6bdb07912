#pragma once
// The renderer's inside, shared by its sources: Renderer.cpp (set-up, frames, read-back),
// RenderShaders.cpp, SceneDrawing.cpp and InterfaceDrawing.cpp. Only they include it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DrawRegistry.h"
#include "platform/core/InterfacePainter.h"
#include "platform/core/Object.h"
#include "platform/render/Font.h"
#include "platform/render/GlApi.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"

namespace engine {

class Camera;

inline constexpr int kPrimitiveCount = 5;
inline constexpr int kRenderDetailLevels = kPrimitiveDetailLevels;

// Shapes are put into the world on the CPU and drawn in one batch: a software rasteriser pays
// dearly for every draw and every instance, a graphics card barely notices either way.
struct SceneVertex {
  float x, y, z;
  float nx, ny, nz;
  uint8_t rgba[4];
  float u, v;        // on the surface pattern
  uint8_t layer[4];  // [0]: the pattern, 0 for the plain colour
};
// Particle sprites are six corners each, put together on the CPU for the same reason.
struct ParticleVertex {
  float x, y, z;
  float cx, cy;  // -1..1 across the sprite
  float r, g, b, a;
  float hard;  // 1: a hard-edged chunk, 0: a soft puff
};
struct UiVertex {
  float x, y, u, v;
  float r, g, b, a;
};

// A stream of per-frame data in three buffers taken in turn, so that writing this frame's data
// never waits for the driver to finish drawing with an earlier frame's.
struct StreamBuffer {
  GLuint vbo[3] = {};
  size_t capacity[3] = {};
  int current = 0;

  void create() { gl::GenBuffers(3, vbo); }
  void destroy() { gl::DeleteBuffers(3, vbo); }
  // Leaves the buffer bound to `target`.
  GLuint upload(const void* data, size_t bytes, GLenum target = GL_ARRAY_BUFFER) {
    current = (current + 1) % 3;
    gl::BindBuffer(target, vbo[current]);
    if (bytes > capacity[current]) {
      capacity[current] = std::max<size_t>(bytes + bytes / 2, 4096);
      gl::BufferData(target, static_cast<GLsizeiptr>(capacity[current]), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) gl::BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    return vbo[current];
  }
};

inline const void* offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

struct Renderer::Impl final : InterfacePainter {
  static constexpr int kMaxPresses = 16;

  explicit Impl(Engine& e) : engine(e) {}

  Engine& engine;
  DrawRegistry* registry = nullptr;
  bool ready = false;

  GLuint meshProgram = 0, particleProgram = 0, uiProgram = 0, skyProgram = 0, shadowProgram = 0,
         smoothProgram = 0;
  GLint uMeshViewProj = -1, uEye = -1, uLightDir = -1, uLightColor = -1, uSkyAmbient = -1,
        uGroundAmbient = -1, uFogColor = -1, uFog = -1, uShadowMatrix = -1, uShadowOffset = -1,
        uShadowCentre = -1, uShadows = -1, uShadowMap = -1, uPatterns = -1, uShadowTexel = -1;
  GLint uSkyRight = -1, uSkyUp = -1, uSkyForward = -1, uSkySun = -1, uSkyZenith = -1,
        uSkyHorizon = -1, uSkyGround = -1, uSkySunColor = -1;
  GLint uShadowViewProj = -1, uSmoothPicture = -1, uSmoothTexel = -1;
  GLint uParticleViewProj = -1;
  GLint uCanvas = -1, uAtlas = -1;

  std::array<MeshData, kPrimitiveCount * kRenderDetailLevels> shapes;
  StreamBuffer sceneVertexStream, sceneIndexStream, particleStream, uiStream;
  StreamBuffer shadowIndexStream;
  GLuint sceneVao = 0, particleVao = 0, uiVao = 0, skyVao = 0;
  GLuint patternTexture = 0;

  // The sun's shadow: one depth map over the ground round the view, moved with the camera.
  static constexpr int kShadowSize = 2048;
  GLuint shadowFbo = 0, shadowTexture = 0;
  bool shadowsReady = false;
  Mat4 shadowViewProj;
  Vec3 shadowCentre, shadowRight, shadowUp, lightDir;
  float shadowRadius = 0;
  std::vector<uint32_t> shadowIndices;

  // Smoothed edges: the scene is drawn into a picture of its own, then copied to the screen
  // through a pass that blends across the edges it finds (cheap on a software rasteriser, where
  // multisampling costs several times the pixels).
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0;
  bool sceneFboFailed = false;
  GLuint sceneTarget = 0;  // the framebuffer the scene goes into this frame
  GLuint fontTexture = 0;
  Font font;

  GLuint fbo = 0, fboColor = 0, fboDepth = 0;
  int fboW = 0, fboH = 0;
  int drawW = 1280, drawH = 720;
  bool keepFrames = false, suspended = false, haveFrame = false;

  // Scene drawing, rebuilt each frame.
  std::vector<SceneVertex> sceneVerts;
  std::vector<uint32_t> solidIndices, seeThroughIndices;
  std::vector<ParticleVertex> particles;
  int particleCount = 0;
  Vec3 camRight, camUp;
  std::array<float, 24> planes{};
  double particleTime = 0;
  Vec3 eye;
  float pixelsPerUnitAtOne = 1;  // on screen, of a thing one unit away
  struct Blended {
    const DrawProxy* proxy;
    Mat4 world;
    ParticleEmission emission;
  };
  std::vector<Blended> seeThrough, emitters;
  std::vector<Camera*> insetCameras;
  // The world matrix of the last parent met: siblings come in runs.
  const Transform* lastParent = nullptr;
  Mat4 lastParentWorld;

  // Interface drawing, rebuilt each frame.
  std::vector<UiVertex> uiVerts;
  std::vector<const DrawProxy*> interfaceOrder;
  std::vector<GlyphQuad> glyphs;
  std::vector<const InterfaceDrawable*> onTop;

  struct Press {
    int id = 0;
    Ref<GameObject> target;
  };
  std::array<Press, kMaxPresses> presses;
  int pressCount = 0;

  FrameCounts counts;
  double lastCpuMs = 0;
  long long frames = 0;

  bool init(void* (*getProcAddress)(const char*), std::string& error);
  void destroy();
  void ensureFbo();
  // False when the driver gives no such picture: the scene then goes straight in, unsmoothed.
  bool ensureSceneFbo();
  void smoothInto(GLuint target);
  void buildShadowMap();
  void buildPatterns();

  // RenderShaders.cpp
  bool buildShaders(std::string& error);

  // SceneDrawing.cpp
  void drawScene();
  // The scene from one camera into the current viewport of `viewW` x `viewH` pixels.
  void drawView(const Camera& cam, int viewW, int viewH, bool shadows);
  void drawInsets();
  bool worldOf(const Transform& t, Mat4& world);
  void addMesh(const MeshRenderer& mr, const Mat4& world);
  void addProcedural(const MeshRenderer& mr, const Mesh& mesh, const Mat4& world);
  void addParticles(const ParticleEmission& e, uint32_t seedId, const Mat4& world);
  // The debug overlay's triangles, see-through and from both sides.
  void addOverlay();
  bool visible(Vec3 centre, float radius) const;
  // Fits the shadow map round where the camera looks.
  void fitShadow(const Camera& cam);
  bool castsShadow(Vec3 centre, float radius) const;
  void drawShadowMap();
  void drawSky(const Camera& cam, const Mat4& view, float aspect);
  void drawMeshes(const Mat4& viewProj, const Camera& cam);
  void drawParticles(const Mat4& viewProj);

  // InterfaceDrawing.cpp
  void drawUi();
  bool pressed(const GameObject& g) const;
  void quad(float x0, float y0, float x1, float y1, Color c) override;
  void polygonFan(std::span<const Vec2> pts, Color c) override;
  void text(std::string_view s, const Rect& r, float size, TextAlign align, Color c) override;
  Color controlTint(const GameObject& g, Color c, bool interactable) const override;
  void later(const InterfaceDrawable& d) override;
};

}  // namespace engine
