/*
 * Builds small scenes through the fixture's helpers and puts ray casts, sphere casts and sphere
 * overlaps to them through the Physics calls. The tests check which collider is reported and with
 * what distance, point and normal, and that the answers keep up when colliders move, change shape
 * or layer, are switched off, join a body or are destroyed. A scene lasts for the whole test, so
 * table cases that share a spot switch their collider off before the next one. Shape and layer
 * changes are queried straight away, while transform moves are followed by step() or
 * Physics::syncTransforms() before the next query. Expected distances follow from the shapes: a
 * default box is 1 wide, so at z = 5 its near face is at 4.5.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsTestSupport.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class PhysicsRaycastTest : public PhysicsFixture {};

// One row puts a box on a layer and casts a ray with a mask; the ray may hit only if the mask
// holds that layer's bit.
struct LayerCase {
  const char* name;
  int layer;
  LayerMask mask;
  bool hit;
};

TEST_F(PhysicsRaycastTest, LayerMasksSelectColliders) {
  const LayerCase cases[] = {
      {"default mask sees layer 0", 0, Physics::kDefaultRaycastLayers, true},
      {"default mask skips ignore-raycast layer", 2, Physics::kDefaultRaycastLayers, false},
      {"all layers include layer 2", 2, Physics::kAllLayers, true},
      {"mask of layer 8 sees layer 8", 8, Physics::layerBit(8), true},
      {"mask of layer 8 skips layer 9", 9, Physics::layerBit(8), false},
      {"layer 31 is a layer", 31, Physics::layerBit(31), true},
      {"empty mask sees nothing", 0, 0, false},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoxCollider& b = box("target", {0, 0, 5}, {1, 1, 1}, c.layer);
    RaycastHit hit;
    EXPECT_EQ(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, c.mask), c.hit);
    // The boxes of all cases stand in the same place. Left active, the layer 0 box of the first
    // case would be hit in the second, which expects a miss.
    b.gameObject().setActive(false);
  }
}

TEST_F(PhysicsRaycastTest, NearestHitIsReportedWithItsDetails) {
  // Made in the order far, near, middle, so neither the first nor the last collider made happens
  // to be the right answer.
  box("far", {0, 0, 20});
  BoxCollider& near = box("near", {0, 0, 5}, {2, 2, 2});
  box("middle", {0, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 3}, hit));  // direction need not be unit
  EXPECT_EQ(hit.collider.get(), &near);
  EXPECT_EQ(hit.gameObject(), &near.gameObject());
  EXPECT_EQ(hit.transform(), &near.transform());
  EXPECT_EQ(hit.rigidbody(), nullptr);
  // The box is 2 deep around z = 5, so its face is at 4. The direction has length 3, and a
  // distance counted in multiples of it would come out as 4 / 3.
  EXPECT_NEAR(hit.distance, 4.f, 1e-4f);
  EXPECT_TRUE(approx(hit.point, {0, 0, 4}));
  EXPECT_TRUE(approx(hit.normal, {0, 0, -1}));
}

TEST_F(PhysicsRaycastTest, DisabledAndInactiveCollidersTakeNoPart) {
  BoxCollider& b = box("target", {0, 0, 5});
  RaycastHit hit;
  b.setEnabled(false);
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  b.setEnabled(true);
  EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));

  // Inactive through a parent.
  GameObject& parent = object("parent", {});
  // The box keeps its world position under the new parent, so the same ray still finds it once the
  // parent is active again.
  b.transform().setParent(&parent.transform());
  parent.setActive(false);
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  parent.setActive(true);
  EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  // Switching off and on, directly and through the parent, must leave the collider registered
  // once, not once for each time it came back.
  EXPECT_EQ(eng.service<PhysicsWorld>().colliderCount(), 1);
}

// Each case must give no hit for the ray and for the thin sphere alike. The distance 4.3 is short
// for both: the ray needs 4.5 to reach the face, and the sphere of radius 0.1 touches it at 4.4.
TEST_F(PhysicsRaycastTest, BadDirectionsAndDistancesFindNothing) {
  box("target", {0, 0, 5});
  struct Case {
    const char* name;
    Vec3 origin, dir;
    float maxDistance;
  } cases[] = {
      {"zero direction", {0, 0, 0}, {0, 0, 0}, Physics::kInfinity},
      {"NaN direction", {0, 0, 0}, {0, kNaN, 1}, Physics::kInfinity},
      {"infinite direction", {0, 0, 0}, {0, 0, Physics::kInfinity}, Physics::kInfinity},
      {"NaN origin", {kNaN, 0, 0}, {0, 0, 1}, Physics::kInfinity},
      {"NaN distance", {0, 0, 0}, {0, 0, 1}, kNaN},
      {"zero distance", {0, 0, 0}, {0, 0, 1}, 0},
      {"short of the box", {0, 0, 0}, {0, 0, 1}, 4.3f},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, Physics::kInfinity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast(c.origin, c.dir, hit, c.maxDistance));
    EXPECT_FALSE(Physics::sphereCast(c.origin, 0.1f, c.dir, hit, c.maxDistance));
  }
  // The box can be reached after all, so the misses above come from the bad arguments and not from
  // an empty scene.
  EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 4.6f));
}

TEST_F(PhysicsRaycastTest, ShapesAreHitWhereTheyAre) {
  struct Case {
    const char* name;
    // Builds the shape only when its case runs, since the shapes would otherwise stand in each
    // other's way.
    std::function<Collider&()> make;
    Vec3 origin, dir;
    float distance;
    Vec3 normal;
  };
  const Case cases[] = {
      {"sphere",
       [this]() -> Collider& {
         return sphere("s", {0, 0, 10}, 2);
       },
       {0, 0, 0},
       {0, 0, 1},
       8,
       {0, 0, -1}},
      {"sphere centre offset and scaled",
       [this]() -> Collider& {
         auto& s = sphere("s", {0, 0, 10}, 1);
         s.setCenter({0, 0, 1});
         // The centre offset is scaled too: 1 * 2 puts the centre at z = 12. The radius takes the
         // largest scale, 3, so the ray hits at 12 - 3 = 9.
         s.transform().setLocalScale({1, 3, 2});  // radius scales by the largest axis
         return s;
       },
       {0, 0, 0},
       {0, 0, 1},
       9,
       {0, 0, -1}},
      {"box rotated 45 degrees about Y",
       [this]() -> Collider& {
         auto& b = box("b", {0, 0, 10}, {2, 2, 2});
         // The corner now points at the ray, at z = 10 - sqrt(2). The ray passes 0.1 beside it,
         // where the 45 degree face lies 0.1 further back, giving 10.1 - sqrt(2) and one clear
         // normal. Straight at the corner, two faces would share the hit.
         b.transform().setEulerAngles({0, 45, 0});
         return b;
       },
       {0.1f, 0, 0},
       {0, 0, 1},
       10.1f - std::sqrt(2.f),
       {0.7071f, 0, -0.7071f}},
      {"box scaled by its parent",
       [this]() -> Collider& {
         GameObject& p = object("p", {0, 0, 10});
         // The parent's scale makes the box 4 deep, so its near face is at 10 - 2 = 8.
         p.transform().setLocalScale({1, 1, 4});
         auto& b = object("b", {0, 0, 10}, &p.transform()).addComponent<BoxCollider>();
         return b;
       },
       {0, 0, 0},
       {0, 0, 1},
       8,
       {0, 0, -1}},
      {"capsule along Y, from the side",
       [this]() -> Collider& {
         auto& c = object("c", {0, 0, 10}).addComponent<CapsuleCollider>();
         c.setRadius(0.5f);
         // The height includes the round caps: 4 with radius 0.5 leaves a straight part from y =
         // -1.5 to 1.5. The ray at y = 1.4 still meets the straight side, at 10 - 0.5 = 9.5.
         c.setHeight(4);
         return c;
       },
       {0, 1.4f, 0},
       {0, 0, 1},
       9.5f,
       {0, 0, -1}},
      {"capsule along Y, into its cap",
       [this]() -> Collider& {
         auto& c = object("c", {0, 0, 0}).addComponent<CapsuleCollider>();
         c.setRadius(0.5f);
         // With the caps included, the top is at y = 4 / 2 = 2, which is 8 below the ray's start.
         c.setHeight(4);
         return c;
       },
       {0, 10, 0},
       {0, -1, 0},
       8,
       {0, 1, 0}},
      {"capsule along Z, end on",
       [this]() -> Collider& {
         auto& c = object("c", {0, 0, 10}).addComponent<CapsuleCollider>();
         c.setDirection(CapsuleCollider::kZAxis);
         c.setRadius(1);
         // Half the height is 3, so the end facing the ray is at z = 7.
         c.setHeight(6);
         return c;
       },
       {0, 0, 0},
       {0, 0, 1},
       7,
       {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Collider& col = c.make();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(c.origin, c.dir, hit));
    EXPECT_EQ(hit.collider.get(), &col);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_TRUE(approx(hit.normal, c.normal, 1e-3f));
    EXPECT_TRUE(approx(hit.point, c.origin + c.dir * c.distance, 1e-3f));
    // Switches off the whole hierarchy from its root, so a parent made by the case goes too and
    // the next shape stands alone.
    col.transform().root()->gameObject().setActive(false);
  }
}

// A ray that starts inside a collider passes through it without reporting the way out, and goes on
// to whatever lies ahead.
TEST_F(PhysicsRaycastTest, ColliderContainingTheOriginIsSkipped) {
  BoxCollider& around = box("around", {0, 0, 0}, {4, 4, 4});
  BoxCollider& ahead = box("ahead", {0, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider.get(), &ahead);
  // From outside, the same box is hit first.
  ASSERT_TRUE(Physics::raycast({0, 0, -10}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider.get(), &around);
}

// A quad of two triangles, scaled to reach 10 each way at height y = 1. Rays from above and from
// below must both hit, and the normal faces the side the ray came from, whichever way the
// triangles wind.
TEST_F(PhysicsRaycastTest, MeshIsHitFromBothSides) {
  GameObject& g = object("ground", {0, 1, 0});
  g.transform().setLocalScale({10, 1, 10});
  auto& m = g.addComponent<MeshCollider>();
  ASSERT_TRUE(m.setMesh({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, {0, 1, 2, 0, 2, 3}));
  RaycastHit hit;
  // At x = z = 5 the ray meets the diagonal that both triangles share, so it must not slip through
  // the seam. Either triangle may be the one reported, which is why only a valid index is asked
  // for below.
  ASSERT_TRUE(Physics::raycast({5, 10, 5}, {0, -1, 0}, hit));  // inside the scaled quad
  EXPECT_EQ(hit.collider.get(), &m);
  EXPECT_NEAR(hit.distance, 9, 1e-4f);
  EXPECT_TRUE(approx(hit.normal, {0, 1, 0}));
  EXPECT_GE(hit.triangleIndex, 0);
  // From y = -3 up to the plane at y = 1 is 4.
  ASSERT_TRUE(Physics::raycast({5, -3, 5}, {0, 1, 0}, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-4f);
  EXPECT_TRUE(approx(hit.normal, {0, -1, 0}));
  EXPECT_FALSE(Physics::raycast({11, 10, 0}, {0, -1, 0}, hit));  // past the edge
}

TEST_F(PhysicsRaycastTest, BadMeshIsRefusedAndTakesNoPart) {
  auto& m = object("m", {}).addComponent<MeshCollider>();
  LogCapture logs;
  // Three ways to be refused: index 5 with only three vertices, two indices that make no triangle,
  // and a vertex that is not a number.
  EXPECT_FALSE(m.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 5}));
  EXPECT_FALSE(m.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}));
  EXPECT_FALSE(m.setMesh({{0, 0, 0}, {kNaN, 0, 0}, {0, 0, 1}}, {0, 1, 2}));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "out of range"));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "multiple of 3"));
  EXPECT_EQ(m.triangleCount(), 0);
  EXPECT_FALSE(Physics::raycast({0.2f, 5, 0.2f}, {0, -1, 0}, Physics::kInfinity));
  // A refusal must not spoil the component: a good mesh set afterwards is taken, and the ray that
  // missed before now hits.
  ASSERT_TRUE(m.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}));
  EXPECT_TRUE(Physics::raycast({0.2f, 5, 0.2f}, {0, -1, 0}, Physics::kInfinity));
}

TEST_F(PhysicsRaycastTest, TriggersAreHitToo) {
  BoxCollider& t = box("trigger", {0, 0, 5});
  t.setIsTrigger(true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider.get(), &t);
}

TEST_F(PhysicsRaycastTest, MovingATransformMovesItsCollider) {
  BoxCollider& b = box("mover", {0, 0, 5});
  EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, Physics::kInfinity));
  b.transform().setPosition({3, 0, 5});
  // The new position is picked up by the step; the ray after it must miss the old place.
  step();
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, Physics::kInfinity));
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({3, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);

  // A parent's move, a rotation and a scale change count too; syncTransforms applies them now.
  GameObject& parent = object("parent", {});
  // The box keeps its world position (3, 0, 5) here, so moving the parent up by 10 takes it to (3,
  // 10, 5). The scale of 3 makes it 1.5 deep on each side, so the face is at 5 - 1.5 = 3.5.
  b.transform().setParent(&parent.transform());
  parent.transform().setPosition({0, 10, 0});
  b.transform().setLocalScale({1, 1, 3});
  Physics::syncTransforms();
  ASSERT_TRUE(Physics::raycast({3, 10, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
}

// Rays look at every proxy's box side by side in a small world and walk the trees in a big one;
// both must find the nearest hit, follow movers however little they move, and forget the gone.
TEST_F(PhysicsRaycastTest, RaysFollowCollidersInFewOrMany) {
  // The same checks run among a few boxes and among many, so that both ways of searching have to
  // give the same answers.
  for (const int crowd : {40, 1200}) {
    SCOPED_TRACE(crowd);
    std::vector<GameObject*> made;
    // The crowd stands in rows of 40 from y = 30 upwards, out of the way of the rays near y = 0.
    for (int i = 0; i < crowd; ++i)
      made.push_back(&box("crowd", {static_cast<float>(i % 40), 30 + static_cast<float>(i / 40), 0},
                          {0.5f, 0.5f, 0.5f})
                          .gameObject());
    // Kept out of the list of objects to destroy at the end, because it is destroyed on its own
    // further down.
    GameObject& nearer = box("nearer", {0, 0, 5}).gameObject();
    made.push_back(&box("farther", {0, 0, 8}).gameObject());
    BoxCollider& mover = box("mover", {-3, 0, 12});
    made.push_back(&mover.gameObject());
    mover.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
    step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject(), &nearer);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // Coming from the other side, the box at z = 8 is met first, and the mover at x = -3 is not in
    // the way.
    ASSERT_TRUE(Physics::raycast({0, 0, 20}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.gameObject()->name, "farther");

    // Creeping a few centimetres a step stays inside the box the broadphase keeps for a mover.
    for (int k = 0; k <= 40; ++k) {
      // The mover creeps from x = -3 to -1. Its half width is 0.5, so a ray 0.45 from its centre
      // must hit and one 0.55 from it must miss, even where the broadphase's roomier box still
      // contains the ray.
      const float x = -3 + 0.05f * static_cast<float>(k);
      mover.transform().setPosition({x, 0, 12});
      step();
      ASSERT_TRUE(Physics::raycast({x + 0.45f, 0, 20}, {0, 0, -1}, hit)) << x;
      EXPECT_EQ(hit.gameObject(), &mover.gameObject()) << x;
      // The length of 9 ends the ray at z = 11, past the mover but short of the box whose face is
      // at z = 8.5. At the last position, x = -1, a longer ray at -0.45 would hit that box.
      EXPECT_FALSE(Physics::raycast({x + 0.55f, 0, 20}, {0, 0, -1}, 9)) << x;
    }

    // A sweep that passes beside a box within its radius hits it.
    EXPECT_TRUE(Physics::sphereCast({0.9f, 0, 0}, 0.5f, {0, 0, 1}, hit, 6));
    // The sphere runs 0.4 beside the box's edge, so it touches sqrt(0.5 * 0.5 - 0.4 * 0.4) = 0.3
    // before the face, at 4.2. The limit of 6 stops it before the farther box, which it would
    // touch at 7.2.
    EXPECT_EQ(hit.gameObject(), &nearer);

    // Two colliders in one place: the one made first wins every tie, whichever the lists give
    // first. The filler's going moves the last box made into an earlier place in them.
    {
      GameObject& filler = box("filler", {30, -10, 0}).gameObject();
      BoxCollider& first = box("made first", {30, 0, 5}, {1.3f, 1.1f, 0.7f});
      BoxCollider& second = box("made second", {30, 0, 5}, {1.3f, 1.1f, 0.7f});
      for (BoxCollider* b : {&first, &second}) {
        // Both get exactly the same turn, so every ray meets them at equal distances and only the
        // order of making can decide.
        b->transform().setRotation(Quat::euler(3, 31, 7));
        made.push_back(&b->gameObject());
      }
      eng.destroy(filler);
      step();
      // Forty starting points along x from 29.7 to 30.285, each slightly aslant, so the tie has to
      // fall the same way for many different distances.
      for (int k = 0; k < 40; ++k) {
        const Vec3 from{29.7f + 0.015f * static_cast<float>(k), 0.1f, 0.3f};
        ASSERT_TRUE(Physics::raycast(from, {0.05f, -0.02f, 1}, hit)) << k;
        EXPECT_EQ(hit.collider.get(), &first) << k;
      }
    }

    // With the nearest box gone, the same ray must go on to the one behind it and not report the
    // destroyed one.
    eng.destroy(nearer);
    step();
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject()->name, "farther");
    // Aims at the last crowd box made: column 39, in row 0 of 40 boxes (y = 30) or row 29 of 1200
    // (y = 59).
    ASSERT_TRUE(Physics::raycast({39, 30 + static_cast<float>((crowd - 1) / 40), -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject()->name, "crowd") << "the others are all still there";
    // Empties the world, so that the second, larger round does not meet the boxes of the first.
    for (GameObject* g : made) eng.destroy(*g);
    step();
  }
}

// Rays leave out boxes with nothing on their mask's layers; what that skips must follow layers
// set at runtime, colliders switched off and on, and parts joining a body on a new layer.
TEST_F(PhysicsRaycastTest, MaskedRaysFollowLayersSetAtRuntime) {
  constexpr int kRare = 9, kOther = 10;
  const LayerMask rare = Physics::layerBit(kRare);
  BoxCollider& a = box("a", {0, 0, 5});
  GameObject& body = object("body", {4, 0, 0});
  body.addComponent<Rigidbody>().setUseGravity(false);
  object("part", {4, 0, 5}, &body.transform()).addComponent<BoxCollider>();
  step();
  RaycastHit hit;
  // Everything is still on the default layer, so a ray that only looks at the rare layer finds
  // nothing.
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 20, rare));

  // The layer is a plain assignment that notifies nobody, and the ray follows without a step in
  // between, so the query itself has to notice the change.
  a.gameObject().layer = kRare;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 20, rare));
  EXPECT_EQ(hit.gameObject(), &a.gameObject());
  a.gameObject().setActive(false);
  step();
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 20, rare));
  a.gameObject().setActive(true);
  step();
  EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 20, rare)) << "back from the park";
  a.gameObject().layer = kOther;
  // Leaving the layer must count at once too, just as joining it did.
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 20, rare));

  // The body's one part lies in this ray's path but on another layer. The ray must start to hit
  // only when a part on the rare layer is added.
  EXPECT_FALSE(Physics::raycast({4, 0, 20}, {0, 0, -1}, hit, 30, rare));
  GameObject& late = object("late", {4, 0, 10}, &body.transform());
  late.layer = kRare;
  late.addComponent<BoxCollider>();
  step();
  ASSERT_TRUE(Physics::raycast({4, 0, 20}, {0, 0, -1}, hit, 30, rare));
  EXPECT_EQ(hit.gameObject(), &late) << "a part that joined the body on the ray's layer";

  BoxCollider& moved = box("moved", {4, 0, -5}, {1, 1, 1}, kOther);
  step();
  // Its collider now belongs to the rigidbody above it. The body did not have this layer among its
  // parts before, so what rays know of the body's layers has to grow.
  moved.transform().setParent(&body.transform());  // from a collider of its own to a part
  step();
  ASSERT_TRUE(Physics::raycast({4, 0, -20}, {0, 0, 1}, hit, 30, Physics::layerBit(kOther)));
  EXPECT_EQ(hit.gameObject(), &moved.gameObject());
}

// A ray without a limit ends past the far side of the world's box, which is kept from one ray to
// the next: it must grow with a collider made, or moved out past it, since the last ray.
TEST_F(PhysicsRaycastTest, UnlimitedRaysReachWhatGrewTheWorldSinceTheLastRay) {
  box("home", {0, 0, 5});
  BoxCollider& still = box("still", {-3, 0, 5});
  BoxCollider& mover = box("mover", {3, 0, 5});
  mover.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
  step();
  struct Case {
    const char* name;
    std::function<Collider*()> grow;  // puts a collider 100 m or more down the ray's way
    Vec3 from;
  };
  // Each case goes at least 100 further out than the one before it, to z = 200, 300, 400 and 500,
  // so a world's box already grown by an earlier case cannot hide a missed update. Each also has
  // its own x, so earlier colliders do not block the ray.
  const Case cases[] = {
      {"made", [&] { return &box("made", {10, 0, 200}); }, {10, 0, 0}},
      {"static moved by a step",
       [&] {
         still.transform().setPosition({20, 0, 300});
         step();
         return &still;
       },
       {20, 0, 0}},
      {"kinematic moved by a step",
       [&] {
         mover.transform().setPosition({30, 0, 400});
         step();
         return &mover;
       },
       {30, 0, 0}},
      {"static moved by a sync",
       [&] {
         still.transform().setPosition({-40, 0, 500});
         Physics::syncTransforms();
         return &still;
       },
       {-40, 0, 0}},
  };
  for (const Case& c : cases) {
    // This ray comes before the growth on purpose: it makes sure a world's box is already kept
    // when the collider goes beyond it.
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, Physics::kInfinity)) << c.name;
    Collider* grown = c.grow();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(c.from, {0, 0, 1}, hit)) << c.name;
    EXPECT_EQ(hit.collider.get(), grown) << c.name;
  }
}

// Rays keep, for a handful of masks, which boxes they have to look at; a ray on any mask, kept
// or not, must see the boxes on its layers and only those, also after one changes layer.
TEST_F(PhysicsRaycastTest, RaysOnManyMasksSeeTheirOwnLayers) {
  // Twelve single-layer masks take turns, enough to go past a handful of kept ones, and the second
  // round comes back to each after the layers have changed.
  constexpr int kLayers = 12;
  std::vector<BoxCollider*> made;
  for (int l = 0; l < kLayers; ++l)
    made.push_back(&box("on " + std::to_string(l), {2.f * l, 0, 5}, {1, 1, 1}, 10 + l));
  step();
  for (int round = 0; round < 2; ++round) {
    for (int l = 0; l < kLayers; ++l) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", layer " << 10 + l);
      const LayerMask mask = Physics::layerBit(10 + l);
      // Casts at every box with the mask of one layer: only the box at place l may be found, and
      // the other eleven must be passed over.
      for (int at = 0; at < kLayers; ++at) {
        RaycastHit hit;
        const bool found = Physics::raycast({2.f * at, 0, 0}, {0, 0, 1}, hit, 20, mask);
        EXPECT_EQ(found, at == l) << at;
        if (found) {
          EXPECT_EQ(hit.collider.get(), made[l]);
        }
      }
    }
    // Every box moves one layer on; the next round looks for them where they are now.
    for (int l = 0; l < kLayers; ++l) made[l]->gameObject().layer = 10 + (l + 1) % kLayers;
    // Turns the list by one so that made[l] is again the box on layer 10 + l. The box that was
    // last has wrapped round to layer 10 and comes to the front. Without this the checks of the
    // next round would expect the wrong box.
    std::rotate(made.rbegin(), made.rbegin() + 1, made.rend());
    // Each box goes to the place that matches its new layer, so the next round can use the same
    // rays and expectations.
    for (int l = 0; l < kLayers; ++l) made[l]->transform().setPosition({2.f * l, 0, 5});
    step();
  }
}

// Size and centre take effect without a step. Depth 3 puts the face at 5 - 1.5 = 3.5, and the
// centre moved by 1 puts it at 4.5.
TEST_F(PhysicsRaycastTest, ShapeChangesApplyAtOnce) {
  BoxCollider& b = box("b", {0, 0, 5});
  b.setSize({1, 1, 3});
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
  b.setCenter({0, 0, 1});
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  LogCapture logs;
  // A negative size is turned down with a warning, and the size set before stays.
  b.setSize({-1, 1, 1});
  EXPECT_TRUE(logs.contains(LogLevel::Warning, "BoxCollider size"));
  EXPECT_EQ(b.size(), (Vec3{1, 1, 3}));
}

// A hit may outlive its collider. Once the object is destroyed and a step has run, the hit's
// collider reads as empty and its object as null, so a hit that is kept has to be checked before
// use.
TEST_F(PhysicsRaycastTest, HitLosesItsColliderWhenTheColliderIsDestroyed) {
  BoxCollider& b = box("b", {0, 0, 5});
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  eng.destroy(b.gameObject());
  step();
  EXPECT_FALSE(hit.collider);
  EXPECT_EQ(hit.gameObject(), nullptr);
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
}

class PhysicsSphereCastTest : public PhysicsFixture {};

TEST_F(PhysicsSphereCastTest, SweepFindsFacesEdgesAndCorners) {
  struct Case {
    const char* name;
    Vec3 origin, dir;
    float distance;
    Vec3 normal;
  };
  // A unit box at the origin, swept by a sphere of radius 0.5.
  const float r = 0.5f;
  // The path at x = 0.8 runs 0.3 beside the box's edge at 0.5. The sphere touches it when its
  // centre is sqrt(0.25 - 0.09) = 0.4 before the face, so after 10 - 0.5 - 0.4 = 9.1. The normal
  // points from the edge to the centre: (0.3, 0, -0.4) / 0.5 = (0.6, 0, -0.8).
  const float edge = 10 - 0.5f - std::sqrt(r * r - 0.3f * 0.3f);  // passes 0.8 off the edge line
  const Case cases[] = {
      {"face", {0, 0, -10}, {0, 0, 1}, 9, {0, 0, -1}},
      {"face off centre", {0.3f, -0.3f, -10}, {0, 0, 1}, 9, {0, 0, -1}},
      {"edge", {0.8f, 0, -10}, {0, 0, 1}, edge, {0.6f, 0, -0.8f}},
      {"corner along the diagonal",
       {-10, -10, -10},
       Vec3{1, 1, 1}.normalized(),
       std::sqrt(300.f) - std::sqrt(0.75f) - r,
       Vec3{-1, -1, -1}.normalized()},
  };
  box("b", {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast(c.origin, r, c.dir, hit));
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_TRUE(approx(hit.normal, c.normal, 1e-3f));
    // The distance is how far the sphere's centre travels, not how far away the touching point is.
    // At that moment the point must lie exactly one radius from the centre.
    const Vec3 centre = c.origin + c.dir * hit.distance;
    EXPECT_NEAR(distance(centre, hit.point), r, 1e-3f);
  }
  RaycastHit hit;
  // Passing at 1.01 leaves 0.51 to the side of the box, just more than the radius.
  EXPECT_FALSE(Physics::sphereCast({1.01f, 0, -10}, r, {0, 0, 1}, hit));
}

// A sweep that passes a box's edge within its radius reaches the box only through its growth by
// the radius: from either end of every axis, slightly aslant so that no axis runs flat.
TEST_F(PhysicsSphereCastTest, SweepsGrazeEdgesFromEverySide) {
  const float r = 0.5f;
  const float edge = 10 - 0.5f - std::sqrt(r * r - 0.3f * 0.3f);
  box("b", {0, 0, 0});
  auto set = [](Vec3& v, int i, float x) { (i == 0 ? v.x : i == 1 ? v.y : v.z) = x; };
  for (int axis = 0; axis < 3; ++axis)
    for (const float sign : {1.f, -1.f})
      for (const float off : {0.8f, -0.8f, 1.05f}) {
        SCOPED_TRACE(testing::Message() << "axis " << axis << " sign " << sign << " off " << off);
        // The offset is along the next axis, in the order x, y, z, x, so each axis serves once as
        // the way of travel and once as the side.
        const int side = (axis + 1) % 3;
        // The two entries for the travel and side axes are overwritten below, which leaves a small
        // slant on the third. Over the way of about 10 that drifts 0.02 at most.
        Vec3 origin{}, dir{0.001f, -0.002f, 0.0015f};
        set(origin, axis, -10 * sign);
        set(origin, side, off);
        set(dir, axis, sign);
        set(dir, side, 1e-4f * sign);  // stays beside the edge all the way
        dir = dir.normalized();
        RaycastHit hit;
        const bool found = Physics::sphereCast(origin, r, dir, hit);
        // An offset of 1.05 leaves 0.55 to the box's side, more than the radius, so the sweep must
        // miss.
        if (std::fabs(off) > 1) {
          EXPECT_FALSE(found);
          continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.gameObject()->name, "b");
        // The wide tolerance makes room for the slant, since the expected distance is worked out
        // for a straight path.
        EXPECT_NEAR(hit.distance, edge, 0.02f);
      }
}

// The near box reaches z = 0.5. A sphere at 0.8 with radius 0.5 reaches down to 0.3, so it
// overlaps at the start although its centre is outside, and the sweep goes on to the far box.
TEST_F(PhysicsSphereCastTest, CollidersItStartsInsideAreNotReported) {
  struct Case {
    const char* name;
    Vec3 origin;
    const char* expected;
  } cases[] = {
      {"centre inside the near box", {0, 0, 0}, "far"},
      {"sphere overlapping the near box", {0, 0, 0.8f}, "far"},
      {"clear of the near box", {0, 0, -2}, "near"},
  };
  box("near", {0, 0, 0});
  box("far", {0, 0, 10});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast(c.origin, 0.5f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject()->name, c.expected);
  }
}

TEST_F(PhysicsSphereCastTest, SweepsOtherShapes) {
  sphere("ball", {0, 0, 10}, 1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit));
  // The centre stops where both radii meet: 10 - 1 - 0.5 = 8.5. The touching point is on the ball,
  // at z = 9.
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
  EXPECT_TRUE(approx(hit.point, {0, 0, 9}, 1e-3f));
  hit.collider->gameObject().setActive(false);

  GameObject& g = object("ground", {});
  auto& m = g.addComponent<MeshCollider>();
  m.setMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}, {0, 1, 2});
  // The point (-4, 0) lies inside the triangle in the XZ plane, so the sphere meets the flat of it
  // after 5 - 0.5 = 4.5.
  ASSERT_TRUE(Physics::sphereCast({-4, 5, 0}, 0.5f, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_TRUE(approx(hit.normal, {0, 1, 0}, 1e-3f));
  // Starting on the mesh: not reported.
  EXPECT_FALSE(Physics::sphereCast({-4, 0.2f, 0}, 0.5f, {0, -1, 0}, hit));
}

class PhysicsOverlapSphereTest : public PhysicsFixture {};

TEST_F(PhysicsOverlapSphereTest, ReportsEveryColliderTouchingIt) {
  box("touching box", {1.4f, 0, 0});  // face at 0.9
  box("clear box", {0, 0, 3});
  sphere("touching sphere", {0, -1.9f, 0}, 1);
  auto& cap = object("capsule", {0, 0, -2}).addComponent<CapsuleCollider>();
  cap.setDirection(CapsuleCollider::kZAxis);  // reaches z = -0.5
  cap.setHeight(3);
  box("ignored layer", {0, 0.5f, 0}, {1, 1, 1}, Physics::kIgnoreRaycastLayer);
  box("corner clear", {1.6f, 1.6f, 0});  // corner 1.1 away on two axes: 1.56 from the centre

  std::vector<Collider*> found;
  EXPECT_EQ(Physics::overlapSphere({0, 0, 0}, 1, found), 3);
  std::vector<std::string> names;
  // The names are sorted because the test does not rely on the order in which colliders are
  // reported.
  for (Collider* c : found) names.push_back(c->gameObject().name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"capsule", "touching box", "touching sphere"}));

  // With all layers allowed, the box on the ignored layer joins the three found before.
  EXPECT_EQ(Physics::overlapSphere({0, 0, 0}, 1, Physics::kAllLayers).size(), 4u);
  EXPECT_EQ(Physics::overlapSphere({0, 0, 0}, 1, found, Physics::layerBit(2)), 1);
  // A radius that is not a number finds nothing, and the list still holding the last result must
  // be emptied as well.
  EXPECT_EQ(Physics::overlapSphere({0, 0, 0}, kNaN, found), 0);
  EXPECT_TRUE(found.empty());
}

// A mask whose layers hold a few colliders among many is answered from those few: what it finds
// must follow layers set at runtime, colliders coming and going, and objects switched off.
TEST_F(PhysicsOverlapSphereTest, RareLayersFollowChangesAmongManyColliders) {
  constexpr int kRare = 9, kOther = 10;
  for (int i = 0; i < 60; ++i) box("crowd", {static_cast<float>(i % 8), 0, i / 8.f});
  BoxCollider& a = box("a", {1, 0, 1}, {1, 1, 1}, kRare);
  box("b", {2, 0, 2}, {1, 1, 1}, kRare);
  // On the right layer but far out of reach, so answering from the layer's few colliders must
  // still check the distance.
  box("far", {40, 0, 0}, {1, 1, 1}, kRare);
  auto names = [&](LayerMask mask) {
    std::vector<Collider*> found;
    Physics::overlapSphere({1.5f, 0, 1.5f}, 3, found, mask);
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->gameObject().name);
    std::sort(out.begin(), out.end());
    return out;
  };
  using Names = std::vector<std::string>;
  step();
  EXPECT_EQ(names(Physics::layerBit(kRare)), (Names{"a", "b"}));
  EXPECT_TRUE(names(Physics::layerBit(kOther)).empty());

  // No step follows before the queries, so the search has to see the new layer by itself, both for
  // the layer left and for the one joined.
  a.gameObject().layer = kOther;  // set at runtime, as levels do
  EXPECT_EQ(names(Physics::layerBit(kRare)), (Names{"b"}));
  EXPECT_EQ(names(Physics::layerBit(kOther)), (Names{"a"}));
  EXPECT_EQ(names(Physics::layerBit(kRare) | Physics::layerBit(kOther)), (Names{"a", "b"}));

  BoxCollider& c = box("c", {1, 0, 2}, {1, 1, 1}, kRare);
  step();
  EXPECT_EQ(names(Physics::layerBit(kRare)), (Names{"b", "c"}));
  // Switching off counts at once, without a step.
  c.gameObject().setActive(false);
  EXPECT_EQ(names(Physics::layerBit(kRare)), (Names{"b"}));
  c.gameObject().setActive(true);
  step();
  EXPECT_EQ(names(Physics::layerBit(kRare)), (Names{"b", "c"}));
  eng.destroy(c.gameObject());
  step();
  EXPECT_EQ(names(Physics::layerBit(kRare)), (Names{"b"}));

  // Many on the layer: the trees answer, the same way.
  for (int i = 0; i < 40; ++i) box("more", {1.5f, 0, 1.5f}, {0.2f, 0.2f, 0.2f}, kRare);
  step();
  // The 40 new boxes and b make 41: a is on another layer, c is destroyed and the far one is out
  // of reach.
  EXPECT_EQ(names(Physics::layerBit(kRare)).size(), 41u);
}

// A hit names the part that was touched, not the body it belongs to, and the body is found through
// the part's attached rigidbody.
TEST_F(PhysicsOverlapSphereTest, CompoundBodyChildrenAreReportedOneByOne) {
  GameObject& body = object("body", {0, 0, 0});
  body.addComponent<Rigidbody>().setUseGravity(false);
  object("left", {-2, 0, 0}, &body.transform()).addComponent<BoxCollider>();
  object("right", {2, 0, 0}, &body.transform()).addComponent<BoxCollider>();
  std::vector<Collider*> found;
  ASSERT_EQ(Physics::overlapSphere({2, 0, 0}, 0.2f, found), 1);
  EXPECT_EQ(found[0]->gameObject().name, "right");
  EXPECT_EQ(found[0]->attachedRigidbody(), body.getComponent<Rigidbody>());
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({-2, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject()->name, "left");
  EXPECT_EQ(hit.rigidbody(), body.getComponent<Rigidbody>());
}

TEST_F(PhysicsOverlapSphereTest, CompoundBodyFollowsItsPartsComingAndGoing) {
  GameObject& body = object("body", {0, 0, 0});
  auto& rb = body.addComponent<Rigidbody>();
  // Without gravity the body stays where it is during steps, so the parts do not fall out of the
  // query's reach.
  rb.setUseGravity(false);
  GameObject& left = object("left", {-2, 0, 0}, &body.transform());
  left.addComponent<BoxCollider>();
  GameObject& right = object("right", {2, 0, 0}, &body.transform());
  right.addComponent<BoxCollider>();
  // The sphere of radius 3 reaches both parts at x = -2 and 2. It is asked right after most
  // changes, without a step, so switching parts or the body has to take effect at once.
  auto hits = [&] {
    std::vector<std::string> names;
    for (Collider* c : Physics::overlapSphere({0, 0, 0}, 3)) names.push_back(c->gameObject().name);
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(hits(), (std::vector<std::string>{"left", "right"}));
  left.setActive(false);
  EXPECT_EQ(hits(), (std::vector<std::string>{"right"}));
  left.setActive(true);
  right.getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_EQ(hits(), (std::vector<std::string>{"left"}));
  // Without the body the parts stay, as static colliders.
  rb.setEnabled(false);
  right.getComponent<BoxCollider>()->setEnabled(true);
  EXPECT_EQ(hits(), (std::vector<std::string>{"left", "right"}));
  EXPECT_EQ(left.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  // A part moved relative to its body moves with it.
  rb.setEnabled(true);
  // At x = 5 the part's near face is at 4.5, beyond the radius of 3, so only the left one remains.
  right.transform().setLocalPosition({5, 0, 0});
  step();
  EXPECT_EQ(hits(), (std::vector<std::string>{"left"}));
}

}  // namespace

namespace {

// Static colliders are synced only when their transform or an ancestor changed: each way of
// moving one must still reach the ray casts, also on the second and third move after a sync.
TEST_F(PhysicsRaycastTest, MovedStaticColliderIsSyncedEveryTime) {
  GameObject& root = object("root", {});
  GameObject& mid = object("mid", {}, &root.transform());
  BoxCollider& b = box("static", {0, 0, 5});
  b.transform().setParent(&mid.transform());
  GameObject& other = object("other", {0, 0, 0});
  step(3);  // idle steps in between: nothing to re-check, nothing lost
  struct Case {
    const char* name;
    std::function<void()> move;
    Vec3 expectHitFrom;  // a ray along +z from here hits the box's near face at distance 4.5
  };
  // Each case builds on the last. Under root and mid the box goes to (3, 0, 5), (4, 0, 5), (4, 2,
  // 5), (4, 2, 15) and (0, 2, 15). Re-parenting with false keeps the local position (4, 0, 5), so
  // under the other object at the origin that is where it lands, and its new parent then takes it
  // to (4, -3, 5).
  const Case cases[] = {
      {"own position", [&] { b.transform().setPosition({3, 0, 5}); }, {3, 0, 0}},
      {"own again", [&] { b.transform().translate({1, 0, 0}); }, {4, 0, 0}},
      {"parent", [&] { mid.transform().setLocalPosition({0, 2, 0}); }, {4, 2, 0}},
      {"grandparent", [&] { root.transform().setPosition({0, 0, 10}); }, {4, 2, 10}},
      {"grandparent again", [&] { root.transform().translate({-4, 0, 0}); }, {0, 2, 10}},
      {"re-parented", [&] { b.transform().setParent(&other.transform(), false); }, {4, 0, 0}},
      {"new parent", [&] { other.transform().setPosition({0, -3, 0}); }, {4, -3, 0}},
  };
  for (const Case& c : cases) {
    // Taken before the move, to show afterwards that the old place is free. That ray is 9 long:
    // when the grandparent moves the box 10 further along z, its face at 14.5 is still on the
    // ray's line, and a longer ray would hit it there.
    const Vec3 before = b.transform().position();
    c.move();
    step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(c.expectHitFrom, {0, 0, 1}, hit, 20)) << c.name;
    EXPECT_EQ(hit.collider.get(), &b) << c.name;
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << c.name;
    // The old place is empty now.
    EXPECT_FALSE(Physics::raycast(before - Vec3{0, 0, 5}, {0, 0, 1}, 9)) << c.name;
    // Idle steps between the moves, so the next change comes after steps that had nothing to sync
    // and must still be noticed.
    step(2);
  }
}

}  // namespace
