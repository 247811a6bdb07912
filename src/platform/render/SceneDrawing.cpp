// Scene drawing: the registered meshes and particle systems, from the main camera, lit by the
// main light.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugOverlay.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RendererImpl.h"

namespace engine {
namespace {

// Radius on screen, in pixels, below which a round shape takes the next coarser mesh.
constexpr float kDetailRadiusPx[kRenderDetailLevels - 1] = {96, 40, 16};
// Shapes smaller than this on screen are not drawn at all.
constexpr float kSmallestRadiusPx = 0.6f;
constexpr size_t kMaxParticles = 16384;
// Deeper hierarchies than this are not drawn (none comes near).
constexpr int kDeepest = 64;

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
    const Vec3 p = origin + dir * (e.speed * speedJitter * age);
    const float half = std::max(0.f, e.size) * (1.f + 0.6f * t) * 0.5f;
    const Vec3 across = camRight * half, upward = camUp * half;
    const float c[4] = {e.color.r, e.color.g, e.color.b, e.color.a * (1.f - t)};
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
    sceneVerts.push_back({p.x, p.y, p.z, 0, 1, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}});
  }
  for (uint32_t i = 0; i < n; i += 3)
    seeThroughIndices.insert(seeThroughIndices.end(), {base + i, base + i + 1, base + i + 2,
                                                       base + i, base + i + 2, base + i + 1});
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
  counts.particles = particleCount;
}

}  // namespace engine
