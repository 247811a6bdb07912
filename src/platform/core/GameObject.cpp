#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"

namespace engine {

GameObject::GameObject(Engine& e, std::string n) : name(std::move(n)), engine_(&e) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->owner_ = this;
  components_.reserve(4);  // a transform and a few more: one allocation, not one a growth
  marked(*t);
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Components go in reverse order of adding, the transform last.
  while (!components_.empty()) components_.pop_back();
}

void GameObject::setActive(bool active) { engine_->setActive(*this, active); }

void GameObject::attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component& ref = *c;
  marked(ref);
  components_.push_back(std::move(c));
  engine_->attached(ref);
}

bool GameObject::sendMessage(std::string_view method) {
  bool found = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    if (auto* b = components_[i]->asBehaviour())
      found = b->callMethod(method) || found;
  }
  return found;
}

}  // namespace engine
