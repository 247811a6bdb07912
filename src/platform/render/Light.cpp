/*
 * Chooses the earliest usable light in scene order, or null, through main, and turns that result,
 * null included, into a direction and colours through setup.
 */
#include "platform/render/Light.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace engine {
namespace {

Vec3 rgb(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k};
}

}  // namespace

Light* Light::main(const Engine& engine) {
  DrawRegistry* registry = engine.findService<DrawRegistry>();
  if (!registry) return nullptr;
  Light* first = nullptr;
  for (DrawProxy* p : registry->proxies(DrawKind::Light)) {
    auto& l = static_cast<Light&>(p->owner());
    const GameObject& g = l.gameObject();
    if (!l.isActiveAndEnabled() || DrawRegistry::pendingDestroy(g)) continue;
    if (!first || registry->sceneOrderBefore(g, first->gameObject())) first = &l;
  }
  return first;
}

Light::Setup Light::setup(const Light* light) {
  if (!light) {
    const Light defaults;
    return {Quat::euler(50, -30, 0) * Vec3::forward(), rgb(defaults.color, 1),
            rgb(defaults.ambientColor, 1)};
  }
  // An infinite or NaN intensity counts as 1 and a negative one as 0; the ambient colour below is
  // not scaled by it.
  const float k = std::isfinite(light->intensity) ? std::max(0.f, light->intensity) : 1.f;
  Vec3 d = light->transform().forward().normalized();
  // A normalized direction has squared length 1, so anything under 0.5 is no direction at all.
  if (d.sqrLength() < 0.5f) d = Vec3{0, -1, 0};
  return {d, rgb(light->color, k), rgb(light->ambientColor, 1)};
}

}  // namespace engine
