// Scene drawing: the registered meshes and particle systems, from the main camera, lit by the
// main light; then the insets, each into its own rectangle.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugOverlay.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RendererImpl.h"
#include "platform/render/SurfacePatterns.h"

namespace engine {
namespace {

// Radius on screen, in pixels, below which a round shape takes the next coarser mesh.
constexpr float kDetailRadiusPx[kRenderDetailLevels - 1] = {96, 40, 16};
// Shapes smaller than this on screen are not drawn at all.
constexpr float kSmallestRadiusPx = 0.6f;
constexpr size_t kMaxParticles = 16384;
// Deeper hierarchies than this are not drawn (none comes near).
constexpr int kDeepest = 64;
// Shapes smaller than this (shots, sparks of metal) cast no shadow.
constexpr float kSmallestCaster = 0.12f;
// Nor do shapes less tall than this (about half their height): roads, kerbs and paving.
constexpr float kFlattestCaster = 0.2f;
// The shadow map covers this far round its centre, which sits ahead of the camera.
constexpr float kShadowRadius = 42.f;
constexpr float kShadowDepth = 250.f;  // along the light, each way

uint64_t mix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

// Multiplied from the root down, as a walk of the scene does, so that a shape lands on exactly
// the same pixels however it is found.
bool Renderer::Impl::worldOf(const Transform& t, Mat4& world) {
  const Transform* parent = t.parent();
  const Mat4 local = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
  if (t.gameObject().destroyPending()) return false;
  if (!parent) {
    world = Mat4() * local;
    return true;
  }
  if (parent != lastParent) {
    const Transform* chain[kDeepest];
    int n = 0;
    for (const Transform* a = parent; a; a = a->parent()) {
      if (n == kDeepest || a->gameObject().destroyPending()) return false;
      chain[n++] = a;
    }
    Mat4 m;
    while (n > 0) {
      const Transform* a = chain[--n];
      m = m * Mat4::trs(a->localPosition(), a->localRotation(), a->localScale());
    }
    lastParent = parent;
    lastParentWorld = m;
  }
  world = lastParentWorld * local;
  return true;
}

bool Renderer::Impl::visible(Vec3 c, float r) const {
  for (int i = 0; i < 6; ++i) {
    const float* p = &planes[i * 4];
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
  }
  return true;
}

bool Renderer::Impl::castsShadow(Vec3 c, float r) const {
  const Vec3 d = c - shadowCentre;
  return std::fabs(dot(d, shadowRight)) < shadowRadius + r &&
         std::fabs(dot(d, shadowUp)) < shadowRadius + r;
}

void Renderer::Impl::addProcedural(const MeshRenderer& mr, const Mesh& mesh, const Mat4& w) {
  const std::vector<Vec3>& vs = mesh.vertices();
  const std::vector<Vec3>& ns = mesh.normals();
  const std::vector<uint32_t>& tris = mesh.triangles();
  if (vs.empty() || tris.empty()) return;
  const float* m = w.m;
  const Vec3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
  const Vec3 centre{m[12], m[13], m[14]};
  const float s = std::sqrt(std::max({c0.sqrLength(), c1.sqrLength(), c2.sqrLength()}));
  if (!visible(centre, mesh.boundingRadius() * s)) {
    ++counts.culled;
    return;
  }
  const Vec3 n0 = cross(c1, c2), n1 = cross(c2, c0), n2 = cross(c0, c1);
  const float sign = dot(c0, n0) < 0 ? -1.f : 1.f;
  const auto byte = [](float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
  };
  const uint8_t rgba[4] = {byte(mr.color.r), byte(mr.color.g), byte(mr.color.b), byte(mr.color.a)};
  const auto base = static_cast<uint32_t>(sceneVerts.size());
  sceneVerts.resize(sceneVerts.size() + vs.size());
  SceneVertex* out = sceneVerts.data() + base;
  for (size_t i = 0; i < vs.size(); ++i) {
    const Vec3 p = vs[i], n = i < ns.size() ? ns[i] : Vec3::up();
    const Vec3 wp = c0 * p.x + c1 * p.y + c2 * p.z + centre;
    const Vec3 wn = (n0 * n.x + n1 * n.y + n2 * n.z) * sign;
    *out++ = {wp.x, wp.y, wp.z,        wn.x, wn.y, wn.z, {rgba[0], rgba[1], rgba[2], rgba[3]},
              0,    0,    {0, 0, 0, 0}};
  }
  std::vector<uint32_t>& indices = mr.color.a < 0.999f ? seeThroughIndices : solidIndices;
  const SceneVertex* sv = sceneVerts.data();
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    uint32_t a = base + tris[i], b = base + tris[i + 1], c = base + tris[i + 2];
    if (sign < 0) std::swap(b, c);
    const Vec3 pa{sv[a].x, sv[a].y, sv[a].z}, pb{sv[b].x, sv[b].y, sv[b].z},
        pc{sv[c].x, sv[c].y, sv[c].z};
    if (dot(cross(pb - pa, pc - pa), eye - pa) <= 0) {
      if (!mr.twoSided) continue;
      std::swap(b, c);  // the back face, turned to the eye
    }
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
  }
  ++counts.meshes;
}

void Renderer::Impl::addMesh(const MeshRenderer& mr, const Mat4& w) {
  if (!mr.visible || mr.color.a <= 0.001f) return;
  if (mr.mesh) {
    addProcedural(mr, *mr.mesh, w);
    return;
  }
  const float* m = w.m;
  const Vec3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
  const float s = std::sqrt(std::max({c0.sqrLength(), c1.sqrLength(), c2.sqrLength()}));
  const Vec3 centre{m[12], m[13], m[14]};
  const float radius = MeshRenderer::boundingRadius(mr.primitive) * s;
  bool inView = visible(centre, radius);
  const float onScreen = radius * pixelsPerUnitAtOne / std::max(distance(centre, eye), 1e-3f);
  if (inView && onScreen < kSmallestRadiusPx) inView = false;
  // Things out of the view still throw their shadows into it. Flat shapes (roads, paving) throw
  // none worth drawing, and a shape far bigger than the map is the ground under it. The height
  // is over-estimated for a box, which is the safe side.
  const float halfHeight = MeshRenderer::boundingRadius(mr.primitive) *
                           (std::fabs(c0.y) + std::fabs(c1.y) + std::fabs(c2.y));
  const bool caster = shadowRadius > 0 && mr.color.a >= 0.999f && radius >= kSmallestCaster &&
                      halfHeight > kFlattestCaster && radius < 2 * shadowRadius &&
                      castsShadow(centre, radius);
  if (!inView) ++counts.culled;
  if (!inView && !caster) return;
  int level = inView ? 0 : kRenderDetailLevels - 1;
  while (level < kRenderDetailLevels - 1 && onScreen < kDetailRadiusPx[level]) ++level;
  const MeshData& shape = shapes[static_cast<size_t>(mr.primitive) * kRenderDetailLevels + level];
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
  const bool patterned = mr.surface != Surface::Plain;
  const Vec3 lengths = patterned ? Vec3{c0.length(), c1.length(), c2.length()} : Vec3{};
  for (const MeshVertex& v : shape.vertices) {
    const Vec3 p = v.position, n = v.normal;
    const Vec3 wp = c0 * p.x + c1 * p.y + c2 * p.z + centre;
    const Vec3 wn = (n0 * n.x + n1 * n.y + n2 * n.z) * sign;
    const SurfaceUv uv = patterned ? surfaceUv(mr.surface, p, n, lengths) : SurfaceUv{};
    *out++ = {wp.x,
              wp.y,
              wp.z,
              wn.x,
              wn.y,
              wn.z,
              {rgba[0], rgba[1], rgba[2], rgba[3]},
              uv.u,
              uv.v,
              {uv.layer, 0, 0, 0}};
  }
  if (caster) {
    size_t at = shadowIndices.size();
    shadowIndices.resize(at + shape.indices.size());
    for (size_t i = 0; i < shape.indices.size(); i += 3) {
      shadowIndices[at++] = base + shape.indices[i];
      shadowIndices[at++] = base + shape.indices[mirrored ? i + 2 : i + 1];
      shadowIndices[at++] = base + shape.indices[mirrored ? i + 1 : i + 2];
    }
  }
  if (!inView) return;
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

void Renderer::Impl::addParticles(const ParticleEmission& e, uint32_t seedId, const Mat4& w) {
  const int alive = e.alive;
  if (alive <= 0 || particleCount >= static_cast<int>(kMaxParticles)) return;
  const size_t n = std::min<size_t>(static_cast<size_t>(alive),
                                    kMaxParticles - static_cast<size_t>(particleCount));
  const float life = std::max(e.lifetime, 0.05f);
  const Vec3 origin{w.m[12], w.m[13], w.m[14]};
  Vec3 fwd = Vec3{w.m[8], w.m[9], w.m[10]}.normalized();
  if (fwd.sqrLength() < 0.5f) fwd = Vec3::up();
  const Vec3 side =
      (std::fabs(fwd.y) < 0.9f ? cross(Vec3::up(), fwd) : cross(Vec3::right(), fwd)).normalized();
  const Vec3 up = cross(fwd, side);
  const bool bursts = e.rate <= 0.001f;
  const double rate = std::max(0.001f, e.rate);
  // Continuous emission: particle k left at k / rate seconds; the newest `n` are out.
  const double now = particleTime;
  const long long newest = static_cast<long long>(std::floor(now * rate));
  const float cycleTime = e.cycleTime;
  const uint64_t seed = static_cast<uint64_t>(seedId) << 32;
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
    Vec3 p = origin + dir * (e.speed * speedJitter * age);
    p.y -= 0.5f * e.gravity * age * age;
    if (e.gravity > 0 && p.y < e.floorY) p.y = e.floorY;
    // Chunks vary in size, each its own.
    const float grow = e.chunks ? 0.5f + speedJitter : 1.f + e.sizeGrowth * t;
    const float half = std::max(0.f, e.size) * grow * 0.5f;
    const Vec3 across = camRight * half, upward = camUp * half;
    Color tint = e.color;
    if (e.hasEndColor) {
      tint.r += (e.endColor.r - tint.r) * t;
      tint.g += (e.endColor.g - tint.g) * t;
      tint.b += (e.endColor.b - tint.b) * t;
    }
    // Chunks keep solid until near the end of their life.
    const float fade = e.chunks ? std::min(1.f, (1.f - t) * 4.f) : 1.f - t;
    const float c[4] = {tint.r, tint.g, tint.b, e.color.a * fade};
    const float hard = e.chunks ? 1.f : 0.f;
    const auto corner = [&](float sx, float sy) {
      const Vec3 q = p + across * sx + upward * sy;
      particles.push_back({q.x, q.y, q.z, sx, sy, c[0], c[1], c[2], c[3], hard});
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

void Renderer::Impl::addOverlay() {
  const DebugOverlay* o = engine.findService<DebugOverlay>();
  if (!o || !o->visible || o->triangles.size() < 3) return;
  const auto byte = [](float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
  };
  const uint8_t rgba[4] = {byte(o->color.r), byte(o->color.g), byte(o->color.b), byte(o->color.a)};
  const auto base = static_cast<uint32_t>(sceneVerts.size());
  const size_t n = o->triangles.size() / 3 * 3;
  for (size_t i = 0; i < n; ++i) {
    const Vec3 p = o->triangles[i];
    sceneVerts.push_back(
        {p.x, p.y, p.z, 0, 1, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}, 0, 0, {0, 0, 0, 0}});
  }
  for (uint32_t i = 0; i < n; i += 3)
    seeThroughIndices.insert(seeThroughIndices.end(), {base + i, base + i + 1, base + i + 2,
                                                       base + i, base + i + 2, base + i + 1});
}

void Renderer::Impl::fitShadow(const Camera& cam) {
  shadowRadius = 0;
  const Light::Setup light = Light::setup(Light::main(engine));
  lightDir = light.direction.normalized();
  if (!shadowsReady || lightDir.sqrLength() < 0.5f) return;
  // Light-space axes; a sun straight overhead takes the world's forward as its up.
  const Vec3 side = std::fabs(lightDir.y) < 0.999f ? cross(Vec3::up(), lightDir)
                                                   : cross(Vec3::forward(), lightDir);
  shadowRight = side.normalized();
  shadowUp = cross(lightDir, shadowRight);
  // Most of the map ahead of the camera, where the player looks.
  const Transform& t = cam.transform();
  Vec3 ahead = t.forward();
  ahead.y = 0;
  ahead = ahead.sqrLength() > 1e-6f ? ahead.normalized() : Vec3{};
  Vec3 c = eye + ahead * (kShadowRadius * 0.6f);
  // Moved in whole texels only, so the edges of shadows do not crawl as the camera moves.
  const float texel = 2 * kShadowRadius / kShadowSize;
  const float x = dot(c, shadowRight), y = dot(c, shadowUp);
  c = c + shadowRight * (std::round(x / texel) * texel - x) +
      shadowUp * (std::round(y / texel) * texel - y);
  shadowCentre = c;
  shadowRadius = kShadowRadius;
  // World to light space, squeezed into the map's cube.
  const Vec3 rows[3] = {shadowRight * (1 / kShadowRadius), shadowUp * (1 / kShadowRadius),
                        lightDir * (1 / kShadowDepth)};
  Mat4 vp;
  for (int r = 0; r < 3; ++r) {
    vp.m[r] = rows[r].x;
    vp.m[4 + r] = rows[r].y;
    vp.m[8 + r] = rows[r].z;
    vp.m[12 + r] = -dot(rows[r], c);
  }
  shadowViewProj = vp;
}

void Renderer::Impl::drawShadowMap() {
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  gl::Viewport(0, 0, kShadowSize, kShadowSize);
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  shadowIndexStream.upload(shadowIndices.data(), shadowIndices.size() * sizeof(uint32_t),
                           GL_ELEMENT_ARRAY_BUFFER);
  gl::UseProgram(shadowProgram);
  gl::UniformMatrix4fv(uShadowViewProj, 1, GL_FALSE, shadowViewProj.m);
  gl::Enable(GL_DEPTH_TEST);
  // The far sides of shapes go into the map: a lit face is then never compared with its own
  // depth, and a face turned from the sun is dark anyway.
  gl::Enable(GL_CULL_FACE);
  gl::FrontFace(GL_CW);
  gl::CullFace(GL_FRONT);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  gl::PolygonOffset(1.f, 1.f);
  gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(shadowIndices.size()), GL_UNSIGNED_INT,
                   nullptr);
  ++counts.drawCalls;
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  gl::CullFace(GL_BACK);
  gl::BindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
  gl::Viewport(0, 0, drawW, drawH);
}

namespace {

// The sky's colours from the camera's background colour: deeper overhead, paler at the horizon,
// a haze below it.
struct SkyColours {
  Vec3 zenith, horizon, ground;
};

SkyColours skyColours(Color bg) {
  const Vec3 c{bg.r, bg.g, bg.b};
  const Vec3 white{0.93f, 0.94f, 0.95f};
  const Vec3 horizon = c + (white - c) * 0.45f;
  return {{c.x * 0.72f, c.y * 0.82f, c.z * 0.95f}, horizon, horizon * 0.86f};
}

}  // namespace

void Renderer::Impl::drawSky(const Camera& cam, const Mat4& view, float aspect) {
  const SkyColours sky = skyColours(cam.backgroundColor);
  const Mat4 proj = cam.projectionMatrix(aspect);
  const float tanX = 1 / proj.m[0], tanY = 1 / proj.m[5];
  const Vec3 forward{view.m[2], view.m[6], view.m[10]};
  const Light::Setup light = Light::setup(Light::main(engine));
  const Vec3 sun = light.direction.normalized() * -1.f;
  gl::UseProgram(skyProgram);
  gl::Uniform3f(uSkyRight, camRight.x * tanX, camRight.y * tanX, camRight.z * tanX);
  gl::Uniform3f(uSkyUp, camUp.x * tanY, camUp.y * tanY, camUp.z * tanY);
  gl::Uniform3f(uSkyForward, forward.x, forward.y, forward.z);
  gl::Uniform3f(uSkySun, sun.x, sun.y, sun.z);
  gl::Uniform3f(uSkyZenith, sky.zenith.x, sky.zenith.y, sky.zenith.z);
  gl::Uniform3f(uSkyHorizon, sky.horizon.x, sky.horizon.y, sky.horizon.z);
  gl::Uniform3f(uSkyGround, sky.ground.x, sky.ground.y, sky.ground.z);
  gl::Uniform3f(uSkySunColor, light.color.x, light.color.y, light.color.z);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::DepthMask(GL_FALSE);
  gl::BindVertexArray(skyVao);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  ++counts.drawCalls;
  gl::DepthMask(GL_TRUE);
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
  gl::VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(SceneVertex),
                          offset(offsetof(SceneVertex, u)));
  gl::VertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(SceneVertex),
                          offset(offsetof(SceneVertex, layer)));
  const bool shadows = shadowRadius > 0 && !shadowIndices.empty();
  if (shadows) drawShadowMap();
  sceneIndexStream.upload(solidIndices.data(), solidIndices.size() * sizeof(uint32_t),
                          GL_ELEMENT_ARRAY_BUFFER);

  const Light::Setup light = Light::setup(Light::main(engine));
  gl::UseProgram(meshProgram);
  gl::UniformMatrix4fv(uMeshViewProj, 1, GL_FALSE, viewProj.m);
  gl::Uniform3f(uEye, eye.x, eye.y, eye.z);
  gl::Uniform3f(uLightDir, light.direction.x, light.direction.y, light.direction.z);
  gl::Uniform3f(uLightColor, light.color.x, light.color.y, light.color.z);
  // Open sky above fills shadows with a cool light; the ground bounces a dimmer, warmer one.
  const Vec3 a = light.ambient;
  gl::Uniform3f(uSkyAmbient, a.x * 1.05f, a.y * 1.07f, a.z * 1.12f);
  gl::Uniform3f(uGroundAmbient, a.x * 0.62f, a.y * 0.56f, a.z * 0.48f);
  const float far =
      std::isfinite(cam.farClipPlane) && cam.farClipPlane > 1 ? cam.farClipPlane : 1000.f;
  if (Light::main(engine)) {
    // Haze that melts into the sky's horizon.
    const Vec3 h = skyColours(cam.backgroundColor).horizon;
    gl::Uniform3f(uFogColor, h.x, h.y, h.z);
    gl::Uniform2f(uFog, std::min(far * 0.4f, 45.f), std::min(far, 420.f));
  } else {
    const Color bg = cam.backgroundColor;
    gl::Uniform3f(uFogColor, bg.r, bg.g, bg.b);
    gl::Uniform2f(uFog, far * 0.4f, far);
  }
  // The light-space position maps to the map's texels and depth (0..1).
  Mat4 bias;
  bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
  bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
  const Mat4 shadowMatrix = bias * shadowViewProj;
  gl::UniformMatrix4fv(uShadowMatrix, 1, GL_FALSE, shadowMatrix.m);
  const float texel = 2 * kShadowRadius / kShadowSize;
  gl::Uniform2f(uShadowOffset, texel * 1.5f, std::max(shadowRadius, 1.f));
  gl::Uniform3f(uShadowCentre, shadowCentre.x, shadowCentre.y, shadowCentre.z);
  gl::Uniform1i(uShadows, shadows ? 1 : 0);
  gl::Uniform1f(uShadowTexel, 1.f / kShadowSize);
  gl::Uniform1i(uShadowMap, 1);
  gl::Uniform1i(uPatterns, 2);
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, shadowTexture);
  gl::ActiveTexture(GL_TEXTURE2);
  gl::BindTexture(GL_TEXTURE_2D_ARRAY, patternTexture);
  gl::ActiveTexture(GL_TEXTURE0);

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
  gl::VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          offset(offsetof(ParticleVertex, hard)));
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
  Camera* cam = Camera::main(engine);
  const Color bg = cam ? cam->backgroundColor : Color{0.08f, 0.09f, 0.11f, 1};
  gl::ClearColor(bg.r, bg.g, bg.b, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (cam) drawView(*cam, drawW, drawH, true);
  drawInsets();
}

void Renderer::Impl::drawInsets() {
  Camera::insets(engine, insetCameras);
  if (insetCameras.empty()) return;
  const Vec2 size{static_cast<float>(drawW), static_cast<float>(drawH)};
  gl::Enable(GL_SCISSOR_TEST);
  for (Camera* c : insetCameras) {
    const Rect r = c->pixelRect(size);
    if (r.w < 1 || r.h < 1) continue;
    // In the framebuffer's terms: whole pixels from the bottom left.
    int x = static_cast<int>(r.x), w = static_cast<int>(r.w), h = static_cast<int>(r.h);
    int y = drawH - static_cast<int>(r.y) - h;
    const Color f = c->frameColor;
    if (f.a > 0.001f) {
      // The frame is the rectangle's outer strip; the view goes inside it.
      const int t = std::min(std::max(2, drawH / 240), std::max(1, std::min(w, h) / 4));
      gl::Scissor(x, y, w, h);
      gl::ClearColor(f.r, f.g, f.b, 1);
      gl::Clear(GL_COLOR_BUFFER_BIT);
      x += t;
      y += t;
      w -= 2 * t;
      h -= 2 * t;
      if (w < 1 || h < 1) continue;
    }
    gl::Scissor(x, y, w, h);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Viewport(x, y, w, h);
    drawView(*c, w, h, false);
  }
  gl::Disable(GL_SCISSOR_TEST);
  gl::Viewport(0, 0, drawW, drawH);
}

void Renderer::Impl::drawView(const Camera& camera, int viewW, int viewH, bool shadows) {
  const Camera* cam = &camera;
  sceneVerts.clear();
  shadowIndices.clear();
  solidIndices.clear();
  seeThroughIndices.clear();
  particles.clear();
  particleCount = 0;
  const float aspect = static_cast<float>(viewW) / static_cast<float>(std::max(viewH, 1));
  const Mat4 view = cam->viewMatrix();
  const Mat4 viewProj = cam->projectionMatrix(aspect) * view;
  eye = cam->transform().position();
  // The camera's right and up in the world are the first two rows of the view matrix.
  camRight = {view.m[0], view.m[4], view.m[8]};
  camUp = {view.m[1], view.m[5], view.m[9]};
  pixelsPerUnitAtOne = static_cast<float>(viewH) * 0.5f * cam->projectionMatrix(1).m[5];
  // Insets go without shadows: the map is fitted round the main view.
  if (shadows)
    fitShadow(*cam);
  else
    shadowRadius = 0;
  if (Light::main(engine)) drawSky(*cam, view, aspect);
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
  lastParent = nullptr;
  seeThrough.clear();
  emitters.clear();
  Mat4 world;
  for (const DrawProxy* p : registry->proxies(DrawKind::Mesh)) {
    const auto& mr = static_cast<const MeshRenderer&>(p->owner());
    if (!mr.visible || mr.color.a <= 0.001f || !worldOf(mr.transform(), world)) continue;
    if (mr.color.a < 0.999f)
      seeThrough.push_back({p, world, {}});
    else
      addMesh(mr, world);
  }
  for (const DrawProxy* p : registry->proxies(DrawKind::Particles)) {
    const ParticleEmission e = p->emitter()->emission();
    if (e.alive > 0 && worldOf(p->owner().transform(), world)) emitters.push_back({p, world, e});
  }
  // Blending makes the order of see-through shapes and of particle systems show: they go in
  // scene order, as the scene's author sees them. There are few, and they seldom move out of it.
  const auto before = [&](const Blended& a, const Blended& b) {
    const GameObject& ga = a.proxy->owner().gameObject();
    const GameObject& gb = b.proxy->owner().gameObject();
    if (&ga != &gb) return registry->sceneOrderBefore(ga, gb);
    for (const auto& c : ga.components()) {  // one object: component order
      if (c.get() == &a.proxy->owner()) return c.get() != &b.proxy->owner();
      if (c.get() == &b.proxy->owner()) return false;
    }
    return false;
  };
  for (std::vector<Blended>* list : {&seeThrough, &emitters})
    if (!std::is_sorted(list->begin(), list->end(), before))
      std::stable_sort(list->begin(), list->end(), before);
  for (const Blended& b : seeThrough)
    addMesh(static_cast<const MeshRenderer&>(b.proxy->owner()), b.world);
  for (const Blended& b : emitters)
    addParticles(b.emission, b.proxy->owner().instanceId(), b.world);
  addOverlay();
  drawMeshes(viewProj, *cam);
  drawParticles(viewProj);
  counts.particles += particleCount;
}

}  // namespace engine
