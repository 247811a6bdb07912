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
// What can reach what: in a step an agent first glides on its velocity, which changes by at most
// its acceleration times dt (and never past its fastest speed: now, desired, new or at most), so
// it ends within that change times dt of where its velocity now would take it. Then come four
// collision passes, each from where the one before left everyone: two agents closer than their
// two radii push each other apart by 0.35 of their overlap at most (half of Detour's 0.7). Two on
// the very same spot part sideways to their own desired velocity instead, by a hundredth of it:
// nothing, for two standing ones. So pass by pass each agent has a most it can be off its glide,
// and two whose mosts cannot close the gap to their two radii do not touch in that pass; a
// standing one that touches nothing in any pass is untouched.
namespace {

constexpr int kCollisionPasses = 4;
constexpr float kPushPerPass = 0.35f;
constexpr float kCoincidentPush = 0.01f;
// Room for rounding: Detour's distances and ours come from the same floats by other sums.
constexpr float kSlack = 1e-3f;
constexpr float kCoincident = 1e-4f + kSlack;  // Detour's "on the same spot"

bool isZero(const float* v) {
  return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

Vec3 vec(const float* f) {
  return {f[0], f[1], f[2]};
}

// Whether a and b, their glides `d` apart, may touch when they can be off by `da` and `db`.
// Two standing on the same spot, neither moved yet, push each other by nothing.
bool mayTouch(const nav_detail::Body& a, const nav_detail::Body& b, float d, float da, float db) {
  if (d - da - db > a.radius + b.radius + kSlack) return false;
  return da > 0 || db > 0 || a.pos.x != b.pos.x || a.pos.z != b.pos.z;
}

}  // namespace

void NavWorld::Impl::setAsideUntouched(float dt) {
  using nav_detail::Body;
  bodies.clear();
  float widest = 0, glideMost = 0;  // glideMost: the most anyone is off its glide
  bool jumping = false;             // along an off-mesh link: no reach to bound
  int still = 0;
  Vec3 lo{FLT_MAX, 0, FLT_MAX}, hi{-FLT_MAX, 0, -FLT_MAX};
  dtCrowdAgent* const crowdAgents = crowd->getEditableAgent(0);  // one array, indexed by r.crowd
  for (AgentRecord& r : agents) {
    if (r.crowd < 0) continue;
    dtCrowdAgent& ag = crowdAgents[r.crowd];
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
    b.glide = {b.pos.x + ag.vel[0] * dt, 0, b.pos.z + ag.vel[2] * dt};
    if (!b.still) {
      const float turn = std::min(std::max(ag.params.maxAcceleration, 0.f) * dt,
                                  std::sqrt(dtVlenSqr(ag.vel)) + b.speed);
      b.drift = b.drifted = turn * dt + kSlack;
    }
    widest = std::max(widest, b.radius);
    glideMost = std::max(glideMost, b.drift);
    still += b.still;
    lo = {std::min(lo.x, b.glide.x), 0, std::min(lo.z, b.glide.z)};
    hi = {std::max(hi.x, b.glide.x), 0, std::max(hi.z, b.glide.z)};
    bodies.push_back(b);
  }
  if (still == 0) return;  // nobody to set aside, nobody settles
  if (jumping) {
    for (Body& b : bodies) b.pushed = true;
    return;
  }
  // Swept along the longer side of the crowd's spread.
  const bool alongX = hi.x - lo.x >= hi.z - lo.z;
  // From the last step's order, which the crowd seldom changes much: sorted again by insertion.
  const int n = static_cast<int>(bodies.size());
  if (static_cast<int>(sweep.size()) != n) {
    sweep.resize(n);
    for (int i = 0; i < n; ++i) sweep[i].body = i;
  }
  for (int i = 0; i < n; ++i) {
    const Body& b = bodies[sweep[i].body];
    nav_detail::SweepKey k{alongX ? b.glide.x : b.glide.z, sweep[i].body};
    int j = i;
    for (; j > 0 && k.key < sweep[j - 1].key; --j) sweep[j] = sweep[j - 1];
    sweep[j] = k;
  }
  for (int i = 0; i < n; ++i) bodies[sweep[i].body].slot = i;
  auto distance = [](const Body& a, const Body& b) {
    const float dx = a.glide.x - b.glide.x, dz = a.glide.z - b.glide.z;
    return std::sqrt(dx * dx + dz * dz);
  };
  // Who may touch after the glide.
  touches.clear();
  for (int i = 0; i < n; ++i) {
    const Body& a = bodies[sweep[i].body];
    const float span = a.radius + a.drift + widest + glideMost + kSlack;
    for (int j = i + 1; j < n && sweep[j].key - sweep[i].key <= span; ++j) {
      const Body& b = bodies[sweep[j].body];
      const float d = distance(a, b);
      if (mayTouch(a, b, d, a.drift, b.drift)) touches.push_back({sweep[i].body, sweep[j].body, d});
    }
  }
  float driftMost = glideMost;
  for (int pass = 0; pass < kCollisionPasses && !touches.empty(); ++pass) {
    if (pass > 0) {
      // Those pushed in the last pass may touch others now; pairs that touched still do.
      for (int k = 0; k < n; ++k) {
        Body& a = bodies[sweep[k].body];
        if (!(a.drift > a.drifted)) continue;
        const float span = a.radius + a.drift + widest + driftMost + kSlack;
        auto look = [&](int j) {
          Body& b = bodies[sweep[j].body];
          // One pushed too was looked round from its own side first.
          if (b.drift > b.drifted && j < k) return;
          const float d = distance(a, b);
          if (mayTouch(a, b, d, a.drift, b.drift) && !mayTouch(a, b, d, a.drifted, b.drifted))
            touches.push_back({sweep[k].body, sweep[j].body, d});
        };
        for (int j = k - 1; j >= 0 && sweep[k].key - sweep[j].key <= span; --j) look(j);
        for (int j = k + 1; j < n && sweep[j].key - sweep[k].key <= span; ++j) look(j);
      }
    }
    for (const nav_detail::Touch& t : touches) {
      Body& a = bodies[t.a];
      Body& b = bodies[t.b];
      const float gap = t.distance - a.drift - b.drift;  // the least they can be apart
      const float push = kPushPerPass * (a.radius + b.radius - std::max(gap, 0.f)) + kSlack;
      const bool coincident = gap < kCoincident;
      a.push = std::max({a.push, push, coincident ? kCoincidentPush * a.speed + kSlack : 0.f});
      b.push = std::max({b.push, push, coincident ? kCoincidentPush * b.speed + kSlack : 0.f});
      a.pushed = b.pushed = true;
    }
    for (Body& b : bodies) {
      b.drifted = b.drift;
      b.drift += b.push;
      b.push = 0;
      driftMost = std::max(driftMost, b.drift);
    }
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
