/*
 * Builds scene objects and user-interface pieces in code. The helpers all go through object(),
 * which creates and poses the object, then add components, fill them in and return the object or
 * component for the caller to adjust further.
 */
#include "content/SceneBuilder.h"

#include "gameplay/Toolkit_SoundManager.h"

namespace content {
namespace {

// Every button clicks, through the sound manager when the scene has one.
void clickSound() {
  // Looked up at each click, so a button built before the sound manager exists still sounds once
  // there is one.
  if (Toolkit_SoundManager* s = Toolkit_SoundManager::instance) s->PlayBtnSound();
}

}  // namespace

using engine::Color;
using engine::GameObject;
using engine::Rect;

GameObject& SceneBuilder::object(std::string name, GameObject* parent, engine::Vec3 position,
                                 engine::Vec3 euler) {
  GameObject& g = e_.createObject(std::move(name), parent ? &parent->transform() : nullptr);
  // The pose is local: relative to the parent when one is given.
  g.transform().setLocalPosition(position);
  g.transform().setLocalEulerAngles(euler);
  return g;
}

GameObject& SceneBuilder::hidden(std::string name, GameObject* parent, engine::Vec3 position) {
  GameObject& g = object(std::move(name), parent, position);
  // Switched off before the caller gets it, so components the caller adds land on an inactive
  // object.
  g.setActive(false);
  return g;
}

GameObject& SceneBuilder::panel(std::string name, GameObject& parent, Rect rect, Color color) {
  GameObject& g = object(std::move(name), &parent);
  auto& img = g.addComponent<engine::Image>();
  img.rect = rect;
  img.color = color;
  return g;
}

engine::Text& SceneBuilder::text(std::string name, GameObject& parent, Rect rect,
                                 std::string content, float fontSize, Color color) {
  auto& t = object(std::move(name), &parent).addComponent<engine::Text>();
  t.rect = rect;
  t.text = std::move(content);
  t.fontSize = fontSize;
  t.color = color;
  // Keeps a label lying over its button from taking the pointer in the button's place.
  t.raycastTarget = false;
  return t;
}

engine::Button& SceneBuilder::button(std::string name, GameObject& parent, Rect rect,
                                     std::string label, std::function<void()> onClick) {
  GameObject& g = object(std::move(name), &parent);
  auto& bg = g.addComponent<engine::Image>();
  bg.rect = rect;
  bg.color = {0.16f, 0.42f, 0.85f, 1.f};
  auto& b = g.addComponent<engine::Button>();
  b.rect = rect;
  // The Image on the same rectangle gives the visible background, so the button itself draws
  // clear.
  b.color = Color::clear();
  b.onClick.addListener(clickSound);
  // An empty function is left out, because calling one would throw.
  if (onClick) b.onClick.addListener(std::move(onClick));
  // The child's name matters: the settings panel finds the inversion button's label by "Text" to
  // change it.
  text("Text", g, rect, std::move(label), 26);
  return b;
}

engine::Image& SceneBuilder::image(std::string name, GameObject& parent, Rect rect, Color color) {
  auto& img = object(std::move(name), &parent).addComponent<engine::Image>();
  img.rect = rect;
  img.color = color;
  return img;
}

}  // namespace content
