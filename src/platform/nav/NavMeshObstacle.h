#pragma once
// Something agents keep out from under, though it is not part of the mesh: a vehicle. The crowd
// is told nothing of bodies, so agents heading for the player in a car walked under it and held
// it up off its wheels. Each fixed step the navigation world moves any agent inside the
// obstacle's circle (its radius plus the agent's, in the ground plane) back out to its edge,
// along the mesh, and takes away the part of its velocity that points in.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace engine {

class NavWorld;

class NavMeshObstacle : public Behaviour {
 public:
  float radius = 1;  // metres round the centre
  Vec3 center{};     // in the object's space

  Vec3 worldCenter() const { return transform().transformPoint(center); }

  NavMeshObstacle() = default;
  NavMeshObstacle(const NavMeshObstacle& o) : Behaviour(o), radius(o.radius), center(o.center) {}
  ~NavMeshObstacle() override;

  void onEnable() override;
  void onDisable() override;

 private:
  NavWorld* nav_ = nullptr;  // while enabled
};

}  // namespace engine
