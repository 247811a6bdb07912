/*
 * Drives a soldier as a state machine advanced once per physics step. fixedUpdate() reads the
 * senses, passes what they say to the handler of the current state, then tells the gun whether it
 * may fire and feeds the animator. Handlers change state through enter(), which restarts the
 * state's clock and clears the flags that state relies on. New paths and spot searches draw on a
 * budget shared by all soldiers, so a handler may have to ask again for several steps before the
 * soldier moves.
 */
#include "kits/TacticalSoldier.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

namespace engine {

// With 4, ten soldiers asking at once are served over three steps: 4, 4 and 2.
int TacticalSoldier::repathsPerStep = 4;

namespace {

// Shared by every soldier of the running engine; reset on each new physics step.
struct RepathBudget {
  const Engine* engine = nullptr;
  long long step = -1;
  int used = 0;
};
RepathBudget g_budget;

constexpr int kRingSamples = 8;
// Two rings of samples plus the place the soldier stands on: 2 * 8 + 1 = 17, the most pickSpot()
// can add to its fixed array.
constexpr int kMaxCandidates = 2 * kRingSamples + 1;
// Candidates whose line and room are tested, nearest first; the rest are too far to matter.
constexpr int kMaxTested = 10;

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}
// Degrees from +z towards +x: (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
float headingOf(Vec3 d) {
  return std::atan2(d.x, d.z) * kRad2Deg;
}

}  // namespace

const char* TacticalSoldier::stateName(State s) {
  switch (s) {
    case State::Patrol:
      return "Patrol";
    case State::Alert:
      return "Alert";
    case State::MoveToFire:
      return "MoveToFire";
    case State::Fire:
      return "Fire";
    case State::Reposition:
      return "Reposition";
    case State::Search:
      return "Search";
    case State::Dead:
      return "Dead";
  }
  return "?";
}

void TacticalSoldier::awake() {
  GameObject& g = gameObject();
  if (!gun) gun = g.getComponent<SoldierGun>();
  if (!health) health = g.getComponent<SoldierHealth>();
  if (!senses) senses = g.getComponent<SoldierSenses>();
  if (!agent) agent = g.getComponent<NavMeshAgent>();
  if (!animator) animator = g.getComponent<Animator>();
  // The baseline for animate(), which takes a drop below it as a hit.
  if (SoldierHealth* h = health.get()) healthSeen_ = h->health;
  // Spread the soldiers' checks over the steps rather than all on one.
  recheck_ = recheckInterval * engine().random().value();
}

bool TacticalSoldier::takeRepath() {
  const Engine& e = engine();
  const long long step = e.time().fixedStepCount;
  // The engine is compared as well as the step, so a new engine whose step number happens to match
  // does not inherit a spent budget.
  if (g_budget.engine != &e || g_budget.step != step) g_budget = {&e, step, 0};
  if (g_budget.used >= repathsPerStep) return false;
  ++g_budget.used;
  return true;
}

void TacticalSoldier::go(Vec3 p, float speed) {
  if (NavMeshAgent* a = agent.get()) {
    a->speed = speed;
    a->isStopped = false;
    a->setDestination(p);
  }
}

void TacticalSoldier::stop(NavMeshAgent* a) {
  if (a && a->hasPath()) a->resetPath();
}

bool TacticalSoldier::arrived(Vec3 p, const NavMeshAgent* a) const {
  float near = arriveDistance;
  // Never tighter than the agent's own stopping distance, so an agent that halts short of the
  // point still counts as there: stopping at 0.5 with an arriveDistance of 0.3 gives 0.6.
  if (a) near = std::max(near, a->stoppingDistance + 0.1f);
  return flat(p - transform().position()).sqrLength() <= near * near;
}

void TacticalSoldier::face(Vec3 p, float dt) {
  const Vec3 d = flat(p - transform().position());
  // A point almost underfoot gives no usable heading, so the present one is kept.
  if (d.sqrLength() < 1e-6f) return;
  const float now = transform().eulerAngles().y;
  const float off = deltaAngle(now, headingOf(d));
  const float step = std::clamp(off, -turnSpeed * dt, turnSpeed * dt);
  if (step != 0) transform().setEulerAngles({0, now + step, 0});
}

// The state on return may differ from the one asked for: Search with no known position goes on to
// Patrol.
void TacticalSoldier::enter(State s) {
  state_ = s;
  timeInState_ = 0;
  switch (s) {
    case State::Patrol: {
      // Back to the nearest point of the round.
      const Vec3 at = transform().position();
      float best = 1e30f;
      for (size_t i = 0; i < waypoints.size(); ++i) {
        const float d = flat(waypoints[i] - at).sqrLength();
        if (d < best) {
          best = d;
          waypoint_ = static_cast<int>(i);
        }
      }
      patrolPathed_ = false;
      pause_ = 0;
      stop();
      break;
    }
    case State::Alert:
      stop();
      break;
    case State::MoveToFire:
    case State::Reposition:
      // The spot is picked later by moveToSpot(), since picking needs a share of the budget that
      // may be spent by now.
      haveSpot_ = false;
      break;
    case State::Fire:
      stop();
      lost_ = 0;
      // Reposition measures from here: pickSpot(true) refuses spots nearer than
      // repositionDistance.
      lastSpot_ = transform().position();
      sawHere_ = senses && senses->seesTarget();
      // Varies the stay by a fifth either way, so soldiers who open fire together tend not to move
      // off together: 5 seconds becomes 4 to 6.
      fireFor_ = repositionAfter * engine().random().range(0.8f, 1.2f);
      break;
    case State::Search: {
      const SoldierSenses* se = senses.get();
      if (!se || !se->hasLastKnown()) {
        enter(State::Patrol);
        return;
      }
      searchGoal_ = se->lastKnownPosition();
      searchPathed_ = false;
      looking_ = false;
      break;
    }
    case State::Dead:
      stop();
      break;
  }
}

void TacticalSoldier::alert(Vec3 at) {
  stimulus_ = at;
  enter(State::Alert);
}

void TacticalSoldier::fixedUpdate() {
  const float dt = engine().time().deltaTime;
  // Each reference read once a step: a read is a look in the object table.
  SoldierGun* g = gun.get();
  const SoldierHealth* h = health.get();
  // Comes before the dispatch, so the step that notices the death already runs lieDead() and no
  // handler of a living state.
  if (state_ != State::Dead && h && h->isDead()) enter(State::Dead);
  NavMeshAgent* a = nullptr;  // a body needs neither its senses nor its legs
  if (state_ == State::Dead) {
    lieDead(dt);
  } else {
    SoldierSenses* se = senses.get();
    a = agent.get();
    timeInState_ += dt;
    const bool sees = se && se->seesTarget();
    Vec3 noise;
    // Taking the noise clears it whatever the living state. One heard while moving or firing
    // starts nothing by itself, though it may already have shifted the last known position.
    const bool heard = se && se->takeNoise(noise);
    const bool canFight = g && se;
    switch (state_) {
      case State::Patrol:
        patrol(dt, a);
        if (canFight && sees)
          alert(se->lastKnownPosition());
        else if (canFight && heard)
          alert(noise);
        break;
      case State::Alert:
        // sees implies that se is set, so the pointer needs no test of its own.
        if (sees) stimulus_ = se->lastKnownPosition();
        face(stimulus_, dt);
        if (timeInState_ >= alertSeconds) enter(State::MoveToFire);
        break;
      case State::MoveToFire:
      case State::Reposition:
        moveToSpot(dt, sees, se, a);
        break;
      case State::Fire:
        fire(dt, sees, se, a);
        break;
      case State::Search:
        search(dt, sees, heard, noise, se, a);
        break;
      case State::Dead:
        break;
    }
  }
  // Written after the handler, so it reflects a change of state made in this same step. It is
  // rewritten every step, so a value set elsewhere does not last.
  if (g) g->holdFire = state_ != State::Fire;
  animate(g, h, a);
}

void TacticalSoldier::lieDead(float dt) {
  timeInState_ += dt;
  // A negative time leaves the body lying for good.
  if (bodySeconds < 0) return;
  const float sink = std::max(sinkSeconds, 0.f);
  // The body goes down 0.8 in all during its last sinkSeconds: with bodySeconds 10 and sinkSeconds
  // 2, that is 0.4 a second from 8 to 10. A sink time of zero skips this and the division by it.
  if (timeInState_ > bodySeconds - sink && sink > 0)
    transform().setPosition(transform().position() - Vec3{0, 0.8f * dt / sink, 0});
  if (timeInState_ >= bodySeconds) engine().destroy(gameObject());
}

void TacticalSoldier::patrol(float dt, NavMeshAgent* a) {
  const int n = static_cast<int>(waypoints.size());
  if (n == 0) {
    stop(a);
    return;
  }
  // An index that does not fit the list would read outside it, so the round starts over.
  if (waypoint_ < 0 || waypoint_ >= n) waypoint_ = 0;
  if (pause_ > 0) {
    pause_ -= dt;
    if (pause_ <= 0) {
      waypoint_ = (waypoint_ + 1) % n;
      patrolPathed_ = false;
    }
    return;
  }
  if (!patrolPathed_) {
    // patrolPathed_ stays false when refused, so the next step asks again.
    if (!takeRepath()) return;
    go(waypoints[waypoint_], walkSpeed);
    patrolPathed_ = true;
  }
  if (arrived(waypoints[waypoint_], a)) {
    stop(a);
    pause_ = waypointPause;
    // The countdown above runs only for a positive pause_, so without a pause the next waypoint
    // has to be chosen here.
    if (pause_ <= 0) {
      waypoint_ = (waypoint_ + 1) % n;
      patrolPathed_ = false;
    }
  }
}

void TacticalSoldier::moveToSpot(float dt, bool sees, const SoldierSenses* se, NavMeshAgent* a) {
  if (!haveSpot_) {
    if (!takeRepath()) return;
    // The order matters: pickSpot() reads the senses without testing them.
    if (!se || !se->hasLastKnown() || !pickSpot(state_ == State::Reposition)) {
      enter(State::Search);
      return;
    }
    haveSpot_ = true;
    go(spot_, runSpeed);
  }
  if (arrived(spot_, a)) {
    // It came in facing the way it ran; the line is there, so turn to it and fire.
    enter(State::Fire);
    return;
  }
  // The clock keeps running when a spot is dropped and another picked, so the limit covers the
  // whole move and a target that keeps shifting cannot hold the soldier here for ever.
  if (timeInState_ >= moveTimeout) {
    enter(sees ? State::Fire : State::Search);
    return;
  }
  recheck_ -= dt;
  // The budget is asked second, so none is spent before the check is due. If refused, recheck_
  // stays at or below zero and the next step tries again.
  if (recheck_ <= 0 && takeRepath()) {
    recheck_ = recheckInterval;
    // The player moved: a spot that lost its line is no spot.
    if (!spotHasLine(spot_, se->lastKnownPosition())) haveSpot_ = false;
  }
}

void TacticalSoldier::fire(float dt, bool sees, const SoldierSenses* se, NavMeshAgent* a) {
  stop(a);
  // One glimpse starts the count again; only an unbroken loss moves the soldier on.
  lost_ = sees ? 0 : lost_ + dt;
  sawHere_ |= sees;
  // While the target is in sight the gun turns the body itself; turning here as well would add the
  // two speeds together.
  if (!sees && se) face(se->lastKnownPosition(), dt);
  if (lost_ >= lostSightSeconds) {
    // Not seen once from this spot either: go and look where it was instead.
    enter(sawHere_ ? State::Reposition : State::Search);
  } else if (timeInState_ >= fireFor_) {
    enter(State::Reposition);
  }
}

void TacticalSoldier::search(float dt, bool sees, bool heard, Vec3 noise, SoldierSenses* se,
                             NavMeshAgent* a) {
  if (sees) {
    alert(se->lastKnownPosition());
    return;
  }
  if (heard) {
    // A fresh noise starts the search over, even halfway through the look round, with the full
    // moveTimeout to get there.
    searchGoal_ = noise;
    searchPathed_ = false;
    looking_ = false;
    timeInState_ = 0;
  }
  if (looking_) {
    // One whole turn takes lookRoundSeconds: 4 seconds makes 90 degrees a second. The floor of 0.1
    // keeps the divisor above zero.
    transform().setEulerAngles(
        {0, transform().eulerAngles().y + 360.f / std::max(lookRoundSeconds, 0.1f) * dt, 0});
    lookLeft_ -= dt;
    if (lookLeft_ <= 0) {
      if (se) se->forget();
      enter(State::Patrol);
    }
    return;
  }
  if (!searchPathed_) {
    if (!takeRepath()) return;
    go(searchGoal_, runSpeed);
    searchPathed_ = true;
  }
  // The timeout covers a goal that cannot be reached, such as a noise from a closed room: the
  // soldier looks round from wherever it got to.
  if (arrived(searchGoal_, a) || timeInState_ >= moveTimeout) {
    stop(a);
    looking_ = true;
    lookLeft_ = lookRoundSeconds;
  }
}

bool TacticalSoldier::ownedOrTarget(const Collider* c) const {
  const Transform* t = &c->transform();
  const Transform* self = &transform();
  const Transform* target = gun ? gun->target.get() : nullptr;
  // Climbs the parents, so a collider on a child object counts as its owner's. A null target
  // matches nothing, because p is never null inside the loop.
  for (const Transform* p = t; p; p = p->parent())
    if (p == self || p == target) return true;
  return false;
}

// Uses the gun without a test, so call it only after spotHasLine(), which fails when there is no
// gun.
bool TacticalSoldier::spotHasRoom(Vec3 spot) {
  const SoldierGun* g = gun.get();
  const float r = std::max(spotClearance, 0.05f);
  // One list for every soldier: a new soldier's first look takes nothing from the heap.
  thread_local std::vector<Collider*> room;
  // The sphere's lowest point is 0.3 above the spot, which keeps level ground out of it: a radius
  // of 0.4 covers heights 0.3 to 1.1.
  Physics::overlapSphere(spot + Vec3{0, r + 0.3f, 0}, r, room, g->sightMask);
  for (const Collider* c : room)
    if (!ownedOrTarget(c)) return false;
  return true;
}

bool TacticalSoldier::spotHasLine(Vec3 spot, Vec3 goal) const {
  const SoldierGun* g = gun.get();
  if (!g) return false;
  const Vec3 aim = goal + g->targetOffset;
  const Vec3 toward = flat(aim - spot).normalized();
  // Places the eye as if the soldier already stood there facing the goal. Straight below the goal
  // there is no heading, so its present rotation serves.
  const Quat facing = toward.sqrLength() > 0 ? Quat::lookRotation(toward) : transform().rotation();
  const Vec3 eye = spot + facing * g->eyeOffset;
  // Range goes first, so a spot too far away costs no ray. The view cone is left out, as the
  // soldier can turn once it is there.
  return (aim - eye).length() <= g->range && g->clearLine(eye, aim);
}

// Spots on two rings round the last known position, the nearer one inside the farther, starting
// on the soldier's side; the nearest walk that has room and a clear line wins. Moving on, it
// leaves the spot it fired from behind.
bool TacticalSoldier::pickSpot(bool moveOn) {
  const Vec3 goal = senses->lastKnownPosition();
  const Vec3 me = transform().position();
  const Vec3 fromGoal = flat(me - goal);
  const float dist = fromGoal.length();
  // Keeps the upper bound from falling below the lower one, which std::clamp requires.
  const float hi = std::max(firingRange, closestRange);
  const float r1 = std::clamp(dist, closestRange, hi);
  // Halfway between the closest range and the outer ring. With closestRange 6 and firingRange 20,
  // a soldier 30 away gets rings at 20 and 13; one 4 away gets both at 6.
  const float r2 = closestRange + (r1 - closestRange) * 0.5f;
  // Points from the goal to the soldier, so sample 0 lies on its own side. Standing on the goal,
  // it takes the direction behind its back.
  const float bearing = dist > 1e-3f ? headingOf(fromGoal) : transform().eulerAngles().y + 180;

  struct Candidate {
    Vec3 at;
    float walk;
  };
  std::array<Candidate, kMaxCandidates> c;
  int n = 0;
  auto consider = [&](Vec3 at) {
    const float walk = flat(at - me).length();
    if (moveOn && flat(at - lastSpot_).length() < repositionDistance) return;
    c[n++] = {at, walk};
  };
  // Its own place has a walk of 0 and so sorts first: with room and a clear line there, the
  // soldier need not move at all.
  if (dist >= closestRange && dist <= hi) consider(me);
  for (float r : {r1, r2}) {
    for (int i = 0; i < kRingSamples; ++i) {
      const float a = (bearing + 360.f * i / kRingSamples) * kDeg2Rad;
      // Ring points take the soldier's own height, not that of the ground beneath them.
      consider({goal.x + std::sin(a) * r, me.y, goal.z + std::cos(a) * r});
    }
  }
  std::sort(c.begin(), c.begin() + n,
            [](const Candidate& a, const Candidate& b) { return a.walk < b.walk; });
  for (int i = 0; i < std::min(n, kMaxTested); ++i) {
    if (!spotHasLine(c[i].at, goal) || !spotHasRoom(c[i].at)) continue;
    spot_ = c[i].at;
    return true;
  }
  return false;
}

void TacticalSoldier::animate(const SoldierGun* g, const SoldierHealth* h, const NavMeshAgent* a) {
  Animator* an = animator.get();
  const bool dead = state_ == State::Dead;
  if (an) {
    const float speed = a && !dead ? flat(a->velocity()).length() : 0.f;
    const bool aim = state_ == State::Fire || state_ == State::Alert;
    // A set that leaves the value as it was changes nothing, and finding the parameter again
    // is a look at the animator it was last found on.
    an->setFloat(speedParam_, speed);
    an->setBool(aimParam_, aim);
    an->setBool(deadParam_, dead);
    // Compares counts, so several shots since the last look still set the trigger once.
    if (g && g->shotsFired != shotsSeen_ && !dead) an->setTrigger(fireParam_);
    if (h && h->health < healthSeen_ && !dead) an->setTrigger(hitParam_);
  }
  // Kept current even with no animator or once dead, so old shots and hits are not played later.
  if (g) shotsSeen_ = g->shotsFired;
  if (h) healthSeen_ = h->health;
}

std::shared_ptr<AnimatorController> TacticalSoldier::makeAnimatorController() {
  using M = AnimatorConditionMode;
  auto c = AnimatorController::create("Soldier");
  c->addFloat("Speed").addBool("Aim").addBool("Dead").addTrigger("Fire").addTrigger("Hit");
  // "Death" is also the default deathState that SoldierHealth plays directly.
  c->addState("Idle", 1, true)
      .addState("Walk", 1.1f, true)
      .addState("Run", 0.7f, true)
      .addState("Aim", 1, true)
      .addState("Fire", 0.15f)
      .addState("Hit", 0.35f)
      .addState("Death", 0.5f);
  c->defaultState = "Idle";
  constexpr float kWalking = 0.2f, kRunning = 3;
  c->addAnyStateTransition("Death", {{M::If, "Dead"}});
  c->addAnyStateTransition("Hit", {{M::If, "Hit"}, {M::IfNot, "Dead"}});
  for (const char* s : {"Idle", "Walk", "Run"}) c->addTransition(s, "Aim", {{M::If, "Aim"}});
  // Both comparisons are strict, so a speed of exactly 0.2 or 3 leaves the current state as it is.
  c->addTransition("Idle", "Walk", {{M::Greater, "Speed", kWalking}});
  c->addTransition("Walk", "Run", {{M::Greater, "Speed", kRunning}});
  c->addTransition("Walk", "Idle", {{M::Less, "Speed", kWalking}});
  c->addTransition("Run", "Walk", {{M::Less, "Speed", kRunning}});
  c->addTransition("Aim", "Fire", {{M::If, "Fire"}});
  c->addTransition("Aim", "Idle", {{M::IfNot, "Aim"}});
  c->addTransition("Fire", "Aim");  // at the end of the shot
  // Idle is the way back from a hit; from there the Aim and Speed conditions lead on.
  c->addTransition("Hit", "Idle");
  return c;
}

}  // namespace engine
