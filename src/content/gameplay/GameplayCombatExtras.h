#pragma once
// The robot's hammer and shoulder rocket, the aim assist on its aim, the soldiers' view cones on
// the ground, and the marks shots leave on grass.
#include "platform/core/GameObject.h"

class Kavrex_GameManger;

namespace engine {
class Animator;
class AnimatorController;
}  // namespace engine

namespace content {
class SceneBuilder;
}

namespace content::gameplay {

inline constexpr int kHammerKey = 'k';
inline constexpr int kRocketKey = 'b';
inline constexpr int kAimAidsKey = 'j';  // draws the aim sweep of the camera

// On the robot: the weapon system with its hammer, rocket, launch point and rocket template, the
// launch animation's states, the aim assist and the camera's aim aid.
void buildRobotWeapons(SceneBuilder& b, Kavrex_GameManger& p, engine::GameObject& robot,
                       engine::Animator& anim, engine::GameObject& camera);
// The states and parameters of the robot's animator that the weapons play and set.
void addWeaponStates(engine::AnimatorController& c);
// A fan on the ground under the soldier showing what it sees, from its gun's range and cone.
void buildSoldierViewCone(engine::GameObject& soldier);
// The hammer and rocket buttons of the robot's controls.
void buildWeaponButtons(SceneBuilder& b, engine::GameObject& controls);
// A trigger on each pooled shot's impact that leaves a mark where it lands on grass.
void addGrassMarks(SceneBuilder& b, engine::GameObject& impactTemplate);

}  // namespace content::gameplay
