/*
 * Builds the bodies and effects of the forms from primitive shapes: robot, car, bike with rider,
 * dinosaur, particle bursts and a shell of plates. Each moving part is an unscaled pivot set at
 * its joint with scaled shapes hung under it, so turning one transform swings the whole limb. The
 * builders return pointers to those pivots, while the objects themselves live under the given
 * parent. Lengths are in metres, with x to the right, z forward and the ground at y 0. Effects and
 * the shell start inactive and wait for the caller to show them.
 */
#include "content/FormModels.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Vec3;

namespace {

// Sets only the local position, so a new pivot starts unturned and at its default scale.
GameObject& pivot(GameObject& parent, const std::string& name, Vec3 at) {
  GameObject& g = parent.engine().createObject(name, &parent.transform());
  g.transform().setLocalPosition(at);
  return g;
}

// A shape on its own child, so its size never scales the parts hung under the same pivot.
void shape(GameObject& parent, PrimitiveType type, Color color, Vec3 size, Vec3 at,
           Vec3 euler = {}) {
  GameObject& g = pivot(parent, "Shape", at);
  g.transform().setLocalEulerAngles(euler);
  g.transform().setLocalScale(size);
  g.addComponent<engine::MeshRenderer>(type, color);
}

// Scales the colour and keeps alpha. Nothing is clamped: a k of 1.3, as the dinosaur's belly uses,
// takes 0.8 to 1.04.
Color shade(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

constexpr Color kDark{0.12f, 0.12f, 0.14f, 1};
constexpr Color kGlass{0.15f, 0.22f, 0.3f, 1};
constexpr Color kTyre{0.08f, 0.08f, 0.09f, 1};
constexpr Color kHub{0.7f, 0.72f, 0.75f, 1};

// A wheel on an axle along x: tyre, hub, and a spoke so its turning shows.
GameObject& wheel(GameObject& parent, const std::string& name, Vec3 at, float radius, float width) {
  GameObject& w = pivot(parent, name, at);
  const float d = 2 * radius;
  // The cylinder stands along y, so 90 degrees about z lays it on the axle. The turn sits on the
  // shape, not on the wheel's pivot, which leaves the pivot free for poseWheel.
  shape(w, PrimitiveType::Cylinder, kTyre, {d, width / 2, d}, {}, {0, 0, 90});
  // At 0.52 of the width against the tyre's 0.5, the hub's faces stand just proud instead of being
  // buried.
  shape(w, PrimitiveType::Cylinder, kHub, {d * 0.55f, width * 0.52f, d * 0.55f}, {}, {0, 0, 90});
  // Spans 0.8 of the diameter, past the hub's 0.55, so it crosses onto the tyre.
  shape(w, PrimitiveType::Box, shade(kHub, 0.8f), {width * 1.08f, d * 0.8f, d * 0.12f}, {});
  return w;
}

}  // namespace

// Replaces the wheel's whole local rotation. Both angles are absolute, so the caller has to keep
// the running spin; passing a frame's change alone would not add up.
void poseWheel(engine::Transform& wheel, float spinDegrees, float steerDegrees) {
  // Euler order Z, X, Y: roll about the axle first, then turn the axle.
  wheel.setLocalEulerAngles({spinDegrees, steerDegrees, 0});
}

// Legs hang from the root, arms and head from the torso, so leaning the torso carries the upper
// body while the feet stay planted.
RobotModel buildRobotModel(GameObject& parent, Color paint, Color trim) {
  RobotModel m;
  GameObject& root = pivot(parent, "RobotModel", {});
  m.root = &root;
  const Color joint = shade(paint, 0.55f);
  // Legs hang from the hips at 0.95 m; the soles touch the ground.
  for (int side = 0; side < 2; ++side) {
    // Side 0 is the left, at negative x; the same order is used for the arms.
    const float x = side ? 0.22f : -0.22f;
    GameObject& leg = pivot(root, side ? "RightLeg" : "LeftLeg", {x, 0.95f, 0});
    shape(leg, PrimitiveType::Box, shade(paint, 0.8f), {0.26f, 0.5f, 0.3f}, {0, -0.25f, 0});
    shape(leg, PrimitiveType::Sphere, joint, {0.24f, 0.24f, 0.24f}, {0, -0.5f, 0.02f});
    shape(leg, PrimitiveType::Box, paint, {0.24f, 0.42f, 0.28f}, {0, -0.7f, 0});
    // The sole meets the ground: 0.95 for the hip, less 0.89 to the foot's centre, less 0.06 for
    // half its height, is 0.
    shape(leg, PrimitiveType::Box, trim, {0.3f, 0.12f, 0.44f}, {0, -0.89f, 0.07f});
    (side ? m.rightLeg : m.leftLeg) = &leg.transform();
  }
  // Reaches up to 1.1, just over the torso's base at 1.08, so no gap opens at the waist.
  shape(root, PrimitiveType::Box, joint, {0.6f, 0.2f, 0.34f}, {0, 1.0f, 0});
  // The pivot is at the waist, and the torso box, 0.62 tall and centred 0.31 up, starts right on
  // it, so the torso bends from its lower edge.
  GameObject& torso = pivot(root, "Torso", {0, 1.08f, 0});
  m.torso = &torso.transform();
  shape(torso, PrimitiveType::Box, paint, {0.82f, 0.62f, 0.46f}, {0, 0.31f, 0});
  shape(torso, PrimitiveType::Box, trim, {0.44f, 0.22f, 0.06f}, {0, 0.38f, 0.24f});  // chest plate
  shape(torso, PrimitiveType::Box, joint, {0.5f, 0.08f, 0.4f}, {0, 0.66f, 0});       // neck ring
  // Placed at the neck ring's height, 1.74 above the ground, so the head turns on the neck and not
  // about its own centre.
  GameObject& head = pivot(torso, "Head", {0, 0.66f, 0});
  m.head = &head.transform();
  shape(head, PrimitiveType::Box, paint, {0.42f, 0.36f, 0.4f}, {0, 0.22f, 0});
  shape(head, PrimitiveType::Box, trim, {0.34f, 0.1f, 0.04f}, {0, 0.25f, 0.2f});          // visor
  shape(head, PrimitiveType::Cylinder, joint, {0.04f, 0.05f, 0.04f}, {0.12f, 0.43f, 0});  // antenna
  for (int side = 0; side < 2; ++side) {
    const float x = side ? 0.52f : -0.52f;
    // The pivot is the shoulder. The upper arm runs from 0.05 to 0.45 below it and the forearm
    // from 0.42 to 0.78, and that small overlap hides the joint.
    GameObject& arm = pivot(torso, side ? "RightArm" : "LeftArm", {x, 0.54f, 0});
    shape(arm, PrimitiveType::Sphere, trim, {0.3f, 0.3f, 0.3f}, {});  // shoulder
    shape(arm, PrimitiveType::Box, paint, {0.2f, 0.4f, 0.22f}, {0, -0.25f, 0});
    shape(arm, PrimitiveType::Box, shade(paint, 0.85f), {0.18f, 0.36f, 0.2f}, {0, -0.6f, 0});
    shape(arm, PrimitiveType::Sphere, joint, {0.18f, 0.18f, 0.18f}, {0, -0.84f, 0});  // fist
    (side ? m.rightArm : m.leftArm) = &arm.transform();
  }
  return m;
}

CarModel buildCarModel(GameObject& parent, Color paint) {
  CarModel m;
  GameObject& root = pivot(parent, "CarModel", {});
  m.root = &root;
  // The wheels hang from the root and not from this pivot, so the body can pitch or roll while
  // they stay on the ground.
  GameObject& body = pivot(root, "Body", {});
  m.body = &body.transform();
  shape(body, PrimitiveType::Box, paint, {2.0f, 0.55f, 4.4f}, {0, 0.68f, 0});
  shape(body, PrimitiveType::Box, shade(paint, 0.9f), {1.8f, 0.12f, 1.3f},
        {0, 0.98f, 1.45f});                                                         // bonnet
  shape(body, PrimitiveType::Box, kDark, {2.02f, 0.16f, 0.18f}, {0, 0.5f, 2.12f});  // bumpers
  shape(body, PrimitiveType::Box, kDark, {2.02f, 0.16f, 0.18f}, {0, 0.5f, -2.12f});
  // Cabin with its windows just proud of it on every side.
  shape(body, PrimitiveType::Box, shade(paint, 0.95f), {1.7f, 0.55f, 2.1f}, {0, 1.22f, -0.25f});
  // The cabin's front face is at z 0.8 (-0.25 plus half of 2.1). A pane 0.04 thick centred at 0.81
  // therefore stands out by 0.03; set flush, the two faces would flicker.
  shape(body, PrimitiveType::Box, kGlass, {1.5f, 0.42f, 0.04f}, {0, 1.22f, 0.81f});   // windscreen
  shape(body, PrimitiveType::Box, kGlass, {1.5f, 0.38f, 0.04f}, {0, 1.22f, -1.31f});  // rear
  for (float x : {-0.86f, 0.86f})
    shape(body, PrimitiveType::Box, kGlass, {0.04f, 0.38f, 1.8f}, {x, 1.24f, -0.25f});
  for (float x : {-0.7f, 0.7f}) {
    // Lamps are centred on the body's end faces at z 2.2 and -2.2, so half of their 0.06 depth
    // shows.
    shape(body, PrimitiveType::Box, {1, 0.95f, 0.75f, 1}, {0.4f, 0.16f, 0.06f}, {x, 0.78f, 2.2f});
    shape(body, PrimitiveType::Box, {0.9f, 0.05f, 0.05f, 1}, {0.36f, 0.14f, 0.06f},
          {x, 0.78f, -2.2f});
  }
  m.wheelRadius = 0.36f;
  // The order is also the index order of m.wheels: the front pair first, left before right.
  static const char* kNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  for (int i = 0; i < 4; ++i) {
    // Odd i is the right side and i below 2 the front: i = 2 gives x -0.86, z -1.4, the rear left.
    // The centre sits one radius up, so the tyre touches the ground.
    const Vec3 at{i % 2 ? 0.86f : -0.86f, m.wheelRadius, i < 2 ? 1.4f : -1.4f};
    m.wheels[i] = &wheel(root, kNames[i], at, m.wheelRadius, 0.26f).transform();
  }
  return m;
}

BikeModel buildBikeModel(GameObject& parent, Color paint) {
  BikeModel m;
  GameObject& root = pivot(parent, "BikeModel", {});
  m.root = &root;
  m.wheelRadius = 0.33f;
  const float r = m.wheelRadius, axle = 0.77f;
  // Index 1 is the rear wheel and index 0 the front. The rear one hangs from the root, as it only
  // rolls.
  m.wheels[1] = &wheel(root, "WheelRear", {0, r, -axle}, r, 0.14f).transform();
  shape(root, PrimitiveType::Box, kDark, {0.12f, 0.12f, 1.1f}, {0, 0.55f, -0.05f},
        {-8, 0, 0});                                                              // frame
  shape(root, PrimitiveType::Box, kDark, {0.1f, 0.08f, 0.7f}, {0.1f, r, -0.4f});  // swingarm
  shape(root, PrimitiveType::Box, shade(kHub, 0.6f), {0.3f, 0.3f, 0.4f},
        {0, 0.5f, 0.05f});                                                           // engine
  shape(root, PrimitiveType::Box, paint, {0.32f, 0.24f, 0.5f}, {0, 0.86f, 0.22f});   // tank
  shape(root, PrimitiveType::Box, kDark, {0.28f, 0.1f, 0.6f}, {0, 0.84f, -0.32f});   // seat
  shape(root, PrimitiveType::Box, paint, {0.22f, 0.14f, 0.4f}, {0, 0.78f, -0.72f});  // tail
  shape(root, PrimitiveType::Cylinder, kHub, {0.09f, 0.3f, 0.09f}, {-0.12f, 0.42f, -0.55f},
        {90, 0, 0});  // exhaust, lying along the bike
  // The fork turns about the steering head and carries the bars and the front wheel.
  GameObject& fork = pivot(root, "Fork", {0, 0.95f, 0.55f});
  m.fork = &fork.transform();
  shape(fork, PrimitiveType::Box, kHub, {0.16f, 0.7f, 0.06f}, {0, -0.35f, 0.1f}, {-12, 0, 0});
  shape(fork, PrimitiveType::Cylinder, kDark, {0.05f, 0.3f, 0.05f}, {0, 0.12f, 0}, {0, 0, 90});
  shape(fork, PrimitiveType::Box, {1, 0.95f, 0.75f, 1}, {0.14f, 0.12f, 0.06f}, {0, 0.02f, 0.12f});
  // Positions under the fork are relative to its pivot, so that offset is taken off: y 0.33 - 0.95
  // = -0.62 and z 0.77 - 0.55 = 0.22. With the fork straight, the wheel stands at z 0.77, as far
  // ahead as the rear one is behind. Moving the fork's pivot means changing both numbers here.
  m.wheels[0] = &wheel(fork, "WheelFront", {0, r - 0.95f, axle - 0.55f}, r, 0.12f).transform();
  // The rider, leaning over the tank.
  GameObject& rider = pivot(root, "Rider", {0, 0.9f, -0.25f});
  // A pivot of its own at the seat, so the rider can be leaned or hidden apart from the bike.
  m.rider = &rider.transform();
  const Color suit{0.15f, 0.15f, 0.18f, 1};
  shape(rider, PrimitiveType::Capsule, suit, {0.36f, 0.3f, 0.26f}, {0, 0.35f, 0.12f}, {25, 0, 0});
  shape(rider, PrimitiveType::Sphere, {0.85f, 0.1f, 0.1f, 1}, {0.28f, 0.28f, 0.3f},
        {0, 0.78f, 0.32f});
  for (float x : {-0.17f, 0.17f}) {
    shape(rider, PrimitiveType::Box, suit, {0.11f, 0.1f, 0.55f}, {x, 0.52f, 0.48f},
          {-15, 0, 0});                                                               // arms
    shape(rider, PrimitiveType::Box, suit, {0.13f, 0.14f, 0.5f}, {x, 0.02f, 0.15f});  // thighs
    // Shins, ending a little over 0.4 m above the ground.
    shape(rider, PrimitiveType::Box, suit, {0.12f, 0.45f, 0.14f}, {x, -0.25f, 0.38f}, {-10, 0, 0});
  }
  return m;
}

// Body, neck, head and jaw form one chain, and the tail and arms hang from the body too. The legs
// hang from the root, so a bobbing body does not lift the feet.
DinoModel buildDinoModel(GameObject& parent, Color skin) {
  DinoModel m;
  GameObject& root = pivot(parent, "DinoModel", {});
  m.root = &root;
  const Color belly = shade(skin, 1.3f), dark = shade(skin, 0.7f);
  for (int side = 0; side < 2; ++side) {
    const float x = side ? 0.62f : -0.62f;
    GameObject& leg = pivot(root, side ? "RightLeg" : "LeftLeg", {x, 2.2f, -0.1f});
    shape(leg, PrimitiveType::Sphere, skin, {0.75f, 1.4f, 1.0f}, {0, -0.5f, 0.05f});  // thigh
    shape(leg, PrimitiveType::Box, dark, {0.36f, 1.0f, 0.42f}, {0, -1.45f, -0.12f}, {-10, 0, 0});
    // The sole is at ground level: 2.2 for the hip, less 2.1, less half of 0.2.
    shape(leg, PrimitiveType::Box, dark, {0.5f, 0.2f, 0.9f}, {0, -2.1f, 0.18f});  // foot
    (side ? m.rightLeg : m.leftLeg) = &leg.transform();
  }
  GameObject& body = pivot(root, "Body", {0, 2.4f, 0});
  m.body = &body.transform();
  shape(body, PrimitiveType::Sphere, skin, {1.6f, 1.7f, 2.8f}, {}, {-8, 0, 0});
  shape(body, PrimitiveType::Sphere, belly, {1.3f, 1.2f, 2.2f}, {0, -0.3f, 0.15f}, {-8, 0, 0});
  for (int side = 0; side < 2; ++side) {
    const float x = side ? 0.55f : -0.55f;
    GameObject& arm = pivot(body, side ? "RightArm" : "LeftArm", {x, 0.05f, 1.0f});
    shape(arm, PrimitiveType::Box, skin, {0.14f, 0.5f, 0.14f}, {0, -0.22f, 0.06f}, {-25, 0, 0});
    shape(arm, PrimitiveType::Box, dark, {0.12f, 0.08f, 0.2f}, {0, -0.45f, 0.2f});  // claws
    (side ? m.rightArm : m.leftArm) = &arm.transform();
  }
  GameObject& neck = pivot(body, "Neck", {0, 0.45f, 1.15f});
  m.neck = &neck.transform();
  shape(neck, PrimitiveType::Box, skin, {0.75f, 0.9f, 0.7f}, {0, 0.35f, 0.15f}, {-25, 0, 0});
  GameObject& head = pivot(neck, "Head", {0, 0.75f, 0.35f});
  m.head = &head.transform();
  // The skull lies mostly ahead of its pivot, from z -0.125 to 1.025, so the head nods from the
  // back.
  shape(head, PrimitiveType::Box, skin, {0.8f, 0.5f, 1.15f}, {0, 0.1f, 0.45f});  // skull
  for (float x : {-0.3f, 0.3f})
    shape(head, PrimitiveType::Sphere, {0.95f, 0.8f, 0.1f, 1}, {0.12f, 0.12f, 0.12f},
          {x, 0.22f, 0.45f});
  // Part of the head and not of the jaw, so the teeth stay up when the mouth opens.
  shape(head, PrimitiveType::Box, {0.95f, 0.95f, 0.9f, 1}, {0.7f, 0.07f, 0.9f},
        {0, -0.17f, 0.55f});  // teeth
  // The jaw hinges at the back of the skull; opening swings its front down.
  GameObject& jaw = pivot(head, "Jaw", {0, -0.15f, 0});
  m.jaw = &jaw.transform();
  // Runs from z 0 to 1, wholly in front of the hinge, so its back edge stays in place as it turns.
  shape(jaw, PrimitiveType::Box, belly, {0.7f, 0.2f, 1.0f}, {0, -0.1f, 0.5f});
  // Three tail segments, each hung on the last, tapering to the tip.
  GameObject* at = &body;
  // Where the next segment attaches, in the space of the part it hangs from: the body first, then
  // the segment before.
  Vec3 joint{0, 0.05f, -1.25f};
  static const char* kTail[3] = {"Tail1", "Tail2", "Tail3"};
  const float lengths[3] = {0.95f, 0.85f, 0.75f}, widths[3] = {0.8f, 0.55f, 0.32f};
  for (int i = 0; i < 3; ++i) {
    GameObject& seg = pivot(*at, kTail[i], joint);
    // Centred half its length back, the box runs from its joint to -length, which is where the
    // next joint goes. The three lengths put the tip 3.8 behind the body's pivot: 1.25 + 0.95 +
    // 0.85 + 0.75.
    shape(seg, PrimitiveType::Box, i % 2 ? dark : skin, {widths[i], widths[i] * 0.9f, lengths[i]},
          {0, -0.04f * i, -lengths[i] / 2});
    m.tail[i] = &seg.transform();
    at = &seg;
    joint = {0, -0.08f, -lengths[i]};
  }
  return m;
}

namespace {

Effect particles(GameObject& parent, const std::string& name, Vec3 at, Color color, int burst,
                 float rate, float duration, float lifetime, float speed, float size) {
  GameObject& g = pivot(parent, name, at);
  // Switched off before the system is added, so playOnAwake cannot start it half set up; it plays
  // when the caller activates the object.
  g.setActive(false);
  auto& ps = g.addComponent<engine::ParticleSystem>();
  ps.loop = false;
  ps.playOnAwake = true;
  ps.duration = duration;
  ps.burstCount = burst;
  ps.rateOverTime = rate;
  ps.startLifetime = lifetime;
  ps.startSpeed = speed;
  ps.startSize = size;
  ps.startColor = color;
  // Room for all that one run can emit, with one more for the fraction the cast drops: the flash
  // needs 90 + 40 * 0.5 + 1 = 111.
  ps.maxParticles = burst + static_cast<int>(rate * duration) + 1;
  return {&g, &ps};
}

}  // namespace

// With a rate of 0, all 48 particles leave at once.
Effect buildTransformBurst(GameObject& parent, Color color) {
  return particles(parent, "TransformBurst", {0, 1.2f, 0}, color, 48, 0, 0.8f, 0.8f, 7, 0.35f);
}

// Smaller, faster and shorter-lived than the burst, with a trickle of 40 a second after the first
// 90.
Effect buildTransformFlash(GameObject& parent, Color color) {
  return particles(parent, "TransformFlash", {0, 1, 0}, color, 90, 40, 0.5f, 0.45f, 11, 0.2f);
}

Effect buildVehicleBlast(GameObject& parent) {
  Effect fire = particles(parent, "VehicleBlast", {0, 0.6f, 0}, {1, 0.55f, 0.1f, 1}, 60, 30, 2.5f,
                          1.2f, 6, 0.9f);
  // Smoke rises from the same place after the fire; a child, so one show plays both.
  GameObject& smoke = fire.object->engine().createObject("Smoke", &fire.object->transform());
  // The parent is already inactive, so nothing plays while these values are being set.
  auto& ps = smoke.addComponent<engine::ParticleSystem>();
  ps.loop = false;
  ps.duration = 3;
  ps.burstCount = 10;
  ps.rateOverTime = 12;
  // The last smoke fades 3 + 2.5 = 5.5 seconds after the start, against 3.7 for the fire; hiding
  // the object sooner cuts it off.
  ps.startLifetime = 2.5f;
  ps.startSpeed = 2;
  ps.startSize = 1.6f;
  ps.startColor = {0.2f, 0.2f, 0.22f, 0.8f};
  // Above the 10 + 12 * 3 = 46 one run emits.
  ps.maxParticles = 60;
  return fire;
}

// Sized by the height of the body it covers: at height 2, the plates are 1.6 tall and reach from
// about 0.1 to 1.7 before their tilt.
GameObject& buildTransformShell(GameObject& parent, float height, Color color) {
  GameObject& shell = pivot(parent, "TransformShell", {});
  shell.setActive(false);
  // Eight plates in a ring, tilted in like petals round the body, and a glowing core.
  constexpr int kPlates = 8;
  const float ring = 0.9f;
  for (int i = 0; i < kPlates; ++i) {
    // Steps of 45 degrees; the same yaw places a plate on the ring and turns its flat side
    // outwards. For i = 2 that is 90 degrees, at x 0.9 and z 0.
    const float yaw = 360.f * static_cast<float>(i) / kPlates;
    const float a = yaw * engine::kDeg2Rad;
    // The two shades alternate all the way round because kPlates is even; an odd count would put
    // two alike side by side.
    shape(shell, PrimitiveType::Box, i % 2 ? color : shade(color, 0.75f),
          {0.7f, height * 0.8f, 0.08f}, {std::sin(a) * ring, height * 0.45f, std::cos(a) * ring},
          {-12, yaw, 0});
  }
  shape(shell, PrimitiveType::Sphere, {0.55f, 0.85f, 1, 0.6f}, {1, height * 0.7f, 1},
        {0, height * 0.45f, 0});
  return shell;
}

}  // namespace content
