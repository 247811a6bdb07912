#pragma once
// Small helpers for building scenes in code: objects at poses, and the user-interface pieces
// (panels, texts, buttons, images) on the 1280 x 720 reference canvas.
#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace content {

class SceneBuilder {
 public:
  explicit SceneBuilder(engine::Engine& e) : e_(e) {}
  engine::Engine& engine() { return e_; }

  engine::GameObject& object(std::string name, engine::GameObject* parent = nullptr,
                             engine::Vec3 position = {}, engine::Vec3 euler = {});
  // A hidden object (templates, panels that open later).
  engine::GameObject& hidden(std::string name, engine::GameObject* parent = nullptr,
                             engine::Vec3 position = {});

  // A full-rectangle background image, so the panel is seen and catches pointers.
  engine::GameObject& panel(std::string name, engine::GameObject& parent, engine::Rect rect,
                            engine::Color color = {0.05f, 0.07f, 0.12f, 0.85f});
  engine::Text& text(std::string name, engine::GameObject& parent, engine::Rect rect,
                     std::string content, float fontSize = 28,
                     engine::Color color = engine::Color::white());
  // A button with its label as a child text named "Text".
  engine::Button& button(std::string name, engine::GameObject& parent, engine::Rect rect,
                         std::string label, std::function<void()> onClick = {});
  engine::Image& image(std::string name, engine::GameObject& parent, engine::Rect rect,
                       engine::Color color);

 private:
  engine::Engine& e_;
};

}  // namespace content
