/*
 * Draws a disc-shaped map around the tracked transform, with blips for tagged objects, a north
 * mark and an arrow for the body. draw stops early unless showing holds, then has collect refill
 * scratch_ by walking the scene tree from its roots: visit matches tags and add turns a match into
 * a blip. World points reach the canvas through toCanvas, which turns them by mapHeading; the
 * north mark and the arrow use the same heading, so all of them agree when the map turns.
 */
#include "kits/Radar.h"

#include <cmath>
#include <numbers>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"

namespace engine {
namespace {

constexpr int kSegments = 32;

// The unit circle, worked out once; drawing it allocates nothing.
const std::array<Vec2, kSegments>& unitCircle() {
  static const std::array<Vec2, kSegments> pts = [] {
    std::array<Vec2, kSegments> a{};
    for (int i = 0; i < kSegments; ++i) {
      const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSegments;
      a[i] = {std::cos(t), std::sin(t)};
    }
    return a;
  }();
  return pts;
}

// Degrees clockwise from +z seen from above, so +x is 90. A forward that is almost vertical has no
// usable x and z, so the Euler yaw stands in.
float headingOf(const Transform& t) {
  const Vec3 f = t.forward();
  if (std::fabs(f.x) < 1e-6f && std::fabs(f.z) < 1e-6f) return t.eulerAngles().y;  // straight down
  return std::atan2(f.x, f.z) * kRad2Deg;
}

// A point `len` from `c` along screen angle `deg` (0 up, clockwise), y down.
Vec2 along(Vec2 c, float deg, float len) {
  const float a = deg * kDeg2Rad;
  return {c.x + std::sin(a) * len, c.y - std::cos(a) * len};
}

}  // namespace

float Radar::mapHeading() const {
  if (!headingUp) return 0;
  if (GameObject* cam = camera.get()) return headingOf(cam->transform());
  if (Transform* t = tracked.get()) return headingOf(*t);
  return 0;
}

Vec2 Radar::toCanvas(Vec3 world) const {
  const Transform* t = tracked.get();
  const Vec3 origin = t ? t->position() : Vec3{};
  const float dx = world.x - origin.x, dz = world.z - origin.z;
  const float a = mapHeading() * kDeg2Rad;
  // Example with range 80 and radius 90: at heading 90, a point 40 along +x gives mx 0 and my 40,
  // and lands 45 units above the centre.
  const float s = std::sin(a), c = std::cos(a);
  // Along the map's right and up: the world offset seen from the heading.
  const float mx = dx * c - dz * s;
  const float my = dx * s + dz * c;
  const float scale = range > 0 ? radius() / range : 0;
  const Vec2 ctr = centre();
  return {ctr.x + mx * scale, ctr.y - my * scale};
}

bool Radar::showing() const {
  // Written as a negation so that a NaN range is refused along with zero and negative ones.
  if (!tracked.get() || !(range > 0)) return false;
  if (const GameObject* cv = canvas.get(); cv && !cv->activeInHierarchy()) return false;
  return true;
}

void Radar::collect(std::vector<Blip>& out) const {
  out.clear();
  if (!showing() || kinds.empty()) return;
  const GameObject* self = &tracked->gameObject();
  for (const Transform* root : engine().roots()) visit(*root, self, out);
}

void Radar::visit(const Transform& t, const GameObject* self, std::vector<Blip>& out) const {
  const GameObject& g = t.gameObject();
  if (!g.activeSelf() || g.destroyPending()) return;  // and nothing below it shows either
  // The tracked object gets no blip, as the arrow stands for it, but its children are still
  // visited.
  if (&g != self) {
    // The first kind with a matching tag wins, so an object yields at most one blip and the order
    // of kinds matters.
    for (size_t k = 0; k < kinds.size(); ++k) {
      if (g.tag == kinds[k].tag) {
        add(g, static_cast<int>(k), out);
        break;
      }
    }
  }
  for (const Transform* c : t.children()) visit(*c, self, out);
}

void Radar::add(const GameObject& g, int kind, std::vector<Blip>& out) const {
  const Kind& k = kinds[kind];
  const Vec2 ctr = centre();
  const float r = radius();
  Blip b;
  b.color = k.color;
  b.size = k.size;
  b.kind = kind;
  b.position = toCanvas(g.transform().position());
  const float dx = b.position.x - ctr.x, dy = b.position.y - ctr.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d > r) {
    if (!k.clampToRim) return;
    // Pulls the centre in by half the blip's size so the blip does not stick out along its
    // direction. With radius 90 and size 4 it sits 88 from the centre. d is above r here, so the
    // division is sound.
    const float keep = (r - 0.5f * k.size) / d;
    b.position = {ctr.x + dx * keep, ctr.y + dy * keep};
    b.onRim = true;
  } else if (k.footprint) {
    if (const BoxCollider* box = g.getComponent<BoxCollider>()) {
      const Vec3 c = box->center(), h = box->size() * 0.5f;
      // The signs go round the box, so the corners form an outline that can be filled as a fan.
      static constexpr float kSx[4] = {-1, 1, 1, -1}, kSz[4] = {-1, -1, 1, 1};
      bool inside = true;
      for (int i = 0; i < 4 && inside; ++i) {
        const Vec3 w = g.transform().transformPoint({c.x + kSx[i] * h.x, c.y, c.z + kSz[i] * h.z});
        b.footprint[i] = toCanvas(w);
        const float ex = b.footprint[i].x - ctr.x, ey = b.footprint[i].y - ctr.y;
        // A disc is convex, so four corners inside mean the whole footprint is inside. The first
        // corner outside ends the loop, and corners stays 0, which leaves the partly filled
        // footprint unused.
        inside = ex * ex + ey * ey <= r * r;
      }
      // One that crosses the rim stays a dot rather than spilling out of the disc.
      if (inside) b.corners = 4;
    }
  }
  out.push_back(b);
}

void Radar::draw(InterfacePainter& painter) const {
  if (!showing()) return;
  collect(scratch_);
  const Vec2 c = centre();
  const float r = radius();
  const auto& circle = unitCircle();
  std::array<Vec2, kSegments> disc;
  for (int i = 0; i < kSegments; ++i) disc[i] = {c.x + circle[i].x * r, c.y + circle[i].y * r};
  painter.polygonFan(disc, color);
  // The rim, as thin quads between two circles.
  const float inner = r - 2;
  for (int i = 0; i < kSegments; ++i) {
    // The modulo joins the last segment to the first point and closes the ring.
    const Vec2 a = circle[i], b = circle[(i + 1) % kSegments];
    const std::array<Vec2, 4> seg = {
        Vec2{c.x + a.x * r, c.y + a.y * r}, Vec2{c.x + b.x * r, c.y + b.y * r},
        Vec2{c.x + b.x * inner, c.y + b.y * inner}, Vec2{c.x + a.x * inner, c.y + a.y * inner}};
    painter.polygonFan(seg, rimColor);
  }
  const float heading = mapHeading();
  // North, so a turning map still says which way is which.
  const Vec2 n = along(c, -heading, r - 10);
  painter.text("N", {n.x - 8, n.y - 8, 16, 16}, 12, TextAlign::Center, rimColor);
  for (const Blip& b : scratch_)  // footprints under the dots
    if (b.corners == 4) painter.polygonFan(b.footprint, b.color);
  for (const Blip& b : scratch_) {
    if (b.corners == 4) continue;
    const float h = 0.5f * b.size;
    painter.quad(b.position.x - h, b.position.y - h, b.position.x + h, b.position.y + h, b.color);
  }
  // The player: an arrow for where the body faces, relative to the map.
  const float facing = headingOf(*tracked) - heading;
  // The tip lies 8 units ahead of the centre and the two tail corners 7 units away, 140 degrees to
  // either side.
  const std::array<Vec2, 3> arrow = {along(c, facing, 8), along(c, facing + 140, 7),
                                     along(c, facing - 140, 7)};
  painter.polygonFan(arrow, playerColor);
}

}  // namespace engine
