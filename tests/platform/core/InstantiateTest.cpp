#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

int g_awakes = 0;

class Linker : public Behaviour {
 public:
  Ref<GameObject> inside;
  Ref<GameObject> outside;
  std::vector<Ref<Transform>> list;
  int value = 0;
  void awake() override { ++g_awakes; }
};

struct InstantiateTest : ::testing::Test {
  void SetUp() override { g_awakes = 0; }
  Engine eng;
};

TEST_F(InstantiateTest, DeepCopyRemapsInnerReferencesAndKeepsOuterOnes) {
  auto& world = eng.createObject("world");
  auto& tmpl = eng.createObject("Blast");
  auto& part = eng.createObject("part", &tmpl.transform());
  part.transform().setLocalPosition({0, 1, 0});
  auto& link = tmpl.addComponent<Linker>();
  link.inside = &part;
  link.outside = &world;
  link.list = {Ref<Transform>(part.transform()), Ref<Transform>(world.transform())};
  link.value = 42;
  tmpl.tag = "Traffic";
  tmpl.layer = 9;

  GameObject& copy = eng.instantiate(tmpl, {10, 0, 0}, Quat::euler(0, 90, 0));
  auto* cl = copy.getComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  EXPECT_NE(cl, &link);
  EXPECT_EQ(cl->value, 42);
  EXPECT_EQ(copy.tag, "Traffic");
  EXPECT_EQ(copy.layer, 9);
  ASSERT_EQ(copy.transform().childCount(), 1);
  GameObject& copiedPart = copy.transform().child(0)->gameObject();
  EXPECT_EQ(cl->inside.get(), &copiedPart);
  EXPECT_EQ(cl->outside.get(), &world);
  EXPECT_EQ(cl->list[0].get(), &copiedPart.transform());
  EXPECT_EQ(cl->list[1].get(), &world.transform());
  EXPECT_EQ(g_awakes, 2);  // the template's and the copy's
  EXPECT_EQ(link.inside.get(), &part);  // the template is untouched
  EXPECT_TRUE(approx(copy.transform().position(), {10, 0, 0}));
  // The child keeps its local offset, turned with the new root: up stays up.
  EXPECT_TRUE(approx(copiedPart.transform().position(), {10, 1, 0}));
}

// A callback's plain reference stays on what it named, inside the tree or not, and reads as
// empty once that is destroyed; a copy of a callback holding one keeps it off the heap.
TEST_F(InstantiateTest, LooseReferencesAreCopiedAsTheyAre) {
  struct Holder : Behaviour {
    LooseRef<GameObject> named;
    std::function<GameObject*()> call;
  };
  auto& tmpl = eng.createObject("t");
  auto& part = eng.createObject("part", &tmpl.transform());
  auto& h = tmpl.addComponent<Holder>();
  h.named = &part;
  h.call = [r = LooseRef<GameObject>(&part)] { return r.get(); };
  static_assert(std::is_trivially_copyable_v<LooseRef<GameObject>>);

  GameObject& copy = eng.instantiate(tmpl);
  auto* ch = copy.getComponent<Holder>();
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->named.get(), &part);
  EXPECT_EQ(ch->call(), &part);

  eng.destroy(part);
  eng.frame(0);
  EXPECT_EQ(ch->named.get(), nullptr);
  EXPECT_FALSE(ch->named);
  EXPECT_EQ(ch->call(), nullptr);
}

TEST_F(InstantiateTest, InactiveTemplateGivesInactiveCopyThatWakesOnActivation) {
  auto& tmpl = eng.createObject("t");
  tmpl.setActive(false);
  tmpl.addComponent<Linker>();
  GameObject& copy = eng.instantiate(tmpl, {}, {});
  EXPECT_FALSE(copy.activeSelf());
  EXPECT_EQ(g_awakes, 0);
  copy.setActive(true);
  EXPECT_EQ(g_awakes, 1);
}

TEST_F(InstantiateTest, CopyOfACopyAndDestroyedTemplate) {
  auto& tmpl = eng.createObject("t");
  auto& child = eng.createObject("c", &tmpl.transform());
  tmpl.addComponent<Linker>().inside = &child;
  GameObject& a = eng.instantiate(tmpl, {}, {});
  GameObject& b = eng.instantiate(a, {}, {});
  EXPECT_EQ(b.getComponent<Linker>()->inside.get(), &b.transform().child(0)->gameObject());
  Ref<GameObject> bref(b);
  eng.destroy(tmpl);
  eng.destroy(a);
  eng.frame(1.f / 60);
  ASSERT_TRUE(bref);
  EXPECT_TRUE(b.getComponent<Linker>()->inside);
}

TEST_F(InstantiateTest, ParentedCopyKeepsLocalPose) {
  auto& holder = eng.createObject("holder");
  holder.transform().setPosition({5, 0, 0});
  auto& tmpl = eng.createObject("t");
  tmpl.transform().setLocalPosition({1, 2, 3});
  GameObject& copy = eng.instantiate(tmpl, &holder.transform());
  EXPECT_EQ(copy.transform().parent(), &holder.transform());
  EXPECT_TRUE(approx(copy.transform().localPosition(), {1, 2, 3}));
  EXPECT_TRUE(approx(copy.transform().position(), {6, 2, 3}));
}

// The copy's hooks see it where it will stand, and what read its pose then (physics does, on
// enable) is told of the final touch afterwards.
class PoseProbe : public Behaviour {
 public:
  Vec3 atAwake{};
  uint32_t versionAtAwake = 0;
  void awake() override {
    atAwake = transform().position();
    versionAtAwake = transform().worldVersion();
  }
};

TEST_F(InstantiateTest, ParentedCopyIsWokenAtItsPoseAndCountsAsMoved) {
  auto& holder = eng.createObject("holder");
  holder.transform().setPosition({5, 0, 0});
  auto& tmpl = eng.createObject("t");
  tmpl.setActive(false);
  tmpl.addComponent<PoseProbe>();
  tmpl.transform().setLocalPosition({1, 2, 3});
  tmpl.setActive(true);
  GameObject& copy = eng.instantiate(tmpl, &holder.transform());
  const PoseProbe& probe = *copy.getComponent<PoseProbe>();
  EXPECT_TRUE(approx(probe.atAwake, {6, 2, 3}));
  EXPECT_NE(copy.transform().worldVersion(), probe.versionAtAwake);
}

}  // namespace

// Copies' names are built in buffers kept from destroyed objects and made at scene loads: what
// a buffer held before must never show through, whatever the lengths.
TEST_F(InstantiateTest, CopiesAreNamedExactlyWhateverBufferTheirNameReuses) {
  const std::string longest(40, 'x');
  eng.registerScene("Field", [&](Engine& e) {
    for (int i = 0; i < 3; ++i) e.createObject("left over from the last scene " + longest);
  });
  eng.loadSceneNow(0);
  struct Case {
    std::string root, child;
  };
  const Case cases[] = {
      {"Blast", "Sparks"},                               // both in a string's own room
      {"CoinAnimation", "CoinAnimationSparkles"},        // root long only with its suffix
      {"A rather long template name", "a part"},         // long root, short part
      {"Short", "A part with a name well past any buffer: " + longest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    // Long-named objects die first, so their buffers are the ones handed out.
    eng.destroy(eng.createObject(longest + " soon gone"));
    eng.frame(1.f / 60);
    auto& tmpl = eng.createObject(c.root);
    eng.createObject(c.child, &tmpl.transform());
    GameObject& copy = eng.instantiate(tmpl, {}, Quat::identity());
    EXPECT_EQ(copy.name, c.root + "(Clone)");
    ASSERT_EQ(copy.transform().childCount(), 1);
    EXPECT_EQ(copy.transform().child(0)->gameObject().name, c.child);
  }
}

namespace {
class Marker : public Behaviour {};
class OtherMarker : public Behaviour {};
}  // namespace

// Walks that look for some types of component skip objects whose marks hold none of theirs:
// a copy, and each part of it, must carry the marks of what it was given.
TEST_F(InstantiateTest, ACopyAndItsPartsAreMarkedWithTheTypesOfTheirComponents) {
  const uint64_t marker = GameObject::typeMark(typeid(Marker));
  const uint64_t other = GameObject::typeMark(typeid(OtherMarker));
  const uint64_t transform = GameObject::typeMark(typeid(Transform));
  auto& tmpl = eng.createObject("tmpl");
  tmpl.addComponent<Marker>();
  auto& part = eng.createObject("part", &tmpl.transform());
  part.addComponent<OtherMarker>();
  for (GameObject* g : {&tmpl, &part}) EXPECT_TRUE(g->mayHoldAnyOf(transform)) << g->name;
  EXPECT_TRUE(tmpl.mayHoldAnyOf(marker));
  EXPECT_TRUE(part.mayHoldAnyOf(other));

  GameObject& copy = eng.instantiate(tmpl);
  GameObject& copiedPart = copy.transform().child(0)->gameObject();
  EXPECT_TRUE(copy.mayHoldAnyOf(marker));
  EXPECT_TRUE(copy.mayHoldAnyOf(transform));
  EXPECT_TRUE(copiedPart.mayHoldAnyOf(other));
  // A mark outlives its component: a look at the components then finds nothing, and no more.
  eng.destroy(*copy.getComponent<Marker>());
  eng.frame(0);
  EXPECT_EQ(copy.getComponent<Marker>(), nullptr);
  EXPECT_TRUE(copy.mayHoldAnyOf(marker));
}

// What keeps an answer by tag looks at the count of changes to and from that tag.
TEST_F(InstantiateTest, ATagsChangesAreCountedWhenSetLeftOrCopied) {
  const char* tag = "CountedTag";
  auto& g = eng.createObject("g");
  uint64_t seen = TagField::changes(tag);
  auto changed = [&] {
    const uint64_t now = TagField::changes(tag);
    const bool moved = now != seen;
    seen = now;
    return moved;
  };
  g.tag = tag;
  EXPECT_TRUE(changed()) << "taken";
  g.tag = std::string(tag);
  EXPECT_FALSE(changed()) << "set again to the same";
  eng.instantiate(g);
  EXPECT_TRUE(changed()) << "copied";
  g.tag = "Untagged";
  EXPECT_TRUE(changed()) << "left";
  EXPECT_EQ(g.tag, "Untagged");
  EXPECT_TRUE(g.compareTag("Untagged"));
}
