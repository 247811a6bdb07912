// Standing agents that nothing can reach sit the crowd's step out.
#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/nav/NavWorldImpl.h"

namespace engine {

using nav_detail::AgentRecord;

// Detour steps every agent of the crowd, also one standing with nothing to do: it gathers the
// agent's neighbours, pushes it out of others four times over and moves it along the mesh to
// where it already stands. Soldiers at their firing spots are most of the crowd. One that nothing
// can reach in this step, and that the last step left exactly where it stood, sits the step out
// (its state set aside for the update): the others still see it, steer round it and push off it,
// and it would have stayed put, so every agent comes out where it would have.
//
// What can reach what: in a step an agent glides at most its fastest speed (now, desired, new or
// at most) times dt, and each collision pass pushes it at most 0.35 of an overlap (half of
// Detour's 0.7), which is at most its radius plus the largest; it is pushed only when another
// comes within their two radii. So any pair that could meet within their glides is pushed, then
// anything a pushed one can reach, until nothing changes; a standing one left over is untouched.
namespace {

constexpr int kCollisionPasses = 4;
constexpr float kPushPerPass = 0.35f;
constexpr float kCoincidentPush = 0.01f;  // two on the same spot part at this times the speed

bool isZero(const float* v) {
  return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

Vec3 vec(const float* f) {
  return {f[0], f[1], f[2]};
}

}  // namespace

void NavWorld::Impl::setAsideUntouched(float dt) {
  using nav_detail::Body;
  bodies.clear();
  float widest = 0, glideMost = 0;
  bool jumping = false;  // along an off-mesh link: no reach to bound
  int still = 0;
  Vec3 lo{FLT_MAX, 0, FLT_MAX}, hi{-FLT_MAX, 0, -FLT_MAX};
  for (AgentRecord& r : agents) {
    if (r.crowd < 0) continue;
    dtCrowdAgent& ag = *crowd->getEditableAgent(r.crowd);
    jumping |= ag.state == DT_CROWDAGENT_STATE_OFFMESH;
    Body b{&r, &ag, vec(ag.npos), ag.corridor.getFirstPoly(), ag.params.radius};
    b.still = ag.state == DT_CROWDAGENT_STATE_WALKING &&
              ag.targetState == DT_CROWDAGENT_TARGET_NONE &&
              !(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) && isZero(ag.vel) &&
              isZero(ag.nvel) && isZero(ag.dvel);
    // The avoidance may pick a velocity a little over the desired speed.
    if (!b.still) {
      const float now = std::max({dtVlenSqr(ag.vel), dtVlenSqr(ag.nvel), dtVlenSqr(ag.dvel)});
      b.speed = std::max({std::sqrt(now), ag.params.maxSpeed, ag.desiredSpeed}) + 1e-3f;
    }
    b.glide = b.speed * dt;
    widest = std::max(widest, b.radius);
    glideMost = std::max(glideMost, b.glide);
    still += b.still;
    lo = {std::min(lo.x, b.pos.x), 0, std::min(lo.z, b.pos.z)};
    hi = {std::max(hi.x, b.pos.x), 0, std::max(hi.z, b.pos.z)};
    bodies.push_back(b);
  }
  if (still == 0) return;  // nobody to set aside, nobody settles
  // Swept along the longer side of the crowd's spread.
  const bool alongX = hi.x - lo.x >= hi.z - lo.z;
  sweep.clear();
  for (Body& b : bodies) {
    b.push =
        kCollisionPasses * std::max(kPushPerPass * (b.radius + widest), kCoincidentPush * b.speed);
    b.pushed = jumping;
    sweep.push_back({alongX ? b.pos.x : b.pos.z, static_cast<int>(sweep.size())});
  }
  if (jumping) return;
  std::sort(
      sweep.begin(), sweep.end(),
      [](const nav_detail::SweepKey& a, const nav_detail::SweepKey& b) { return a.key < b.key; });
  const int n = static_cast<int>(sweep.size());
  for (int i = 0; i < n; ++i) bodies[sweep[i].body].slot = i;
  std::vector<int>& pushed = pushedScratch;  // slots in the sweep
  pushed.clear();
  auto push = [&](int slot) {
    Body& b = bodies[sweep[slot].body];
    if (b.pushed) return;
    b.pushed = true;
    pushed.push_back(slot);
    still -= b.still;
  };
  auto meet = [](const Body& a, const Body& b, float reach) {
    const float dx = a.pos.x - b.pos.x, dz = a.pos.z - b.pos.z;
    return dx * dx + dz * dz <= reach * reach;
  };
  // Pairs that can meet by gliding alone.
  for (int i = 0; i < n; ++i) {
    const Body& a = bodies[sweep[i].body];
    const float reach = a.radius + a.glide;
    const float span = reach + widest + glideMost;
    for (int j = i + 1; j < n && sweep[j].key - sweep[i].key <= span; ++j) {
      const Body& b = bodies[sweep[j].body];
      if (meet(a, b, reach + b.radius + b.glide)) {
        push(i);
        push(j);
      }
    }
  }
  // Then whatever a pushed one can reach, while some standing one is left.
  for (size_t k = 0; k < pushed.size() && still > 0; ++k) {
    const int i = pushed[k];
    const Body& a = bodies[sweep[i].body];
    const float reach = a.radius + a.glide + a.push;
    const float span = reach + widest + glideMost;
    auto tryPush = [&](int j) {
      const Body& b = bodies[sweep[j].body];
      if (!b.pushed && meet(a, b, reach + b.radius + b.glide)) push(j);
    };
    for (int j = i - 1; j >= 0 && sweep[i].key - sweep[j].key <= span; --j) tryPush(j);
    for (int j = i + 1; j < n && sweep[j].key - sweep[i].key <= span; ++j) tryPush(j);
  }
  for (Body& b : bodies)
    if (b.still && !b.pushed && b.record->settled && b.record->settledMesh == version) {
      b.agent->state = DT_CROWDAGENT_STATE_INVALID;  // Detour skips all but its neighbours' view
      b.setAside = true;
    }
}

void NavWorld::Impl::bringBackSetAside() {
  for (nav_detail::Body& b : bodies) {
    dtCrowdAgent& ag = *b.agent;
    if (b.setAside) {
      ag.state = DT_CROWDAGENT_STATE_WALKING;
      continue;
    }
    // Stepped untouched and moved nowhere: the same step again moves it nowhere.
    AgentRecord& r = *b.record;
    r.settled = b.still && !b.pushed && ag.state == DT_CROWDAGENT_STATE_WALKING &&
                ag.targetState == DT_CROWDAGENT_TARGET_NONE && vec(ag.npos) == b.pos &&
                ag.corridor.getFirstPoly() == b.poly;
    r.settledMesh = version;
  }
}

}  // namespace engine
