#pragma once
// A tactical soldier's mind: it patrols its waypoints until it sees or hears the player, turns
// to look, runs to a spot within firing range with a clear line to where the player is, fires
// in bursts from there, moves to another spot after a while or when the line is lost, searches
// where the player was last seen or heard, and goes back to its patrol when it finds nobody.
// It walks with the object's navigation agent, sees and hears through SoldierSenses, fires the
// SoldierGun and dies with the SoldierHealth. An animator, when there is one, gets the
// parameters of makeAnimatorController().
#include <memory>
#include <vector>

#include "kits/SoldierGun.h"
#include "kits/SoldierHealth.h"
#include "kits/SoldierSenses.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/RecycledHeap.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"

namespace engine {

class TacticalSoldier : public Behaviour {
 public:
  enum class State { Patrol, Alert, MoveToFire, Fire, Reposition, Search, Dead };
  static const char* stateName(State s);

  // Found on this object when not set.
  Ref<SoldierSenses> senses;
  Ref<SoldierGun> gun;
  Ref<SoldierHealth> health;
  Ref<NavMeshAgent> agent;
  Ref<Animator> animator;  // optional

  // The patrol, in world positions, walked in order and round again; none: it stands guard.
  recycled::Vector<Vec3> waypoints;  // on the pool: copied with every spawn
  float waypointPause = 1;  // seconds it stands at each point
  float walkSpeed = 1.8f;   // patrolling
  float runSpeed = 4.5f;    // taking a position, searching
  float turnSpeed = 270;    // degrees a second, turning to a noise or looking round
  float arriveDistance = 0.5f;
  float alertSeconds = 0.6f;  // from noticing to moving
  // Firing spots lie this far from the player, and have room for a body.
  float firingRange = 18;
  float closestRange = 5;
  float spotClearance = 0.4f;
  float repositionAfter = 6;     // seconds of firing from one spot, give or take a fifth
  float repositionDistance = 4;  // a new spot is at least this far from the old one
  float lostSightSeconds = 1;    // the line lost this long: another spot
  float moveTimeout = 10;        // seconds to reach a spot or the search point
  float recheckInterval = 1;     // seconds between checks that the chosen spot still has its line
  float lookRoundSeconds = 3;    // a full turn where the player was last known
  // A fallen body lies this long, sinking into the ground over the last seconds, then goes:
  // a long fight must not leave a city of bodies. Negative: it stays.
  float bodySeconds = 12;
  float sinkSeconds = 2;

  // Destinations chosen per physics step across all soldiers; the rest wait a step.
  static int repathsPerStep;

  State state() const { return state_; }
  float timeInState() const { return timeInState_; }
  // The spot it is taking or holds; meaningful in MoveToFire, Fire and Reposition.
  Vec3 firingSpot() const { return spot_; }
  int waypointIndex() const { return waypoint_; }

  // Idle, Walk, Run, Aim, Fire, Hit and Death, on the float "Speed" (m/s), the bools "Aim" and
  // "Dead" and the triggers "Fire" and "Hit".
  static std::shared_ptr<AnimatorController> makeAnimatorController();

  void awake() override;
  void fixedUpdate() override;

 private:
  void enter(State s);
  void alert(Vec3 at);
  void lieDead(float dt);
  // The references each step reads once are handed down: a read is a look in the object table.
  void patrol(float dt, NavMeshAgent* a);
  void moveToSpot(float dt, bool sees, const SoldierSenses* se, NavMeshAgent* a);
  void fire(float dt, bool sees, const SoldierSenses* se, NavMeshAgent* a);
  void search(float dt, bool sees, bool heard, Vec3 noise, SoldierSenses* se, NavMeshAgent* a);
  void animate(const SoldierGun* g, const SoldierHealth* h, const NavMeshAgent* a);
  bool takeRepath();
  bool pickSpot(bool moveOn);
  bool spotHasLine(Vec3 spot, Vec3 goal) const;
  bool spotHasRoom(Vec3 spot);
  bool arrived(Vec3 p, const NavMeshAgent* a) const;
  void go(Vec3 p, float speed);
  static void stop(NavMeshAgent* a);
  void stop() { stop(agent.get()); }
  void face(Vec3 p, float dt);
  bool ownedOrTarget(const Collider* c) const;

  using Param = Animator::ParamRef;
  using Kind = AnimatorParameterType;
  Param speedParam_{"Speed", Kind::Float}, aimParam_{"Aim", Kind::Bool};
  Param deadParam_{"Dead", Kind::Bool}, fireParam_{"Fire", Kind::Trigger};
  Param hitParam_{"Hit", Kind::Trigger};

  State state_ = State::Patrol;
  float timeInState_ = 0;
  Vec3 stimulus_{};
  Vec3 spot_{};
  Vec3 lastSpot_{};  // the one it fired from last
  bool haveSpot_ = false;
  float recheck_ = 0;
  float lost_ = 0;
  bool sawHere_ = false;  // saw the player from the spot it fires from
  float fireFor_ = 0;
  int waypoint_ = 0;
  bool patrolPathed_ = false;
  float pause_ = 0;
  Vec3 searchGoal_{};
  bool searchPathed_ = false;
  bool looking_ = false;
  float lookLeft_ = 0;
  int shotsSeen_ = 0;
  float healthSeen_ = 0;
};

}  // namespace engine
