// Hooks that change the hierarchy while the engine walks it: teardown, show/hide, wake.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

// A behaviour whose hooks run whatever the test gives them.
class Hooked : public Behaviour {
 public:
  using Fn = std::function<void(Hooked&)>;
  // An unset hook is skipped, so a test fills in only the one it needs.
  Fn onAwake, onEnabled, onDisabled, onDestroyed;
  int awakes = 0, enables = 0, disables = 0;
  void awake() override {
    // The count goes up before the hook runs, so it is already right while the hook changes the
    // hierarchy.
    ++awakes;
    if (onAwake) onAwake(*this);
  }
  void onEnable() override {
    ++enables;
    if (onEnabled) onEnabled(*this);
  }
  void onDisable() override {
    ++disables;
    if (onDisabled) onDisabled(*this);
  }
  void onDestroy() override {
    if (onDestroyed) onDestroyed(*this);
  }
};

// Stands in for a service whose teardown callback (a trigger exit) runs game code.
struct TeardownListener : EngineSystem {
  explicit TeardownListener(Engine&) {}
  std::function<void(Component&)> onDestroyed;
  void componentDestroyed(Component& c) override {
    if (onDestroyed) onDestroyed(c);
  }
};

// Every object the engine still knows must be alive and consistently linked.
void expectHierarchySound(Engine& eng) {
  // Walks down from the roots and checks each parent link against the transform it was reached
  // through. The total must then equal the engine's own count: an object that is counted but hangs
  // under no root, or one that is listed twice, makes the two differ.
  size_t reachable = 0;
  std::function<void(Transform&, Transform*)> walk = [&](Transform& t, Transform* parent) {
    ++reachable;
    EXPECT_EQ(t.parent(), parent) << t.gameObject().name;
    EXPECT_FALSE(t.gameObject().destroyPending()) << t.gameObject().name;
    for (Transform* c : t.children()) walk(*c, &t);
  };
  for (Transform* r : eng.roots()) walk(*r, nullptr);
  EXPECT_EQ(reachable, eng.objectCount());
}

// When picks the callback the change is made from, Change picks what is done to the hierarchy
// there.
enum class When { Disable, Destroy, ServiceTeardown };
enum class Change { ChildToRoot, NewChildUnderDying, LivingObjectUnderDying, NewRootObject };

struct TeardownCase {
  const char* name;
  When when;
  Change change;
};

class TeardownTest : public ::testing::TestWithParam<TeardownCase> {
 protected:
  Engine eng;
};

// Destroys parent while a teardown callback of its child alters the tree. Afterwards the dying
// subtree must be gone together with anything moved or created under it, and everything outside it
// must still be properly linked.
TEST_P(TeardownTest, HierarchyChangedByTeardownHooksIsFreedOrKeptWhole) {
  const TeardownCase& tc = GetParam();
  auto& bystander = eng.createObject("bystander");
  // Held by Ref because one case moves it under the dying child, where it is destroyed as well; a
  // plain reference could not be asked about that afterwards.
  Ref<GameObject> outsider(eng.createObject("outsider"));
  auto& parent = eng.createObject("parent");
  auto& child = eng.createObject("child", &parent.transform());
  // Comes after child in the parent's list, so the teardown still has an object to reach once
  // child has changed that list.
  eng.createObject("sibling", &parent.transform());
  Ref<GameObject> made;
  bool done = false;
  auto act = [&](GameObject& dying) {
    // Only the first call makes the change, so each case tests exactly one.
    if (done) return;
    done = true;
    switch (tc.change) {
      case Change::ChildToRoot:
        // Leaving for the root does not rescue the object: it was already dying, and childRef must
        // still read empty.
        dying.transform().setParent(nullptr);
        break;
      case Change::NewChildUnderDying:
        made = &eng.createObject("late", &dying.transform());
        break;
      case Change::LivingObjectUnderDying:
        outsider->transform().setParent(&dying.transform());
        break;
      case Change::NewRootObject:
        made = &eng.createObject("debris");
        break;
    }
  };
  auto& h = child.addComponent<Hooked>();
  if (tc.when == When::Disable) h.onDisabled = [&](Hooked& b) { act(b.gameObject()); };
  if (tc.when == When::Destroy) h.onDestroyed = [&](Hooked& b) { act(b.gameObject()); };
  if (tc.when == When::ServiceTeardown)
    eng.service<TeardownListener>().onDestroyed = [&](Component& c) {
      // The callback takes any component, so the address comparison limits the change to the
      // moment when the child's Hooked is torn down.
      if (&c == &h) act(c.gameObject());
    };

  Ref<GameObject> childRef(child);
  eng.destroy(parent);
  // destroy only marks the objects; they are freed in the course of this frame, so the references
  // are checked after it.
  eng.frame(1.f / 60);

  // The dying subtree goes whole, whatever its hooks did to it; what they put under it goes too.
  EXPECT_FALSE(childRef);
  if (tc.change == Change::NewChildUnderDying) {
    EXPECT_FALSE(made);
  }
  if (tc.change == Change::LivingObjectUnderDying) {
    EXPECT_FALSE(outsider);
  }
  if (tc.change == Change::NewRootObject) {
    EXPECT_TRUE(made);  // not part of the subtree
  }
  // Compared by address, so another object that happened to have the same name would not pass.
  EXPECT_EQ(eng.find("bystander"), &bystander);
  expectHierarchySound(eng);
  // One more frame runs over the engine's lists after the teardown, where a leftover link to a
  // freed object would be followed.
  eng.frame(1.f / 60);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TeardownTest,
    ::testing::Values(
        TeardownCase{"DisableMovesChildToRoot", When::Disable, Change::ChildToRoot},
        TeardownCase{"DestroyMovesChildToRoot", When::Destroy, Change::ChildToRoot},
        TeardownCase{"DestroyCreatesChild", When::Destroy, Change::NewChildUnderDying},
        TeardownCase{"DisableCreatesChild", When::Disable, Change::NewChildUnderDying},
        TeardownCase{"DestroyAdoptsLivingObject", When::Destroy, Change::LivingObjectUnderDying},
        TeardownCase{"ServiceMovesChildToRoot", When::ServiceTeardown, Change::ChildToRoot},
        TeardownCase{"ServiceCreatesChild", When::ServiceTeardown, Change::NewChildUnderDying},
        TeardownCase{"DestroyCreatesRootObject", When::Destroy, Change::NewRootObject}),
    [](const auto& info) { return std::string(info.param.name); });

// The behaviour of the old scene creates an object in each of its two teardown hooks, in the
// middle of the scene switch. Both belong to the scene that is going and must go with it, while
// the object marked to survive is kept.
TEST(SceneTeardown, ObjectsMadeByOldSceneHooksDoNotReachTheNewScene) {
  Engine eng;
  eng.registerScene("Old", [](Engine& e) {
    auto& g = e.createObject("old");
    auto& h = g.addComponent<Hooked>();
    h.onDisabled = [](Hooked& b) { b.engine().createObject("fromDisable"); };
    h.onDestroyed = [](Hooked& b) { b.engine().createObject("fromDestroy"); };
  });
  eng.registerScene("New", [](Engine& e) { e.createObject("new"); });
  // Scenes are numbered in the order they were registered, so 0 is Old.
  eng.loadSceneNow(0);
  auto& keeper = eng.createObject("keeper");
  eng.dontDestroyOnLoad(keeper);
  eng.loadScene("New");
  // loadScene only files the request; the old scene is torn down and the new one built in this
  // frame.
  eng.frame(1.f / 60);
  EXPECT_EQ(eng.find("old"), nullptr);
  EXPECT_EQ(eng.find("fromDisable"), nullptr);
  EXPECT_EQ(eng.find("fromDestroy"), nullptr);
  EXPECT_NE(eng.find("new"), nullptr);
  EXPECT_NE(eng.find("keeper"), nullptr);
  expectHierarchySound(eng);
}

// A child that re-parents itself in its own hook (a shot leaving its gun) must not make the walk
// skip the next sibling.
enum class Walk { Show, Hide, Instantiate };
// The names are picked by enum value, so their order must follow that of Walk.
std::string walkName(Walk w) {
  static const char* names[] = {"Show", "Hide", "Instantiate"};
  return names[static_cast<int>(w)];
}

class SiblingWalkTest : public ::testing::TestWithParam<Walk> {};

// Three children share a parent and the first moves itself to the root from its own hook. That
// shortens the list being walked, and a walk by plain index would then step over next; both
// remaining children must still get their hooks exactly once.
TEST_P(SiblingWalkTest, ChildLeavingInItsHookDoesNotSkipTheNextSibling) {
  const Walk walk = GetParam();
  Engine eng;
  auto& parent = eng.createObject("parent");
  // Hidden before the children get their components, so that their first awake happens inside the
  // setActive(true) under test.
  if (walk == Walk::Show) parent.setActive(false);
  auto& leaver = eng.createObject("leaver", &parent.transform());
  auto& next = eng.createObject("next", &parent.transform());
  auto& last = eng.createObject("last", &parent.transform());
  auto& hl = leaver.addComponent<Hooked>();
  auto leave = [](Hooked& b) { b.transform().setParent(nullptr); };
  if (walk == Walk::Hide)
    hl.onDisabled = leave;
  else
    hl.onEnabled = leave;
  auto& hn = next.addComponent<Hooked>();
  auto& hz = last.addComponent<Hooked>();
  // Under an active parent addComponent has already run awake and onEnable, so the counts would
  // start at 1. Set back to zero, they show only what the walk itself does.
  hn.awakes = hn.enables = hz.awakes = hz.enables = 0;  // copies start from these

  // With an active template the copy's leaver leaves on its first activation, inside the wake
  // walk of instantiate (the template's own leaver woke before it had the hook).
  GameObject* root = &parent;
  switch (walk) {
    case Walk::Show:
      parent.setActive(true);
      break;
    case Walk::Hide:
      parent.setActive(false);
      break;
    case Walk::Instantiate:
      // The checks below then look under the copy, not under the template.
      root = &eng.instantiate(parent, Vec3{}, Quat{});
      break;
  }
  const bool shown = walk != Walk::Hide;
  // The leaver is not looked up, since it no longer hangs under this root; only the two after it
  // matter here.
  for (const char* name : {"next", "last"}) {
    Transform* t = root->transform().find(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->gameObject().activeInHierarchy(), shown) << name;
    auto* h = t->gameObject().getComponent<Hooked>();
    if (shown) {
      EXPECT_EQ(h->awakes, 1) << name;
      EXPECT_EQ(h->enables, 1) << name;
    } else {
      EXPECT_EQ(h->disables, 1) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Walks, SiblingWalkTest,
                         ::testing::Values(Walk::Show, Walk::Hide, Walk::Instantiate),
                         [](const auto& info) { return walkName(info.param); });

// While a parent's awake and onEnable run, its children already read as active: finding their
// components, starting their sequences and spawning under them all work.
enum class Activation { SetActive, Reparent };

class ActivationOrderTest : public ::testing::TestWithParam<Activation> {};

class Spawner : public Behaviour {
 public:
  int ticks = 0;
  // Endless: counts one, then waits for the next frame, so ticks tells how often the sequence has
  // run.
  Co tick() {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  }
};

// Makes level inactive, then active again in one of two ways, and uses its child from inside the
// parent's onEnable. If children were switched on only after the parent's hooks, the search, the
// sequence and the spawned copy would all meet an inactive object.
TEST_P(ActivationOrderTest, ChildrenReadActiveDuringTheParentsHooks) {
  Engine eng;
  auto& hidden = eng.createObject("hidden");
  // Keeps the template asleep while its own active flag stays on: a copy placed under an active
  // parent therefore wakes at once, although the template itself does not.
  hidden.setActive(false);
  auto& tmpl = eng.createObject("enemy", &hidden.transform());
  auto& tmplHook = tmpl.addComponent<Hooked>();
  (void)tmplHook;

  auto& level = eng.createObject("level");
  auto& spawnPoint = eng.createObject("spawnPoint", &level.transform());
  auto& child = spawnPoint.addComponent<Spawner>();
  auto& h = level.addComponent<Hooked>();
  if (GetParam() == Activation::SetActive) {
    level.setActive(false);
  } else {
    // Under hidden, level is inactive through its parent and keeps its own flag, so moving it back
    // to the root is enough to activate it.
    level.transform().setParent(&hidden.transform());
  }
  // level was active when the component was added and has woken already; from here on only the
  // activation under test is counted.
  h.awakes = h.enables = 0;

  // Filled in inside the hook and checked after the activation, so the values show the state at
  // that moment and not the final one.
  struct Seen {
    bool childActive = false;
    size_t spawnersFound = 0;
    bool sequenceStarted = false;
    Ref<GameObject> spawned;
  } seen;
  h.onEnabled = [&](Hooked&) {
    seen.childActive = spawnPoint.activeInHierarchy();
    std::vector<Spawner*> found;
    // Expected to find one Spawner, the one on spawnPoint.
    level.getComponentsInChildren<Spawner>(found);
    seen.spawnersFound = found.size();
    seen.sequenceStarted = static_cast<bool>(child.startCoroutine(child.tick()));
    seen.spawned = &eng.instantiate(tmpl, &spawnPoint.transform());
  };

  if (GetParam() == Activation::SetActive)
    level.setActive(true);
  else
    level.transform().setParent(nullptr);

  EXPECT_EQ(h.enables, 1);
  EXPECT_TRUE(seen.childActive);
  EXPECT_EQ(seen.spawnersFound, 1u);
  EXPECT_TRUE(seen.sequenceStarted);
  ASSERT_TRUE(seen.spawned);
  EXPECT_TRUE(seen.spawned->activeInHierarchy());
  auto* copyHook = seen.spawned->getComponent<Hooked>();
  ASSERT_NE(copyHook, nullptr);
  EXPECT_EQ(copyHook->awakes, 1);  // the copy was woken, not left asleep
  EXPECT_EQ(copyHook->enables, 1);
  eng.frame(1.f / 60);
  eng.frame(1.f / 60);
  // Two frames have run the sequence at least twice. Whether the start itself already counts one
  // is left open, so a higher number passes too.
  EXPECT_GE(child.ticks, 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, ActivationOrderTest,
                         ::testing::Values(Activation::SetActive, Activation::Reparent),
                         [](const auto& info) -> std::string {
                           return info.param == Activation::SetActive ? "SetActive" : "Reparent";
                         });

}  // namespace
