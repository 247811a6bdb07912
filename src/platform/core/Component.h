#pragma once
#include <memory>

#include "platform/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Engine;
class Behaviour;

// Something attached to a scene object. Copies (made by instantiate) start detached; the
// engine attaches them to the copy of the owner.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& o) : Object(o) {}
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  // Cheaper than a dynamic_cast on the activation paths, which visit every component.
  virtual Behaviour* asBehaviour() { return nullptr; }

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;

 private:
  friend class GameObject;
  friend class Engine;
  using Cloner = std::unique_ptr<Component> (*)(const Component&);
  GameObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
  bool destroyPending_ = false;
};

}  // namespace engine
