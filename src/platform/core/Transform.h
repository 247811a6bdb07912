#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/RecycledHeap.h"

namespace engine {

// Position, rotation and scale relative to the parent, and the place in the hierarchy.
class Transform final : public Component {
 public:
  Transform() = default;
  Transform(const Transform& o)
      : Component(o), localPosition_(o.localPosition_), localRotation_(o.localRotation_),
        localScale_(o.localScale_), localUniform_(o.localUniform_) {}

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touch();
  }
  void setLocalRotation(Quat r) {
    localRotation_ = r.normalized();
    touch();
  }
  void setLocalScale(Vec3 s) {
    storeScale(s);
    touch();
  }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 e) {
    localRotation_ = Quat::euler(e);
    touch();
  }

  // In line: most looks find the pose as last worked out, and a call's set-up cost more than
  // the look.
  Vec3 position() const { return parent_ ? pose().position : localPosition_; }
  Quat rotation() const { return parent_ ? pose().rotation : localRotation_; }
  Vec3 lossyScale() const { return parent_ ? pose().scale : localScale_; }
  void setPosition(Vec3 p);
  void setRotation(Quat r);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());
  void lookAt(const Transform& target, Vec3 worldUp = Vec3::up()) {
    lookAt(target.position(), worldUp);
  }
  void translate(Vec3 d) { setPosition(position() + d); }
  void rotate(Vec3 eulerDeg) {
    localRotation_ = (localRotation_ * Quat::euler(eulerDeg)).normalized();
    touch();
  }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
  Mat4 localToWorld() const;

  // The world position, rotation and scale at once, as last worked out: good while the world
  // version is the one it was read at, and worked out from the parent's, so a deep object costs
  // one step, not a walk to the root. `uniform`: every scale from here to the root is the same on
  // all axes, so the pose is exactly position, rotation and scale; otherwise points go through
  // the whole chain (transformPoint).
  struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    bool uniform = true;
  };
  const WorldPose& pose() const {
    if (worldSeen_ && worldKnown_ && worldPoseVersion_ == worldVersion_) return world_;
    return workOutPose();
  }

  Transform* parent() const { return parent_; }
  // Keeps the world pose by default, as re-parenting in a scene does.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const {
    return index >= 0 && index < childCount() ? children_[index] : nullptr;
  }
  const std::pmr::vector<Transform*>& children() const { return children_; }
  // Child by path of names relative to this transform ("a/b/c"); inactive children included.
  Transform* find(std::string_view path) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  Transform* root();
  bool isChildOf(const Transform& other) const;

  // Change counters for caches of derived state (colliders, drawing): version() moves on every
  // change of the local pose and on re-parenting; worldVersion() also when an ancestor's does.
  // Both only ever grow; compare for equality with a value read earlier.
  uint32_t version() const { return version_; }
  uint32_t worldVersion() const {
    if (!worldSeen_) markWorldSeen();
    return worldVersion_;
  }

 private:
  friend class GameObject;
  friend class Engine;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  bool localUniform_ = true;  // the local scale is the same on all axes: kept with it
  void storeScale(Vec3 s) {
    localScale_ = s;
    localUniform_ = s.x == s.y && s.y == s.z;
  }
  Transform* parent_ = nullptr;
  std::pmr::vector<Transform*> children_{recycled::containers()};

  // A subtree's world versions move lazily: a change bumps only nodes whose world version was
  // read since their last bump, and a read marks the node and its ancestors read. So an unread
  // node has unread descendants, and setters stay O(1) amortised.
  void touch() {
    ++version_;
    if (worldSeen_) bumpWorld();
  }
  void bumpWorld();
  void markWorldSeen() const;
  uint32_t version_ = 0;
  mutable uint32_t worldVersion_ = 0;
  mutable bool worldSeen_ = false;
  Vec3 transformPointByChain(Vec3 local) const;
  const WorldPose& workOutPose() const;
  mutable bool worldKnown_ = false;
  mutable uint32_t worldPoseVersion_ = 0;
  mutable WorldPose world_{};
};

// Sets a world rotation again only when that would change something: the same turn, under the
// same parent at the same turn, onto the local rotation it left, is there already, and setting it
// would only have the pose worked out anew (a bar that faces one way, a car on a straight).
class KeptTurn {
 public:
  void set(Transform& t, Quat turn);

 private:
  bool set_ = false;
  const Transform* under_ = nullptr;
  Quat parentTurn_{}, turn_{}, local_{};
};

}  // namespace engine
