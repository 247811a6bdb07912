#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }

namespace {
bool uniformScale(Vec3 s) {
  return s.x == s.y && s.y == s.z;
}
}  // namespace

// Asked for far more often than anything moves: kept, and worked out again only once this
// transform or one above it has changed.
const Transform::WorldPose& Transform::pose() const {
  const uint32_t v = worldVersion();
  if (worldKnown_ && worldPoseVersion_ == v) return world_;
  if (!parent_) {
    world_ = {localPosition_, localRotation_, localScale_, uniformScale(localScale_)};
  } else {
    const WorldPose& up = parent_->pose();
    world_.position = up.uniform ? up.position + up.rotation * (localPosition_ * up.scale.x)
                                 : parent_->transformPointByChain(localPosition_);
    world_.rotation = up.rotation * localRotation_;
    world_.scale = scale(up.scale, localScale_);
    world_.uniform = up.uniform && uniformScale(localScale_);
  }
  worldPoseVersion_ = v;
  worldKnown_ = true;
  return world_;
}

Vec3 Transform::position() const {
  return parent_ ? pose().position : localPosition_;
}

Quat Transform::rotation() const {
  return parent_ ? pose().rotation : localRotation_;
}

Vec3 Transform::lossyScale() const {
  return parent_ ? pose().scale : localScale_;
}

// A scale that differs by axis under a turned child shears: only the whole chain is exact.
Vec3 Transform::transformPointByChain(Vec3 local) const {
  Vec3 p = local;
  for (const Transform* t = this; t; t = t->parent_)
    p = t->localPosition_ + t->localRotation_ * scale(t->localScale_, p);
  return p;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  const WorldPose& w = pose();
  if (!w.uniform) return transformPointByChain(local);
  return w.position + w.rotation * (local * w.scale.x);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  const WorldPose& w = pose();
  if (w.uniform && std::fabs(w.scale.x) > 1e-9f)
    return w.rotation.inverse() * (world - w.position) / w.scale.x;
  Vec3 local = parent_ ? parent_->inverseTransformPoint(world) : world;
  Vec3 d = localRotation_.inverse() * (local - localPosition_);
  auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : 0.f; };
  return {div(d.x, localScale_.x), div(d.y, localScale_.y), div(d.z, localScale_.z)};
}

Mat4 Transform::localToWorld() const {
  Mat4 m = Mat4::trs(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorld() * m : m;
}

void Transform::setPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  touch();
}

void Transform::setRotation(Quat r) {
  localRotation_ = (parent_ ? parent_->rotation().inverse() * r : r).normalized();
  touch();
}

void Transform::bumpWorld() {
  worldSeen_ = false;
  ++worldVersion_;
  for (Transform* c : children_)
    if (c->worldSeen_) c->bumpWorld();
}

void Transform::markWorldSeen() const {
  for (const Transform* t = this; t && !t->worldSeen_; t = t->parent_) t->worldSeen_ = true;
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
  Vec3 d = target - position();
  if (d.sqrLength() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, worldUp));
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->isChildOf(*this)) return;  // would make a cycle
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = gameObject().activeInHierarchy();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  touch();
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  gameObject().engine().hierarchyChanged(gameObject(), wasActive);
}

Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

int Transform::siblingIndex() const {
  if (!parent_) return gameObject().engine().rootIndex(gameObject());
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  std::erase(v, this);
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

}  // namespace engine
