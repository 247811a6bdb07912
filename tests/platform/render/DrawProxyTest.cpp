// The draw registry holds a proxy for exactly the drawing components that are enabled on active
// objects, whatever switches them on and off; the main camera and light are picked from it in
// scene order, not in the order the proxies came in.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/DrawRegistry.h"
#include "platform/core/Engine.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"

using namespace engine;

namespace {

struct Kind {
  const char* name;
  DrawKind kind;
  std::function<Behaviour&(GameObject&)> add;
};

const Kind kKinds[] = {
    {"mesh", DrawKind::Mesh,
     [](GameObject& g) -> Behaviour& { return g.addComponent<MeshRenderer>(); }},
    {"particles", DrawKind::Particles,
     [](GameObject& g) -> Behaviour& { return g.addComponent<ParticleSystem>(); }},
    {"light", DrawKind::Light, [](GameObject& g) -> Behaviour& { return g.addComponent<Light>(); }},
    {"camera", DrawKind::Camera,
     [](GameObject& g) -> Behaviour& { return g.addComponent<Camera>(); }},
    {"widget", DrawKind::Interface,
     [](GameObject& g) -> Behaviour& { return g.addComponent<Image>(); }},
};

struct DrawProxyTest : ::testing::Test {
  Engine eng;
  DrawRegistry& registry = eng.service<DrawRegistry>();
  void frame() { eng.frame(1.f / 60); }
  // Whether exactly `c` is registered under `kind`.
  bool registered(DrawKind kind, const Component& c) {
    int seen = 0;
    for (const DrawProxy* p : registry.proxies(kind)) seen += &p->owner() == &c ? 1 : 0;
    EXPECT_LE(seen, 1) << "entered twice";
    return seen == 1 && registry.count(kind) == registry.proxies(kind).size();
  }
};

TEST_F(DrawProxyTest, EnteredWhileEnabledOnAnActiveObjectAndWithdrawnOtherwise) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    GameObject& parent = eng.createObject(std::string(k.name) + "-parent");
    GameObject& obj = eng.createObject(k.name, &parent.transform());
    Behaviour& c = k.add(obj);
    EXPECT_TRUE(registered(k.kind, c)) << "added to an active object";

    c.setEnabled(false);
    EXPECT_FALSE(registered(k.kind, c)) << "disabled";
    c.setEnabled(true);
    EXPECT_TRUE(registered(k.kind, c)) << "enabled again";

    obj.setActive(false);
    EXPECT_FALSE(registered(k.kind, c)) << "object hidden";
    obj.setActive(true);
    EXPECT_TRUE(registered(k.kind, c)) << "object shown again";

    parent.setActive(false);
    EXPECT_FALSE(registered(k.kind, c)) << "parent hidden";
    c.setEnabled(false);
    parent.setActive(true);
    EXPECT_FALSE(registered(k.kind, c)) << "parent shown, component still off";
    c.setEnabled(true);
    EXPECT_TRUE(registered(k.kind, c)) << "parent shown, component on";

    // A copy has a proxy of its own; destroying one leaves the other.
    GameObject& copy = eng.instantiate(obj);
    Behaviour* copied = copy.getComponent<Behaviour>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(registered(k.kind, *copied));
    EXPECT_EQ(registry.count(k.kind), 2u);
    eng.destroy(copy);
    frame();
    EXPECT_EQ(registry.count(k.kind), 1u);
    EXPECT_TRUE(registered(k.kind, c));

    eng.destroy(c);
    frame();
    EXPECT_EQ(registry.count(k.kind), 0u) << "component destroyed";
    eng.destroy(parent);
    frame();
  }
}

TEST_F(DrawProxyTest, AComponentAddedUnderAnInactiveParentEntersOnlyWhenItShows) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    GameObject& parent = eng.createObject("parent");
    parent.setActive(false);
    GameObject& obj = eng.createObject("obj", &parent.transform());
    Behaviour& c = k.add(obj);
    EXPECT_FALSE(registered(k.kind, c));
    // Moved out from under the hidden parent, it shows.
    obj.transform().setParent(nullptr);
    EXPECT_TRUE(registered(k.kind, c));
    obj.transform().setParent(&parent.transform());
    EXPECT_FALSE(registered(k.kind, c));
    eng.destroy(parent);
    frame();
    EXPECT_EQ(registry.count(k.kind), 0u);
  }
}

TEST_F(DrawProxyTest, ManyTogglesKeepOneEntryEachAndTheirOrder) {
  // Pools switch effects on and off all the time: the list must neither grow nor reorder.
  GameObject& a = eng.createObject("a");
  GameObject& b = eng.createObject("b");
  a.addComponent<MeshRenderer>();
  b.addComponent<MeshRenderer>();
  GameObject& blast = eng.createObject("blast");
  blast.addComponent<MeshRenderer>();
  for (int i = 0; i < 1000; ++i) {
    blast.setActive(false);
    blast.setActive(true);
  }
  const auto& list = registry.proxies(DrawKind::Mesh);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->owner().gameObject().name, "a");
  EXPECT_EQ(list[1]->owner().gameObject().name, "b");
  EXPECT_EQ(list[2]->owner().gameObject().name, "blast");
}

TEST_F(DrawProxyTest, MainCameraAndLightFollowSceneOrderNotRegistrationOrder) {
  GameObject& rig = eng.createObject("rig");
  GameObject& first = eng.createObject("first", &rig.transform());
  GameObject& second = eng.createObject("second", &rig.transform());
  for (GameObject* g : {&first, &second}) {
    g->tag = "MainCamera";
    g->addComponent<Camera>();
    g->addComponent<Light>();
  }
  EXPECT_EQ(Camera::main(eng)->gameObject().name, "first");
  EXPECT_EQ(Light::main(eng)->gameObject().name, "first");
  // Switched off and on again, the first comes back last in the registry but still first in
  // the scene.
  first.setActive(false);
  EXPECT_EQ(Camera::main(eng)->gameObject().name, "second");
  EXPECT_EQ(Light::main(eng)->gameObject().name, "second");
  first.setActive(true);
  EXPECT_EQ(Camera::main(eng)->gameObject().name, "first");
  EXPECT_EQ(Light::main(eng)->gameObject().name, "first");
  second.transform().setSiblingIndex(0);
  EXPECT_EQ(Camera::main(eng)->gameObject().name, "second");
  EXPECT_EQ(Light::main(eng)->gameObject().name, "second");

  // An object whose destroy is pending (its parent's, here) no longer counts this frame.
  GameObject& holder = eng.createObject("holder", &rig.transform());
  holder.transform().setSiblingIndex(0);
  GameObject& early = eng.createObject("early", &holder.transform());
  early.tag = "MainCamera";
  early.addComponent<Camera>();
  EXPECT_EQ(Camera::main(eng)->gameObject().name, "early");
  eng.destroy(holder);
  EXPECT_EQ(Camera::main(eng)->gameObject().name, "second");
}

}  // namespace
