#pragma once
// The looks of the player's forms, built from primitive shapes under a given parent, and the
// effects a change of form shows. Each builder returns the parts that move, so a vehicle can
// spin and steer its wheels and LimbSwing can walk the robot and the dinosaur.
//
// Every model stands on the parent's origin, facing +z. Parts that move are unscaled pivots
// (their shapes hang under them), so turning a limb never stretches what it carries.
#include <array>

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace engine {
class ParticleSystem;
}

namespace content {

// About 2.2 m tall, feet at the origin. Arms hang from the shoulders, legs from the hips.
struct RobotModel {
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Transform> torso, head, leftArm, rightArm, leftLeg, rightLeg;
};
RobotModel buildRobotModel(engine::GameObject& parent,
                           engine::Color paint = {0.75f, 0.78f, 0.85f, 1},
                           engine::Color trim = {0.2f, 0.5f, 0.95f, 1});

// About 2 m wide and 4.4 m long. Wheels: front left, front right, rear left, rear right; the
// first two steer. Pose a wheel with poseWheel.
struct CarModel {
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Transform> body;
  std::array<engine::Ref<engine::Transform>, 4> wheels;
  float wheelRadius = 0;
};
CarModel buildCarModel(engine::GameObject& parent, engine::Color paint = {0.8f, 0.15f, 0.1f, 1});

// About 0.6 m wide and 2.2 m long, with a rider. Wheels: front, rear; steering turns `fork`,
// which carries the handlebar and the front wheel.
struct BikeModel {
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Transform> fork;
  std::array<engine::Ref<engine::Transform>, 2> wheels;
  engine::Ref<engine::Transform> rider;
  float wheelRadius = 0;
};
BikeModel buildBikeModel(engine::GameObject& parent, engine::Color paint = {0.1f, 0.3f, 0.85f, 1});

// About 4 m tall and 6 m long: two strong legs, small arms, a tail of three segments that sway
// one after another, and a head whose jaw opens.
struct DinoModel {
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Transform> body, neck, head, jaw, leftLeg, rightLeg, leftArm, rightArm;
  std::array<engine::Ref<engine::Transform>, 3> tail;
};
DinoModel buildDinoModel(engine::GameObject& parent, engine::Color skin = {0.3f, 0.5f, 0.25f, 1});

// Spin (about the axle, degrees rolled forward) and steer (degrees, about the vertical) of a
// wheel that one of the builders made.
void poseWheel(engine::Transform& wheel, float spinDegrees, float steerDegrees = 0);

// The effects of a change of form. Each is a hidden object under `parent` with a particle
// system that plays once when the object is shown, so showing it again replays it.
struct Effect {
  engine::Ref<engine::GameObject> object;
  engine::Ref<engine::ParticleSystem> particles;
};
// Parts bursting off the body as it changes form.
Effect buildTransformBurst(engine::GameObject& parent,
                           engine::Color color = {0.8f, 0.85f, 0.95f, 1});
// A bright flash and sparks where the new form appears.
Effect buildTransformFlash(engine::GameObject& parent, engine::Color color = {0.4f, 0.8f, 1, 1});
// Smoke and fire left where a vehicle was given up or wrecked.
Effect buildVehicleBlast(engine::GameObject& parent);

// The transformation model: a shell of plates that stands round the body while it changes.
// Hidden; the sequences show it for the change and hide it after.
engine::GameObject& buildTransformShell(engine::GameObject& parent, float height = 2.4f,
                                        engine::Color color = {0.6f, 0.65f, 0.75f, 1});

}  // namespace content
