#include "platform/render/Renderer.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <typeinfo>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/GlApi.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace engine {
namespace {

constexpr int kPrimitiveCount = 5;
constexpr int kLevels = kPrimitiveDetailLevels;
// Radius on screen, in pixels, below which a round shape takes the next coarser mesh.
constexpr float kDetailRadiusPx[kLevels - 1] = {96, 40, 16};
// Shapes smaller than this on screen are not drawn at all.
constexpr float kSmallestRadiusPx = 0.6f;
constexpr size_t kMaxParticles = 16384;
constexpr int kMaxPresses = 16;

// Shapes are put into the world on the CPU and drawn in one batch: a software rasteriser pays
// dearly for every draw and every instance, a graphics card barely notices either way.
struct SceneVertex {
  float x, y, z;
  float nx, ny, nz;
  uint8_t rgba[4];
};
// Particle sprites are six corners each, put together on the CPU for the same reason.
struct ParticleVertex {
  float x, y, z;
  float cx, cy;  // -1..1 across the sprite
  float r, g, b, a;
};
struct UiVertex {
  float x, y, u, v;
  float r, g, b, a;
};

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 vColor;
// Lit at the corners: the shapes are simple, and a software rasteriser then shades each pixel
// with one colour lookup.
void main() {
  vec3 n = normalize(aNormal);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  // Sky above, ground below: shapes keep their form on the side the sun misses.
  float hemi = 0.78 + 0.22 * n.y;
  vec3 lit = aColor.rgb * (uAmbient * hemi + uLightColor * diffuse);
  float fog = clamp((distance(aPos, uEye) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
  vColor = vec4(mix(lit, uFogColor, fog * fog), aColor.a);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kMeshFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kParticleFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, length(vCorner)));
  if (a < 0.01) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uCanvas;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uCanvas.x * 2.0 - 1.0, 1.0 - aPos.y / uCanvas.y * 2.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  // Shapes carry a negative coordinate; glyphs take their coverage from the atlas.
  float a = vUv.x < 0.0 ? 1.0 : texture(uAtlas, vUv).r;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

GLuint compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = gl::CreateShader(kind);
  gl::ShaderSource(s, 1, &source, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

GLuint program(const char* vs, const char* fs, std::string& error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    gl::DeleteShader(v);
    return 0;
  }
  GLuint p = gl::CreateProgram();
  gl::AttachShader(p, v);
  gl::AttachShader(p, f);
  gl::LinkProgram(p);
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shaders do not link: ") + log;
    gl::DeleteProgram(p);
    return 0;
  }
  return p;
}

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

const void* offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

uint64_t mix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

Color scaled(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

struct Renderer::Impl {
  explicit Impl(Engine& e) : engine(e) {}

  Engine& engine;
  UiSystem* ui = nullptr;
  bool ready = false;

  GLuint meshProgram = 0, particleProgram = 0, uiProgram = 0;
  GLint uMeshViewProj = -1, uEye = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1,
        uFogColor = -1, uFog = -1;
  GLint uParticleViewProj = -1;
  GLint uCanvas = -1, uAtlas = -1;

  std::array<MeshData, kPrimitiveCount * kLevels> shapes;
  StreamBuffer sceneVertexStream, sceneIndexStream, particleStream, uiStream;
  GLuint sceneVao = 0, particleVao = 0, uiVao = 0;
  GLuint fontTexture = 0;
  Font font;

  GLuint fbo = 0, fboColor = 0, fboDepth = 0;
  int fboW = 0, fboH = 0;
  int drawW = 1280, drawH = 720;
  bool keepFrames = false, suspended = false, haveFrame = false;

  std::vector<SceneVertex> sceneVerts;
  std::vector<uint32_t> solidIndices, seeThroughIndices;
  std::vector<ParticleVertex> particles;
  int particleCount = 0;
  Vec3 camRight, camUp;
  std::vector<UiVertex> uiVerts;
  std::vector<Widget*> widgets;
  std::vector<Vec2> polygon;
  std::vector<GlyphQuad> glyphs;
  std::vector<const Dropdown*> openLists;
  std::array<float, 24> planes{};
  double particleTime = 0;
  Vec3 eye;
  float pixelsPerUnitAtOne = 1;  // on screen, of a thing one unit away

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
  void drawScene();
  // What a component is to the renderer, worked out once per class: a dynamic_cast per
  // component per frame would cost more than drawing some of them.
  enum class Kind : uint8_t { Other, Mesh, Particles };
  struct KnownType {
    const std::type_info* type;
    Kind kind;
  };
  std::array<KnownType, 64> knownTypes{};
  int knownCount = 0;
  Kind kindOf(const Component& c);
  void collect(const GameObject& g, const Mat4& parent);
  void addMesh(const MeshRenderer& mr, const Mat4& world);
  void addParticles(const ParticleSystem& ps, const Mat4& world);
  bool visible(Vec3 centre, float radius) const;
  void drawMeshes(const Mat4& viewProj, const Camera& cam);
  void drawParticles(const Mat4& viewProj);
  void drawUi();
  void quad(float x0, float y0, float x1, float y1, Color c);
  void polygonFan(const std::vector<Vec2>& pts, Color c);
  void text(std::string_view s, const Rect& r, float size, Text::Align align, Color c);
  Color controlTint(const GameObject& g, Color c) const;
  bool pressed(const GameObject& g) const;
};

bool Renderer::Impl::init(void* (*getProcAddress)(const char*), std::string& error) {
  std::string missing;
  if (!gl::load(getProcAddress, missing)) {
    error = "the OpenGL driver lacks " + missing;
    return false;
  }
  meshProgram = program(kMeshVs, kMeshFs, error);
  particleProgram = meshProgram ? program(kParticleVs, kParticleFs, error) : 0;
  uiProgram = particleProgram ? program(kUiVs, kUiFs, error) : 0;
  if (!uiProgram) return false;
  uMeshViewProj = gl::GetUniformLocation(meshProgram, "uViewProj");
  uEye = gl::GetUniformLocation(meshProgram, "uEye");
  uLightDir = gl::GetUniformLocation(meshProgram, "uLightDir");
  uLightColor = gl::GetUniformLocation(meshProgram, "uLightColor");
  uAmbient = gl::GetUniformLocation(meshProgram, "uAmbient");
  uFogColor = gl::GetUniformLocation(meshProgram, "uFogColor");
  uFog = gl::GetUniformLocation(meshProgram, "uFog");
  uParticleViewProj = gl::GetUniformLocation(particleProgram, "uViewProj");
  uCanvas = gl::GetUniformLocation(uiProgram, "uCanvas");
  uAtlas = gl::GetUniformLocation(uiProgram, "uAtlas");

  for (int k = 0; k < kPrimitiveCount * kLevels; ++k)
    shapes[k] = buildPrimitive(static_cast<PrimitiveType>(k / kLevels), k % kLevels);
  gl::GenVertexArrays(1, &sceneVao);
  gl::BindVertexArray(sceneVao);
  for (GLuint a = 0; a <= 2; ++a) gl::EnableVertexAttribArray(a);
  sceneVertexStream.create();
  sceneIndexStream.create();
  particleStream.create();
  uiStream.create();

  gl::GenVertexArrays(1, &particleVao);
  gl::BindVertexArray(particleVao);
  for (GLuint a = 0; a <= 2; ++a) gl::EnableVertexAttribArray(a);

  gl::GenVertexArrays(1, &uiVao);
  gl::BindVertexArray(uiVao);
  for (GLuint a = 0; a <= 2; ++a) gl::EnableVertexAttribArray(a);
  gl::BindVertexArray(0);

  std::string fontError;
  if (font.load(Font::defaultPath(), fontError)) {
    gl::GenTextures(1, &fontTexture);
    gl::BindTexture(GL_TEXTURE_2D, fontTexture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth(), font.atlasHeight(), 0, GL_RED,
                   GL_UNSIGNED_BYTE, font.atlas().data());
    gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    log::warning("text: " + fontError +
                 " (the fonts-dejavu-core package has it); texts are "
                 "not drawn");
  }

  sceneVerts.reserve(1 << 15);
  solidIndices.reserve(1 << 16);
  seeThroughIndices.reserve(1 << 12);
  particles.reserve(6 * 1024);
  uiVerts.reserve(8192);
  widgets.reserve(256);
  polygon.reserve(16);
  glyphs.reserve(1024);
  openLists.reserve(4);
  ui = &engine.service<UiSystem>();
  if (gl::GetError() != GL_NO_ERROR) {
    error = "the OpenGL driver refused to set up the renderer";
    return false;
  }
  ready = true;
  return true;
}

void Renderer::Impl::destroy() {
  if (!gl::DeleteBuffers) return;  // never initialised
  gl::DeleteVertexArrays(1, &sceneVao);
  sceneVertexStream.destroy();
  sceneIndexStream.destroy();
  particleStream.destroy();
  uiStream.destroy();
  gl::DeleteVertexArrays(1, &particleVao);
  gl::DeleteVertexArrays(1, &uiVao);
  if (fontTexture) gl::DeleteTextures(1, &fontTexture);
  if (fbo) {
    gl::DeleteFramebuffers(1, &fbo);
    gl::DeleteRenderbuffers(1, &fboColor);
    gl::DeleteRenderbuffers(1, &fboDepth);
  }
  if (meshProgram) gl::DeleteProgram(meshProgram);
  if (particleProgram) gl::DeleteProgram(particleProgram);
  if (uiProgram) gl::DeleteProgram(uiProgram);
}

void Renderer::Impl::ensureFbo() {
  if (fbo && fboW == drawW && fboH == drawH) return;
  if (!fbo) {
    gl::GenFramebuffers(1, &fbo);
    gl::GenRenderbuffers(1, &fboColor);
    gl::GenRenderbuffers(1, &fboDepth);
  }
  gl::BindRenderbuffer(GL_RENDERBUFFER, fboColor);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, drawW, drawH);
  gl::BindRenderbuffer(GL_RENDERBUFFER, fboDepth);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, drawW, drawH);
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::warning("render: no offscreen picture; screenshots are not available");
    keepFrames = false;
  }
  fboW = drawW;
  fboH = drawH;
  haveFrame = false;
}

bool Renderer::Impl::visible(Vec3 c, float r) const {
  for (int i = 0; i < 6; ++i) {
    const float* p = &planes[i * 4];
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
  }
  return true;
}

void Renderer::Impl::addMesh(const MeshRenderer& mr, const Mat4& w) {
  if (!mr.visible || mr.color.a <= 0.001f) return;
  const float* m = w.m;
  const Vec3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
  const float s = std::sqrt(std::max({c0.sqrLength(), c1.sqrLength(), c2.sqrLength()}));
  const Vec3 centre{m[12], m[13], m[14]};
  const float radius = MeshRenderer::boundingRadius(mr.primitive) * s;
  if (!visible(centre, radius)) {
    ++counts.culled;
    return;
  }
  const float onScreen = radius * pixelsPerUnitAtOne / std::max(distance(centre, eye), 1e-3f);
  if (onScreen < kSmallestRadiusPx) {
    ++counts.culled;
    return;
  }
  int level = 0;
  while (level < kLevels - 1 && onScreen < kDetailRadiusPx[level]) ++level;
  const MeshData& shape = shapes[static_cast<size_t>(mr.primitive) * kLevels + level];
  // Normals through the cofactor matrix (the inverse transpose up to a scale), so squashed
  // shapes keep them at right angles to their faces; a mirrored shape turns its triangles over.
  const Vec3 n0 = cross(c1, c2), n1 = cross(c2, c0), n2 = cross(c0, c1);
  const bool mirrored = dot(c0, n0) < 0;
  const float sign = mirrored ? -1.f : 1.f;
  const auto byte = [](float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
  };
  const uint8_t rgba[4] = {byte(mr.color.r), byte(mr.color.g), byte(mr.color.b), byte(mr.color.a)};
  const auto base = static_cast<uint32_t>(sceneVerts.size());
  sceneVerts.resize(sceneVerts.size() + shape.vertices.size());
  SceneVertex* out = sceneVerts.data() + base;
  for (const MeshVertex& v : shape.vertices) {
    const Vec3 p = v.position, n = v.normal;
    const Vec3 wp = c0 * p.x + c1 * p.y + c2 * p.z + centre;
    const Vec3 wn = (n0 * n.x + n1 * n.y + n2 * n.z) * sign;
    *out++ = {wp.x, wp.y, wp.z, wn.x, wn.y, wn.z, {rgba[0], rgba[1], rgba[2], rgba[3]}};
  }
  // Faces turned away from the eye are left out here already: a software rasteriser spends
  // nearly as long throwing one away as drawing it.
  std::vector<uint32_t>& indices = mr.color.a < 0.999f ? seeThroughIndices : solidIndices;
  size_t at = indices.size();
  indices.resize(at + shape.indices.size());
  const SceneVertex* sv = sceneVerts.data();
  for (size_t i = 0; i < shape.indices.size(); i += 3) {
    const uint32_t a = base + shape.indices[i];
    const uint32_t b = base + shape.indices[mirrored ? i + 2 : i + 1];
    const uint32_t c = base + shape.indices[mirrored ? i + 1 : i + 2];
    const Vec3 pa{sv[a].x, sv[a].y, sv[a].z}, pb{sv[b].x, sv[b].y, sv[b].z},
        pc{sv[c].x, sv[c].y, sv[c].z};
    if (dot(cross(pb - pa, pc - pa), eye - pa) <= 0) continue;
    indices[at] = a;
    indices[at + 1] = b;
    indices[at + 2] = c;
    at += 3;
  }
  indices.resize(at);
  ++counts.meshes;
}

void Renderer::Impl::addParticles(const ParticleSystem& ps, const Mat4& w) {
  const int alive = ps.particleCount();
  if (alive <= 0 || particleCount >= static_cast<int>(kMaxParticles)) return;
  const size_t n = std::min<size_t>(static_cast<size_t>(alive),
                                    kMaxParticles - static_cast<size_t>(particleCount));
  const float life = std::max(ps.startLifetime, 0.05f);
  const Vec3 origin{w.m[12], w.m[13], w.m[14]};
  Vec3 fwd = Vec3{w.m[8], w.m[9], w.m[10]}.normalized();
  if (fwd.sqrLength() < 0.5f) fwd = Vec3::up();
  const Vec3 side =
      (std::fabs(fwd.y) < 0.9f ? cross(Vec3::up(), fwd) : cross(Vec3::right(), fwd)).normalized();
  const Vec3 up = cross(fwd, side);
  const bool bursts = ps.rateOverTime <= 0.001f;
  const double rate = std::max(0.001f, ps.rateOverTime);
  // Continuous emission: particle k left at k / rate seconds; the newest `n` are out.
  const double now = particleTime;
  const long long newest = static_cast<long long>(std::floor(now * rate));
  const float cycleTime = ps.time();
  const uint64_t seed = static_cast<uint64_t>(ps.instanceId()) << 32;
  const float cosCone = std::cos(25.f * kDeg2Rad);
  for (size_t j = 0; j < n; ++j) {
    long long k;
    float age;
    if (bursts) {
      k = static_cast<long long>(j);
      age = cycleTime;
    } else {
      k = newest - static_cast<long long>(j);
      age = static_cast<float>(now - static_cast<double>(k) / rate);
    }
    if (age < 0 || age > life) continue;
    const uint64_t h = mix64(seed ^ static_cast<uint64_t>(k));
    const float u = static_cast<float>(h & 0xFFFFFF) / 16777216.f;
    const float v = static_cast<float>((h >> 24) & 0xFFFFFF) / 16777216.f;
    const float speedJitter = 0.6f + 0.4f * static_cast<float>((h >> 48) & 0xFFFF) / 65536.f;
    const float z = bursts ? 2 * u - 1 : 1 - u * (1 - cosCone);
    const float ring = std::sqrt(std::max(0.f, 1 - z * z));
    const float phi = v * 2 * std::numbers::pi_v<float>;
    const Vec3 dir = fwd * z + (side * std::cos(phi) + up * std::sin(phi)) * ring;
    const float t = age / life;
    const Vec3 p = origin + dir * (ps.startSpeed * speedJitter * age);
    const float half = std::max(0.f, ps.startSize) * (1.f + 0.6f * t) * 0.5f;
    const Vec3 across = camRight * half, upward = camUp * half;
    const float c[4] = {ps.startColor.r, ps.startColor.g, ps.startColor.b,
                        ps.startColor.a * (1.f - t)};
    const auto corner = [&](float sx, float sy) {
      const Vec3 q = p + across * sx + upward * sy;
      particles.push_back({q.x, q.y, q.z, sx, sy, c[0], c[1], c[2], c[3]});
    };
    corner(-1, -1);
    corner(1, -1);
    corner(1, 1);
    corner(-1, -1);
    corner(1, 1);
    corner(-1, 1);
    ++particleCount;
  }
}

Renderer::Impl::Kind Renderer::Impl::kindOf(const Component& c) {
  const std::type_info* type = &typeid(c);
  for (int i = 0; i < knownCount; ++i)
    if (knownTypes[i].type == type) return knownTypes[i].kind;
  const Kind kind = dynamic_cast<const MeshRenderer*>(&c)     ? Kind::Mesh
                    : dynamic_cast<const ParticleSystem*>(&c) ? Kind::Particles
                                                              : Kind::Other;
  if (knownCount < static_cast<int>(knownTypes.size())) knownTypes[knownCount++] = {type, kind};
  return kind;
}

void Renderer::Impl::collect(const GameObject& g, const Mat4& parent) {
  if (!g.activeSelf() || g.destroyPending()) return;
  const Transform& t = g.transform();
  const Mat4 world = parent * Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
  for (const auto& c : g.components()) {
    if (c.get() == &t) continue;  // every object has one
    switch (kindOf(*c)) {
      case Kind::Mesh:
        addMesh(static_cast<const MeshRenderer&>(*c), world);
        break;
      case Kind::Particles:
        if (auto& ps = static_cast<const ParticleSystem&>(*c); ps.enabled())
          addParticles(ps, world);
        break;
      case Kind::Other:
        break;
    }
  }
  for (const Transform* child : t.children()) collect(child->gameObject(), world);
}

void Renderer::Impl::drawMeshes(const Mat4& viewProj, const Camera& cam) {
  if (solidIndices.empty() && seeThroughIndices.empty()) return;
  const size_t solid = solidIndices.size();
  // One index list: the solid shapes, then the see-through ones.
  solidIndices.insert(solidIndices.end(), seeThroughIndices.begin(), seeThroughIndices.end());
  gl::BindVertexArray(sceneVao);
  sceneVertexStream.upload(sceneVerts.data(), sceneVerts.size() * sizeof(SceneVertex));
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SceneVertex), offset(0));
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SceneVertex),
                          offset(offsetof(SceneVertex, nx)));
  gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SceneVertex),
                          offset(offsetof(SceneVertex, rgba)));
  sceneIndexStream.upload(solidIndices.data(), solidIndices.size() * sizeof(uint32_t),
                          GL_ELEMENT_ARRAY_BUFFER);

  const Light::Setup light = Light::setup(Light::main(engine));
  gl::UseProgram(meshProgram);
  gl::UniformMatrix4fv(uMeshViewProj, 1, GL_FALSE, viewProj.m);
  gl::Uniform3f(uEye, eye.x, eye.y, eye.z);
  gl::Uniform3f(uLightDir, light.direction.x, light.direction.y, light.direction.z);
  gl::Uniform3f(uLightColor, light.color.x, light.color.y, light.color.z);
  gl::Uniform3f(uAmbient, light.ambient.x, light.ambient.y, light.ambient.z);
  const Color bg = cam.backgroundColor;
  gl::Uniform3f(uFogColor, bg.r, bg.g, bg.b);
  const float far =
      std::isfinite(cam.farClipPlane) && cam.farClipPlane > 1 ? cam.farClipPlane : 1000.f;
  gl::Uniform2f(uFog, far * 0.4f, far);

  gl::Enable(GL_DEPTH_TEST);
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::FrontFace(GL_CW);
  if (solid > 0) {
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(solid), GL_UNSIGNED_INT, nullptr);
    ++counts.drawCalls;
  }
  // See-through shapes over the solid ones, hiding nothing behind them.
  if (solidIndices.size() > solid) {
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(solidIndices.size() - solid),
                     GL_UNSIGNED_INT, offset(solid * sizeof(uint32_t)));
    ++counts.drawCalls;
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
  }
}

void Renderer::Impl::drawParticles(const Mat4& viewProj) {
  if (particles.empty()) return;
  gl::BindVertexArray(particleVao);
  particleStream.upload(particles.data(), particles.size() * sizeof(ParticleVertex));
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), offset(0));
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          offset(offsetof(ParticleVertex, cx)));
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          offset(offsetof(ParticleVertex, r)));
  gl::UseProgram(particleProgram);
  gl::UniformMatrix4fv(uParticleViewProj, 1, GL_FALSE, viewProj.m);
  gl::Enable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particles.size()));
  ++counts.drawCalls;
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
}

void Renderer::Impl::drawScene() {
  sceneVerts.clear();
  solidIndices.clear();
  seeThroughIndices.clear();
  particles.clear();
  particleCount = 0;
  Camera* cam = Camera::main(engine);
  const Color bg = cam ? cam->backgroundColor : Color{0.08f, 0.09f, 0.11f, 1};
  gl::ClearColor(bg.r, bg.g, bg.b, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cam) return;
  const Mat4 view = cam->viewMatrix();
  const Mat4 viewProj =
      cam->projectionMatrix(static_cast<float>(drawW) / static_cast<float>(drawH)) * view;
  eye = cam->transform().position();
  // The camera's right and up in the world are the first two rows of the view matrix.
  camRight = {view.m[0], view.m[4], view.m[8]};
  camUp = {view.m[1], view.m[5], view.m[9]};
  pixelsPerUnitAtOne = static_cast<float>(drawH) * 0.5f * cam->projectionMatrix(1).m[5];
  // The planes of the view, from the rows of the projection (pointing inwards).
  const float* m = viewProj.m;
  auto row = [&](int r, float* out) {
    for (int c = 0; c < 4; ++c) out[c] = m[c * 4 + r];
  };
  float r0[4], r1[4], r2[4], r3[4];
  row(0, r0);
  row(1, r1);
  row(2, r2);
  row(3, r3);
  for (int i = 0; i < 6; ++i) {
    const float* a = i < 2 ? r0 : i < 4 ? r1 : r2;
    const float s = (i % 2 == 0) ? 1.f : -1.f;
    float* p = &planes[i * 4];
    for (int c = 0; c < 4; ++c) p[c] = r3[c] + s * a[c];
    const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (len > 1e-9f)
      for (int c = 0; c < 4; ++c) p[c] /= len;
  }
  particleTime = engine.time().time;
  const Mat4 identity;
  for (const Transform* root : engine.roots()) collect(root->gameObject(), identity);
  drawMeshes(viewProj, *cam);
  drawParticles(viewProj);
  counts.particles = particleCount;
}

bool Renderer::Impl::pressed(const GameObject& g) const {
  for (int i = 0; i < pressCount; ++i)
    if (presses[i].target.get() == &g) return true;
  return false;
}

Color Renderer::Impl::controlTint(const GameObject& g, Color c) const {
  const Selectable* s = g.getComponent<Selectable>();
  if (s && !s->interactable) return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.7f};
  if (pressed(g)) return scaled(c, 0.68f);
  return c;
}

void Renderer::Impl::quad(float x0, float y0, float x1, float y1, Color c) {
  if (c.a <= 0.001f || x1 <= x0 || y1 <= y0) return;
  const UiVertex a{x0, y0, -1, -1, c.r, c.g, c.b, c.a}, b{x1, y0, -1, -1, c.r, c.g, c.b, c.a},
      d{x1, y1, -1, -1, c.r, c.g, c.b, c.a}, e{x0, y1, -1, -1, c.r, c.g, c.b, c.a};
  uiVerts.insert(uiVerts.end(), {a, b, d, a, d, e});
}

void Renderer::Impl::polygonFan(const std::vector<Vec2>& pts, Color c) {
  if (c.a <= 0.001f || pts.size() < 3) return;
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    for (const Vec2& p : {pts[0], pts[i], pts[i + 1]})
      uiVerts.push_back({p.x, p.y, -1, -1, c.r, c.g, c.b, c.a});
  }
}

void Renderer::Impl::text(std::string_view s, const Rect& r, float size, Text::Align align,
                          Color c) {
  if (c.a <= 0.001f || s.empty()) return;
  glyphs.clear();
  font.layout(s, r, size, align, glyphs);
  for (const GlyphQuad& q : glyphs) {
    const UiVertex a{q.x0, q.y0, q.u0, q.v0, c.r, c.g, c.b, c.a},
        b{q.x1, q.y0, q.u1, q.v0, c.r, c.g, c.b, c.a},
        d{q.x1, q.y1, q.u1, q.v1, c.r, c.g, c.b, c.a},
        e{q.x0, q.y1, q.u0, q.v1, c.r, c.g, c.b, c.a};
    uiVerts.insert(uiVerts.end(), {a, b, d, a, d, e});
  }
}

void Renderer::Impl::drawUi() {
  uiVerts.clear();
  openLists.clear();
  ui->drawOrder(widgets);
  counts.widgets = static_cast<int>(widgets.size());
  for (Widget* w : widgets) {
    const GameObject& g = w->gameObject();
    const Rect& r = w->rect;
    if (auto* t = dynamic_cast<const Text*>(w)) {
      Color c = t->color;
      const Transform* parent = g.transform().parent();
      const Selectable* owner = parent ? parent->gameObject().getComponent<Selectable>() : nullptr;
      if (owner && !owner->interactable) c.a *= 0.6f;
      text(t->text, r, t->fontSize, t->align, c);
    } else if (auto* img = dynamic_cast<const Image*>(w)) {
      img->fillPolygon(polygon);
      polygonFan(polygon, controlTint(g, img->color));
    } else if (auto* slider = dynamic_cast<const Slider*>(w)) {
      const Color c = controlTint(g, slider->color);
      const float v = std::clamp(slider->normalizedValue(), 0.f, 1.f);
      const float barH = std::max(4.f, r.h * 0.35f), y0 = r.y + (r.h - barH) * 0.5f;
      quad(r.x, y0, r.x + r.w, y0 + barH, scaled(c, 0.4f));
      quad(r.x, y0, r.x + r.w * v, y0 + barH, c);
      const float knob = std::max(8.f, r.h * 0.6f), kx = r.x + r.w * v;
      quad(kx - knob * 0.5f, r.y, kx + knob * 0.5f, r.y + r.h,
           controlTint(g, {0.95f, 0.95f, 0.95f, c.a}));
    } else if (auto* drop = dynamic_cast<const Dropdown*>(w)) {
      const Color c = controlTint(g, drop->color);
      quad(r.x, r.y, r.x + r.w, r.y + r.h, c);
      const Color ink =
          (c.r + c.g + c.b) > 1.8f ? Color{0.1f, 0.1f, 0.12f, c.a} : Color{1, 1, 1, c.a};
      if (!drop->captionText)
        text(drop->selectedText(), {r.x + r.h * 0.3f, r.y, r.w - r.h * 1.3f, r.h}, r.h * 0.5f,
             Text::Align::Left, ink);
      text("\u25BC", {r.x + r.w - r.h, r.y, r.h, r.h}, r.h * 0.4f, Text::Align::Center, ink);
      if (drop->expanded()) openLists.push_back(drop);
    } else if (auto* button = dynamic_cast<const Button*>(w)) {
      const Color c = controlTint(g, button->color);
      quad(r.x, r.y, r.x + r.w, r.y + r.h, c);
    }
  }
  // Open lists lie over everything, as they take the pointer first.
  for (const Dropdown* d : openLists) {
    const Rect list = d->listRect();
    quad(list.x, list.y, list.x + list.w, list.y + list.h, {0.97f, 0.97f, 0.98f, 1});
    for (int i = 0; i < static_cast<int>(d->options.size()); ++i) {
      const Rect row = d->itemRect(i);
      if (i == d->value()) quad(row.x, row.y, row.x + row.w, row.y + row.h, {0.75f, 0.85f, 1, 1});
      text(d->options[static_cast<size_t>(i)], {row.x + row.h * 0.3f, row.y, row.w, row.h},
           row.h * 0.5f, Text::Align::Left, {0.1f, 0.1f, 0.12f, 1});
    }
  }
  if (uiVerts.empty()) return;
  const GLuint vbo = uiStream.upload(uiVerts.data(), uiVerts.size() * sizeof(UiVertex));
  gl::UseProgram(uiProgram);
  gl::Uniform2f(uCanvas, UiSystem::kReferenceWidth, UiSystem::kReferenceHeight);
  gl::Uniform1i(uAtlas, 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, fontTexture);
  gl::BindVertexArray(uiVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(0));
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          offset(offsetof(UiVertex, u)));
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          offset(offsetof(UiVertex, r)));
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVerts.size()));
  ++counts.drawCalls;
  gl::Disable(GL_BLEND);
}

Renderer::Renderer(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

Renderer::~Renderer() {
  impl_->destroy();
}

bool Renderer::init(void* (*getProcAddress)(const char*), std::string& error) {
  return impl_->init(getProcAddress, error);
}

void Renderer::setDrawableSize(int w, int h) {
  if (w > 0 && h > 0) {
    impl_->drawW = w;
    impl_->drawH = h;
  }
}

void Renderer::setKeepFrames(bool keep) {
  impl_->keepFrames = keep;
}
void Renderer::setSuspended(bool s) {
  impl_->suspended = s;
}

void Renderer::render() {
  Impl& r = *impl_;
  if (!r.ready || r.suspended) return;
  const double start = threadCpuMs();
  r.counts = {};
  if (r.keepFrames) r.ensureFbo();
  const GLuint target = r.keepFrames ? r.fbo : 0;
  gl::BindFramebuffer(GL_FRAMEBUFFER, target);
  gl::Viewport(0, 0, r.drawW, r.drawH);
  r.drawScene();
  r.drawUi();
  if (target) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, target);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::BlitFramebuffer(0, 0, r.drawW, r.drawH, 0, 0, r.drawW, r.drawH, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    r.haveFrame = true;
  }
  gl::BindVertexArray(0);
  ++r.frames;
  r.lastCpuMs = threadCpuMs() - start;
}

bool Renderer::readLastFrame(std::vector<uint8_t>& rgb, int& w, int& h) {
  Impl& r = *impl_;
  if (!r.ready || !r.fbo || !r.haveFrame) return false;
  w = r.fboW;
  h = r.fboH;
  rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, r.fbo);
  gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  return gl::GetError() == GL_NO_ERROR;
}

long long Renderer::framesDrawn() const {
  return impl_->frames;
}
double Renderer::lastDrawCpuMs() const {
  return impl_->lastCpuMs;
}
const Renderer::FrameCounts& Renderer::lastCounts() const {
  return impl_->counts;
}

void Renderer::pointerPressed(int id, GameObject* target) {
  Impl& r = *impl_;
  pointerReleased(id);
  if (!target || r.pressCount >= kMaxPresses) return;
  r.presses[r.pressCount++] = {id, Ref<GameObject>(target)};
}

void Renderer::pointerReleased(int id) {
  Impl& r = *impl_;
  for (int i = 0; i < r.pressCount; ++i) {
    if (r.presses[i].id == id) {
      r.presses[i] = r.presses[--r.pressCount];
      r.presses[r.pressCount] = {};
      return;
    }
  }
}

void Renderer::pointersCleared() {
  Impl& r = *impl_;
  for (int i = 0; i < r.pressCount; ++i) r.presses[i] = {};
  r.pressCount = 0;
}

bool Renderer::isPressed(const GameObject& g) const {
  return impl_->pressed(g);
}

}  // namespace engine
