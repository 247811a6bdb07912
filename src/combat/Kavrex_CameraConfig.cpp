#include "combat/Kavrex_CameraConfig.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

using engine::Vec3;

namespace {
constexpr engine::Color kHitColor{1, 0.15f, 0.1f, 0.8f};
constexpr engine::Color kMissColor{0.2f, 1, 0.3f, 0.8f};
constexpr float kRayWidth = 0.03f;
}  // namespace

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
      drawAids(o.drawAids) {}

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

void Kavrex_CameraConfig::onDestroy() {
  if (engine::GameObject* g = aid_.get()) engine().destroy(*g);
}

void Kavrex_CameraConfig::show(bool on) {
  if (!on) {
    if (engine::GameObject* g = aid_.get()) g->setActive(false);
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
    r.mesh = mesh_;
    aid_ = &g;
  }
  aid_->setActive(true);
}

void Kavrex_CameraConfig::lateUpdate() {
  show(drawAids);
  if (!drawAids || !mesh_) return;
  float distance = 0;
  const bool hit = sweep(distance);
  const engine::Transform& t = transform();
  const Vec3 o = t.position(), r = t.right(), up = t.up(), fw = t.forward();
  const Vec3 end = o + r * distance;
  verts_.clear();
  tris_.clear();
  auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const int base = static_cast<int>(verts_.size());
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
      const float a0 = 6.2831853f * static_cast<float>(i) / kSegments;
      const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSegments;
      const Vec3 p0 = (axis[0] * std::cos(a0) + axis[1] * std::sin(a0)) * detectRadius;
      const Vec3 p1 = (axis[0] * std::cos(a1) + axis[1] * std::sin(a1)) * detectRadius;
      quad(end + p0 * 0.95f, end + p1 * 0.95f, end + p1 * 1.05f, end + p0 * 1.05f);
    }
  }
  mesh_->clear();
  mesh_->setVertices(verts_);
  mesh_->setTriangles(tris_);
  mesh_->recalculateNormals();
  if (auto* rend = aid_->getComponent<engine::MeshRenderer>())
    rend->color = hit ? kHitColor : kMissColor;
}
