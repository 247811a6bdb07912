/*
 * Gives each physics test a live engine, short ways to place colliders in it, and a text log of
 * the events they receive. A test places its objects, attaches recorders with record(), advances
 * time with step(), then drains the log with take() or takeSorted(). Recorders attached through
 * record() share the fixture's one list, so it holds the events of different objects in the order
 * they arrived.
 */
#pragma once
// Scene-building helpers shared by the physics tests.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace physics_test {

using namespace engine;

// Writes "object:event:other" for every physics event its object receives.
class EventRecorder : public Behaviour {
 public:
  // Borrowed from the fixture; while it is null, events are not logged.
  std::vector<std::string>* events = nullptr;
  // Overwritten by each collision enter; trigger events leave it alone.
  Collision last;
  void onTriggerEnter(Collider& other) override { note("enter", other); }
  void onTriggerExit(Collider& other) override { note("exit", other); }
  void onCollisionEnter(Collision& c) override {
    last = c;
    note("collide", *c.collider);
  }

 private:
  void note(const char* what, Collider& other) {
    if (events) events->push_back(gameObject().name + ":" + what + ":" + other.gameObject().name);
  }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  // The position is in world space, also when a parent is given.
  GameObject& object(const std::string& name, Vec3 pos, Transform* parent = nullptr) {
    GameObject& g = eng.createObject(name, parent);
    g.transform().setPosition(pos);
    return g;
  }
  BoxCollider& box(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}, int layer = 0) {
    GameObject& g = object(name, pos);
    g.layer = layer;
    auto& b = g.addComponent<BoxCollider>();
    b.setSize(size);
    return b;
  }
  SphereCollider& sphere(const std::string& name, Vec3 pos, float radius) {
    auto& s = object(name, pos).addComponent<SphereCollider>();
    s.setRadius(radius);
    return s;
  }
  EventRecorder& record(GameObject& g) {
    auto& r = g.addComponent<EventRecorder>();
    r.events = &events;
    return r;
  }
  // Each frame lasts exactly one fixed step, so n frames advance physics by n steps; 0 does
  // nothing.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) eng.frame(Time::kFixedDeltaTime);
  }
  // Empties the log, so the next call returns only what came later. Tests also call it to drop
  // events left over from cleaning up between cases.
  std::vector<std::string> take() {
    auto e = events;
    events.clear();
    return e;
  }
  // Which of a pair hears first is not part of the contract.
  std::vector<std::string> takeSorted() {
    auto e = take();
    std::sort(e.begin(), e.end());
    return e;
  }

  // Before the engine: its teardown may still report exits to the recorders.
  std::vector<std::string> events;
  Engine eng;
};

}  // namespace physics_test
