/*
 * Turns the slip of each wheel, read at every physics step, into thin boxes on the ground. start()
 * builds the whole pool inactive, and fixedUpdate() keeps one trail per wheel while all wheels
 * share one cursor into the pool. The first sliding step of a trail only notes a point; later
 * steps lay a strip once the wheel is far enough from it.
 */
#include "kits/VehicleSkidMarks.h"

#include <algorithm>
#include <cmath>

#include "kits/VehicleController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/RaycastVehicle.h"
#include "platform/render/MeshRenderer.h"

namespace engine {

void VehicleSkidMarks::start() {
  capacity = std::max(1, capacity);
  strips_.reserve(capacity);
  renderers_.reserve(capacity);
  // Under one root object of their own: marks stay on the road, not on the car.
  GameObject& root = engine().createObject(gameObject().name + " skid marks");
  root_ = &root;
  for (int i = 0; i < capacity; ++i) {
    GameObject& g = engine().createObject("Mark", &root.transform());
    g.layer = 2;  // queries and wheel rays pass through them
    renderers_.push_back(&g.addComponent<MeshRenderer>(PrimitiveType::Box));
    g.setActive(false);
    strips_.push_back(&g);
  }
  trails_.reserve(8);
}

void VehicleSkidMarks::onDestroy() {
  if (GameObject* g = root_.get()) engine().destroy(*g);
}

int VehicleSkidMarks::visibleCount() const {
  int n = 0;
  for (auto& s : strips_)
    if (GameObject* g = s.get(); g && g->activeSelf()) ++n;
  return n;
}

GameObject* VehicleSkidMarks::strip(int i) const {
  return i >= 0 && i < static_cast<int>(strips_.size()) ? strips_[i].get() : nullptr;
}

void VehicleSkidMarks::fixedUpdate() {
  auto* v = gameObject().getComponent<RaycastVehicle>();
  auto* c = gameObject().getComponent<VehicleController>();
  if (!v || strips_.empty()) return;
  const float width = c ? c->skidMarks.markWidth : 0.3f;
  const float sensitivity = c ? c->skidMarks.sensitivity : 2.f;
  const Color base = c ? c->skidMarks.color : Color{0.15f, 0.15f, 0.15f, 0};
  if (static_cast<int>(trails_.size()) < v->wheelCount()) trails_.resize(v->wheelCount());
  for (int i = 0; i < v->wheelCount(); ++i) {
    const RaycastVehicle::WheelState& w = v->wheel(i);
    Trail& tr = trails_[i];
    // The stronger of slip and sideways speed counts. Sideways speed adds nothing up to 2 and is
    // full at 10: at 6 it gives 0.5, which a sensitivity of 2 raises to an intensity of 1.
    const float sliding = std::max(w.slip, std::clamp((std::fabs(w.sideSpeed) - 2) / 8, 0.f, 1.f));
    const float intensity = std::clamp(sliding * sensitivity, 0.f, 1.f);
    if (!w.grounded || intensity < slipThreshold || !w.contactPoint.isFinite()) {
      // Ending the trail keeps the next slide from being joined to this one by a strip across the
      // gap.
      tr.on = false;
      continue;
    }
    const Vec3 p = w.contactPoint + w.contactNormal * 0.02f;
    if (!tr.on) {
      tr.on = true;
      tr.last = p;
      continue;
    }
    const Vec3 d = p - tr.last;
    const float len = d.length();
    // The last point stays put on a short step, so slow movement adds up until it reaches
    // minSegment.
    if (len < minSegment) continue;
    GameObject* g = strips_[next_].get();
    MeshRenderer* r = renderers_[next_];
    next_ = (next_ + 1) % static_cast<int>(strips_.size());
    tr.last = p;
    if (!g) continue;
    Transform& t = g->transform();
    // p - d is the old end, so this is the middle of the segment; the box is then stretched to len
    // along the way it faces.
    t.setPosition((p + (p - d)) * 0.5f);
    t.setRotation(Quat::lookRotation(d, w.contactNormal));
    t.setLocalScale({width, 0.01f, len});
    // The record's colour is see-through; sliding harder makes the mark more solid.
    r->color = Color{base.r, base.g, base.b, std::max(base.a, intensity)};
    g->setActive(true);
    ++laid_;
  }
}

}  // namespace engine
