/*
 * Picks the cameras to draw from and turns their settings into matrices, pixel rectangles and
 * screen points. main and insets walk the same registry list and split it by isInset, so no camera
 * is in both results. worldToScreenPoint builds on viewMatrix and projectionMatrix, and keeps
 * their results in mutable caches that these const methods refresh when their inputs change.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace engine {

Camera* Camera::main(const Engine& engine) {
  DrawRegistry* registry = engine.findService<DrawRegistry>();
  if (!registry) return nullptr;
  Camera* tagged = nullptr;
  Camera* best = nullptr;
  for (DrawProxy* p : registry->proxies(DrawKind::Camera)) {
    auto& c = static_cast<Camera&>(p->owner());
    const GameObject& g = c.gameObject();
    if (!c.isActiveAndEnabled() || DrawRegistry::pendingDestroy(g) || c.isInset()) continue;
    if (g.compareTag("MainCamera")) {
      // Depth plays no part among tagged cameras; only scene order does.
      if (!tagged || registry->sceneOrderBefore(g, tagged->gameObject())) tagged = &c;
    } else if (!best || c.depth > best->depth ||
               (c.depth == best->depth && registry->sceneOrderBefore(g, best->gameObject()))) {
      best = &c;
    }
  }
  return tagged ? tagged : best;
}

void Camera::insets(const Engine& engine, std::vector<Camera*>& out) {
  out.clear();
  DrawRegistry* registry = engine.findService<DrawRegistry>();
  if (!registry) return;
  for (DrawProxy* p : registry->proxies(DrawKind::Camera)) {
    auto& c = static_cast<Camera&>(p->owner());
    if (c.isActiveAndEnabled() && !DrawRegistry::pendingDestroy(c.gameObject()) && c.isInset())
      out.push_back(&c);
  }
  // Scene order breaks ties, so an unstable sort (which needs no buffer) is enough.
  std::sort(out.begin(), out.end(), [registry](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return registry->sceneOrderBefore(a->gameObject(), b->gameObject());
  });
}

bool Camera::isInset() const {
  const Rect& r = viewportRect;
  // Written as a negated test so that a NaN edge counts as an inset; pixelRect then gives it an
  // empty rectangle.
  return !(r.x <= 0 && r.y <= 0 && r.x + r.w >= 1 && r.y + r.h >= 1);
}

Rect Camera::pixelRect(Vec2 size) const {
  const Rect& r = viewportRect;
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h))
    return {};
  // Edges are rounded, not widths, so neighbours meet without a gap: on 101 pixels, halves split
  // at 50.5, rounded to 51, giving widths of 51 and 50.
  const float x0 = std::clamp(std::round(r.x * size.x), 0.f, size.x);
  const float y0 = std::clamp(std::round(r.y * size.y), 0.f, size.y);
  const float x1 = std::clamp(std::round((r.x + r.w) * size.x), 0.f, size.x);
  const float y1 = std::clamp(std::round((r.y + r.h) * size.y), 0.f, size.y);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  const uint32_t v = t.worldVersion();
  // The version alone cannot tell a fresh cache from a transform at version 0, hence the known
  // flag.
  if (!view_.known || view_.version != v) {
    view_.view = Mat4::trs(t.position(), t.rotation(), Vec3::one()).inverseAffine();
    view_.version = v;
    view_.known = true;
  }
  return view_.view;
}

Mat4 Camera::projectionMatrix(float aspect) const {
  float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.f, 179.f) : 60.f;
  float n = std::isfinite(nearClipPlane) && nearClipPlane > 0 ? nearClipPlane : 0.3f;
  // The far plane must stay beyond the near one: near 0.3 with far 0.1 gives a far plane of 300.
  float f = std::isfinite(farClipPlane) && farClipPlane > n * 1.001f ? farClipPlane : n * 1000.f;
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 16.f / 9.f;
  return Mat4::perspective(fov, aspect, n, f);
}

Vec3 Camera::worldToScreenPoint(Vec3 world, Vec2 size) const {
  const Mat4 view = viewMatrix();
  const Vec3 v = view.transformPoint(world);
  const float aspect = size.y > 0 ? size.x / size.y : 0;
  // The clip planes are not part of the key, because the two terms kept do not depend on them.
  if (!screen_.known || screen_.fieldOfView != fieldOfView || screen_.aspect != aspect) {
    const Mat4 proj = projectionMatrix(aspect);
    screen_.fieldOfView = fieldOfView;
    screen_.aspect = aspect;
    screen_.x = proj.m[0];
    screen_.y = proj.m[5];
    screen_.known = true;
  }
  // The projection keeps w = z; divide by it when in front.
  const float cx = screen_.x * v.x, cy = screen_.y * v.y;
  // Keeps the division finite for points level with the camera; the z returned is still the true
  // one.
  const float w = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
  return {(cx / w * 0.5f + 0.5f) * size.x, (0.5f - cy / w * 0.5f) * size.y, v.z};
}

}  // namespace engine
