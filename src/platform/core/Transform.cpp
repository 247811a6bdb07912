/*
 * Works out world poses from each transform's local position, rotation and scale and its chain of
 * parents. Reads go through a cached pose: workOutPose() builds it in one step from the parent's,
 * and the world version tells whether it still holds. World setters convert into the parent's
 * space, store local values and call touch(), which moves the versions of those nodes of the
 * subtree that were read since their last bump. KeptTurn sits on top and skips rotations that
 * would change nothing.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }

namespace {
// The pose arithmetic of Math.h four lanes at a time: each lane does the very operations of the
// scalar formula in the same order (a - b as a + (-b), which is what it is), so the results are
// the same to the bit. Moving things are worked out again every step, and the scalar code spent
// most of its time moving floats between registers.
#if defined(__SSE2__)
using F4 = __m128;
F4 load(Vec3 v) { return _mm_setr_ps(v.x, v.y, v.z, 0.f); }
F4 load(Quat q) { return _mm_setr_ps(q.x, q.y, q.z, q.w); }
// Writes x and y together and then z, so Vec3 must hold its three floats side by side; the fourth
// lane is dropped.
Vec3 vec3(F4 a) {
  Vec3 v;
  _mm_storel_pi(reinterpret_cast<__m64*>(&v.x), a);
  _mm_store_ss(&v.z, _mm_movehl_ps(a, a));
  return v;
}
Quat quat(F4 a) {
  Quat q;
  _mm_storeu_ps(&q.x, a);
  return q;
}
// Lane k of the result is lane ik of the input. _MM_SHUFFLE takes the highest lane first, hence
// the reversed arguments.
template <int i0, int i1, int i2, int i3>
F4 lanes(F4 a) {
  return _mm_shuffle_ps(a, a, _MM_SHUFFLE(i3, i2, i1, i0));
}
// Flips the sign bit of the lanes marked 1, so 0 becomes -0 just as with a scalar minus.
template <int n0, int n1, int n2, int n3>
F4 negate(F4 a) {
  const auto bit = [](int on) { return on ? static_cast<int>(0x80000000u) : 0; };
  return _mm_xor_ps(a, _mm_castsi128_ps(_mm_setr_epi32(bit(n0), bit(n1), bit(n2), bit(n3))));
}
F4 cross(F4 a, F4 b) {
  return _mm_sub_ps(_mm_mul_ps(lanes<1, 2, 0, 3>(a), lanes<2, 0, 1, 3>(b)),
                    _mm_mul_ps(lanes<2, 0, 1, 3>(a), lanes<1, 2, 0, 3>(b)));
}
// Quat * Vec3: v + t w + q x t, t = 2 (q x v).
F4 rotate(F4 q, F4 v) {
  const F4 t = _mm_mul_ps(cross(q, v), _mm_set1_ps(2.f));
  return _mm_add_ps(_mm_add_ps(v, _mm_mul_ps(t, lanes<3, 3, 3, 3>(q))), cross(q, t));
}
// Quat * Quat, the terms summed left to right as written there.
F4 multiply(F4 a, F4 b) {
  // Each line is one component of a times b, reordered and signed for the lanes x, y, z, w. For
  // a.x that is (b.w, -b.z, b.y, -b.x).
  const F4 s = _mm_mul_ps(lanes<3, 3, 3, 3>(a), b);
  const F4 x = _mm_mul_ps(lanes<0, 0, 0, 0>(a), negate<0, 1, 0, 1>(lanes<3, 2, 1, 0>(b)));
  const F4 y = _mm_mul_ps(lanes<1, 1, 1, 1>(a), negate<0, 0, 1, 1>(lanes<2, 3, 0, 1>(b)));
  const F4 z = _mm_mul_ps(lanes<2, 2, 2, 2>(a), negate<1, 0, 0, 1>(lanes<1, 0, 3, 2>(b)));
  return _mm_add_ps(_mm_add_ps(_mm_add_ps(s, x), y), z);
}
// Scale first, then turn, then move: local (1, 0, 0) at scale 2, unturned, at position (10, 0, 0)
// lands on (12, 0, 0).
Vec3 place(Vec3 position, Quat rotation, float scale, Vec3 local) {
  return vec3(_mm_add_ps(load(position),
                         rotate(load(rotation), _mm_mul_ps(load(local), _mm_set1_ps(scale)))));
}
Quat compose(Quat a, Quat b) {
  return quat(multiply(load(a), load(b)));
}
// Undoes place() in reverse order: move back, turn back, divide. Flipping x, y and z gives the
// inverse only of a unit quaternion, and the caller must keep scale away from zero.
Vec3 unplace(Vec3 position, Quat rotation, float scale, Vec3 world) {
  return vec3(_mm_div_ps(rotate(negate<1, 1, 1, 0>(load(rotation)),
                                _mm_sub_ps(load(world), load(position))),
                         _mm_set1_ps(scale)));
}
#else
Vec3 place(Vec3 position, Quat rotation, float scale, Vec3 local) {
  return position + rotation * (local * scale);
}
Quat compose(Quat a, Quat b) {
  return a * b;
}
Vec3 unplace(Vec3 position, Quat rotation, float scale, Vec3 world) {
  return rotation.inverse() * (world - position) / scale;
}
#endif
}  // namespace

// Asked for far more often than anything moves: kept, and worked out again only once this
// transform or one above it has changed.
const Transform::WorldPose& Transform::workOutPose() const {
  // Reading the version through worldVersion() also marks this node and its ancestors as seen.
  // Without the mark a later change above would not bump this node, and pose() would go on
  // returning the old result.
  const uint32_t v = worldVersion();
  if (worldKnown_ && worldPoseVersion_ == v) return world_;
  if (!parent_) {
    world_ = {localPosition_, localRotation_, localScale_, localUniform_};
  } else {
    const WorldPose& up = parent_->pose();
    // With a uniform parent one factor serves all axes, so scale.x stands for the whole scale.
    world_.position = up.uniform ? place(up.position, up.rotation, up.scale.x, localPosition_)
                                 : parent_->transformPointByChain(localPosition_);
    world_.rotation = compose(up.rotation, localRotation_);
    // Multiplied axis by axis without regard to the turn between the two, so under a non-uniform
    // parent this is only an approximation. That is why points leave the pose and take the chain
    // in that case.
    world_.scale = scale(up.scale, localScale_);
    world_.uniform = up.uniform && localUniform_;
  }
  worldPoseVersion_ = v;
  worldKnown_ = true;
  return world_;
}

// A scale that differs by axis under a turned child shears: only the whole chain is exact.
Vec3 Transform::transformPointByChain(Vec3 local) const {
  Vec3 p = local;
  // Goes from this node up to the root, and at each level takes the point from that node's space
  // into its parent's.
  for (const Transform* t = this; t; t = t->parent_)
    p = t->localPosition_ + t->localRotation_ * scale(t->localScale_, p);
  return p;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  const WorldPose& w = pose();
  if (!w.uniform) return transformPointByChain(local);
  return place(w.position, w.rotation, w.scale.x, local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  const WorldPose& w = pose();
  // The short way needs a uniform scale that can be divided by. Otherwise the parents undo their
  // part first, from the outermost inwards, and this node undoes its own last.
  if (w.uniform && std::fabs(w.scale.x) > 1e-9f)
    return unplace(w.position, w.rotation, w.scale.x, world);
  Vec3 local = parent_ ? parent_->inverseTransformPoint(world) : world;
  Vec3 d = localRotation_.inverse() * (local - localPosition_);
  // An axis scaled to nothing has no inverse; its coordinate becomes 0 instead of infinity or NaN.
  auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : 0.f; };
  return {div(d.x, localScale_.x), div(d.y, localScale_.y), div(d.z, localScale_.z)};
}

Mat4 Transform::localToWorld() const {
  Mat4 m = Mat4::trs(localPosition_, localRotation_, localScale_);
  // The parent's matrix stands on the left, so a point meets this node's own matrix first and the
  // root's last. Nothing is cached here: each call walks to the root.
  return parent_ ? parent_->localToWorld() * m : m;
}

void Transform::setPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  touch();
}

void Transform::setRotation(Quat r) {
  // Takes the parent's turn off the wanted one: 90 degrees about an axis under a parent turned 30
  // about the same axis leaves 60 local.
  localRotation_ = (parent_ ? compose(parent_->rotation().inverse(), r) : r).normalized();
  touch();
}

// The mark is cleared before going down, so further changes cost nothing until somebody reads
// again. An unseen child can be skipped with its whole subtree, since nothing below it has been
// read either.
void Transform::bumpWorld() {
  worldSeen_ = false;
  ++worldVersion_;
  for (Transform* c : children_)
    if (c->worldSeen_) c->bumpWorld();
}

void Transform::markWorldSeen() const {
  // May stop at the first node already seen, because all its ancestors are then seen too.
  for (const Transform* t = this; t && !t->worldSeen_; t = t->parent_) t->worldSeen_ = true;
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
  Vec3 d = target - position();
  // A target within a millionth of a unit gives no direction to face, so the rotation stays as it
  // is.
  if (d.sqrLength() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, worldUp));
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->isChildOf(*this)) return;  // would make a cycle
  // World pose and activity must be read before the links change; afterwards they would be those
  // of the new place.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = gameObject().activeInHierarchy();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // Must follow the change of parent even if the pose is kept: it clears the seen marks of the
  // moved subtree, which could otherwise stand below an unseen parent and miss later bumps.
  touch();
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    // World scale 6 under a parent of scale 2 becomes local 3. Under a parent axis of about zero
    // the world value is kept as the local one, so the size is not lost.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
    // Needs no touch() of its own: setRotation() has just made one, and nothing has read this
    // node's pose since.
    storeScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
  }
  gameObject().engine().hierarchyChanged(gameObject(), wasActive);
}

// Takes one name per round: "a/b" looks for a, then for b below it. Among children of the same
// name the first wins, and there is no going back to try the next. An empty path gives null, not
// this transform.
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
  // Taken out before the clamp, so the index counts places among the other siblings: with three
  // children, index 9 becomes 2, the end. No touch(), as order does not affect the pose.
  std::erase(v, this);
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself here.
bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void KeptTurn::set(Transform& t, Quat turn) {
  const Transform* up = t.parent();
  const Quat parentTurn = up ? up->rotation() : Quat{};
  // The local rotation is compared as well, so a turn made by someone else in between is noticed
  // and put right. under_ is only compared, never followed, so it may outlive the parent.
  if (set_ && up == under_ && sameBits(parentTurn, parentTurn_) && sameBits(turn, turn_) &&
      sameBits(t.localRotation(), local_))
    return;
  t.setRotation(turn);
  set_ = true;
  under_ = up;
  parentTurn_ = parentTurn;
  turn_ = turn;
  // Read back rather than worked out, because setRotation() stores a normalized value in the
  // parent's space.
  local_ = t.localRotation();
}

}  // namespace engine
