/*
 * Each late update runs in a fixed order: show makes or hides the drawing objects, sweep measures
 * the cast, placeInset aims the small camera, and then one mesh is rebuilt from quads in world
 * space. The camera has to be placed before the quads, because each quad is wound to face it.
 * Input only flips drawAids in update, so a key press shows its effect in the same frame's late
 * update. The drawing objects are made on first use and are not children of this one, so onDisable
 * and onDestroy have to hide and destroy them.
 */
#include "combat/Kavrex_CameraConfig.h"

#include <cmath>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

using engine::Vec3;

namespace {
constexpr float kInsetFieldOfView = 50;
constexpr float kInsetPitch = 0.7853982f;  // looks down at 45 degrees
constexpr engine::Color kInsetFrame{0.05f, 0.06f, 0.08f, 1};
}  // namespace

// Copies the settings but not the mesh, the drawing object or the inset camera. The copy makes its
// own when first drawn; with shared ones, destroying either component would take the other's
// drawing away. A new setting has to be added to this list too.
Kavrex_CameraConfig::Kavrex_CameraConfig(const Kavrex_CameraConfig& o)
    : Behaviour(o),
      Lookvertical(o.Lookvertical),
      Lookhorizontal(o.Lookhorizontal),
      rotationy(o.rotationy),
      lookXLimit(o.lookXLimit),
      range(o.range),
      detectRadius(o.detectRadius),
      maxsphereDis(o.maxsphereDis),
      look(o.look),
      currentTarget(o.currentTarget),
      currentGun(o.currentGun),
      aimpos(o.aimpos),
      toggleKey(o.toggleKey),
      drawAids(o.drawAids),
      insetRect(o.insetRect) {}

// Writes `distance` on both paths, the full maxsphereDis on a miss, so the caller can draw the
// sweep without looking at the result first.
bool Kavrex_CameraConfig::sweep(float& distance) const {
  engine::RaycastHit hit;
  const engine::Transform& t = transform();
  if (engine::Physics::sphereCast(t.position(), detectRadius, t.right(), hit, maxsphereDis)) {
    distance = hit.distance;
    return true;
  }
  distance = maxsphereDis;
  return false;
}

void Kavrex_CameraConfig::update() {
  if (toggleKey >= 0 && engine().input().getKeyDown(toggleKey)) drawAids = !drawAids;
}

void Kavrex_CameraConfig::onDisable() {
  show(false);
}

void Kavrex_CameraConfig::onDestroy() {
  if (engine::GameObject* g = aid_.get()) engine().destroy(*g);
  if (engine::Camera* c = inset_.get()) engine().destroy(c->gameObject());
}

void Kavrex_CameraConfig::show(bool on) {
  if (!on) {
    if (engine::GameObject* g = aid_.get()) g->setActive(false);
    if (engine::Camera* c = inset_.get()) c->gameObject().setActive(false);
    return;
  }
  if (!aid_) {
    // A root of its own, so the drawing is in world space whatever the view does.
    engine::GameObject& g = engine().createObject(gameObject().name + " aim aid");
    g.layer = engine::Physics::kIgnoreRaycastLayer;
    auto& r = g.addComponent<engine::MeshRenderer>();
    r.twoSided = true;
    mesh_ = std::make_shared<engine::Mesh>();
    mesh_->name = "Aim Aid";
    // The renderer and this component share one mesh, so refilling mesh_ later is enough to change
    // the picture.
    r.mesh = mesh_;
    aid_ = &g;
  }
  if (!inset_) {
    engine::GameObject& g = engine().createObject(gameObject().name + " aim aid view");
    auto& cam = g.addComponent<engine::Camera>();
    cam.fieldOfView = kInsetFieldOfView;
    cam.nearClipPlane = 0.3f;
    cam.farClipPlane = 400;
    cam.frameColor = kInsetFrame;
    cam.depth = 10;
    if (const engine::Camera* own = gameObject().getComponent<engine::Camera>())
      cam.backgroundColor = own->backgroundColor;
    inset_ = &cam;
  }
  // Set on every call, not just at creation, so a changed insetRect takes effect while the aid is
  // showing.
  inset_->viewportRect = insetRect;
  aid_->setActive(true);
  inset_->gameObject().setActive(true);
}

// Above and behind the middle of the sweep, far enough back that all of it and the sphere at its
// end fit across the inset.
void Kavrex_CameraConfig::placeInset(Vec3 o, Vec3 r, Vec3 fw, float distance) {
  engine::Camera* cam = inset_.get();
  if (!cam) return;
  // The view direction flattened and reversed. Looking straight up or down leaves no horizontal
  // part, so a horizontal line across the right axis is used, and a fixed direction if that
  // vanishes as well.
  Vec3 back{-fw.x, 0, -fw.z};
  if (back.sqrLength() < 1e-6f) back = engine::cross(r, Vec3::up());
  back = back.sqrLength() > 1e-6f ? back.normalized() : Vec3{0, 0, -1};
  const Vec3 mid = o + r * (distance * 0.5f);
  // The screen is taken to be wide (16:9); a narrower one shows a little less across.
  const float aspect = insetRect.h > 0 ? insetRect.w / insetRect.h * (16.f / 9.f) : 1.f;
  // Half the width seen at distance 1. The default square rect gives an aspect of 1.78, so tan 25°
  // × 1.78 is about 0.83; a sweep of 20 with radius 1 has a half span of 10 + 2 + 1 = 13 and puts
  // the camera about 15.7 away.
  const float halfTan =
      std::tan(kInsetFieldOfView * 0.5f * 0.017453292f) * std::max(0.5f, std::min(aspect, 3.f));
  const float halfSpan = distance * 0.5f + std::max(detectRadius, 0.f) * 2 + 1;
  const float away = std::max(4.f, halfSpan / halfTan);
  engine::Transform& t = cam->transform();
  t.setPosition(mid + (back * std::cos(kInsetPitch) + Vec3::up() * std::sin(kInsetPitch)) * away);
  t.lookAt(mid);
}

void Kavrex_CameraConfig::lateUpdate() {
  show(drawAids);
  if (!drawAids || !mesh_) return;
  float distance = 0;
  const bool hit = sweep(distance);
  const engine::Transform& t = transform();
  const Vec3 o = t.position(), r = t.right(), up = t.up(), fw = t.forward();
  const Vec3 end = o + r * distance;
  placeInset(o, r, fw, distance);
  verts_.clear();
  tris_.clear();
  // Every strip turned to the inset view, so that it is lit from the side it is seen from.
  const Vec3 toInset = inset_ ? inset_->transform().forward() * -1.f : up;
  auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const int base = static_cast<int>(verts_.size());
    // Swapping b and d reverses the winding but keeps the outline, which turns the normal towards
    // the inset.
    if (engine::dot(engine::cross(b - a, c - a), toInset) < 0) std::swap(b, d);
    verts_.insert(verts_.end(), {a, b, c, d});
    tris_.insert(tris_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  // The ray: two thin crossed strips.
  quad(o - up * kRayWidth, end - up * kRayWidth, end + up * kRayWidth, o + up * kRayWidth);
  quad(o - fw * kRayWidth, end - fw * kRayWidth, end + fw * kRayWidth, o + fw * kRayWidth);
  // The sphere where the sweep stops: three rings of thin strips.
  constexpr int kSegments = 16;
  const Vec3 axes[3][2] = {{r, up}, {up, fw}, {fw, r}};
  for (const auto& axis : axes) {
    for (int i = 0; i < kSegments; ++i) {
      // Steps of 22.5 degrees; the last segment ends at the full circle, which closes the ring.
      const float a0 = 6.2831853f * static_cast<float>(i) / kSegments;
      const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSegments;
      const Vec3 p0 = (axis[0] * std::cos(a0) + axis[1] * std::sin(a0)) * detectRadius;
      const Vec3 p1 = (axis[0] * std::cos(a1) + axis[1] * std::sin(a1)) * detectRadius;
      // Offsets along the radius give the strip an inner and an outer edge: radius 0.5 is drawn
      // from 0.42 to 0.58.
      const Vec3 d0 = p0.normalized() * kWireWidth, d1 = p1.normalized() * kWireWidth;
      quad(end + p0 - d0, end + p1 - d1, end + p1 + d1, end + p0 + d0);
    }
  }
  mesh_->clear();
  mesh_->setVertices(verts_);
  mesh_->setTriangles(tris_);
  mesh_->recalculateNormals();
  if (auto* rend = aid_->getComponent<engine::MeshRenderer>())
    rend->color = hit ? kHitColor : kMissColor;
}
