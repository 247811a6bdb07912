/*
 * Keeps one table of named builder functions for the whole program and runs a builder on request
 * to create its object; adding a name twice replaces the earlier builder.
 */
#include "services/Resources.h"

#include <map>

namespace {

// Created on first use, so add() also works during static initialisation. std::less<> allows
// lookups by string_view without building a string.
std::map<std::string, Resources::Builder, std::less<>>& store() {
  static std::map<std::string, Resources::Builder, std::less<>> s;
  return s;
}

}  // namespace

void Resources::add(std::string name, Builder builder) {
  store()[std::move(name)] = std::move(builder);
}

void Resources::remove(std::string_view name) {
  if (auto it = store().find(name); it != store().end()) store().erase(it);
}

bool Resources::has(std::string_view name) {
  return store().find(name) != store().end();
}

// Returns null for an unknown name or an empty builder.
engine::GameObject* Resources::instantiate(engine::Engine& e, std::string_view name) {
  auto it = store().find(name);
  if (it == store().end() || !it->second) return nullptr;
  return &it->second(e);
}
