/*
 * Builds a fixed scene that puts meshes, a translucent pane, particles, tweens, music and UI
 * controls on screen together, and registers it under the name the header gives. Objects are made
 * in one pass through a SceneBuilder, world first and canvas last. After that only the button's
 * listener runs code from here: it keeps its own press count and writes it to two labels.
 */
#include "content/WindowTestScene.h"

#include <memory>
#include <string>

#include "content/SceneBuilder.h"
#include "content/Sounds.h"
#include "platform/anim/Tweens.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Rect;
using engine::Ref;
using engine::Vec3;

constexpr Color kPalette[] = {
    {0.90f, 0.75f, 0.20f, 1}, {0.25f, 0.55f, 0.90f, 1}, {0.85f, 0.85f, 0.85f, 1},
    {0.40f, 0.75f, 0.35f, 1}, {0.70f, 0.35f, 0.80f, 1}, {0.95f, 0.55f, 0.25f, 1},
};

void build(engine::Engine& e) {
  SceneBuilder b(e);

  GameObject& camera = b.object("Main Camera", nullptr, {0, 7, -16});
  camera.tag = "MainCamera";
  camera.addComponent<engine::Camera>();
  // Aims at the centre of the red box, which is 3 high and centred at 1.5, so its base is at
  // height 0.
  camera.transform().lookAt(Vec3{0, 1.5f, 0});
  b.object("Sun", nullptr, {}, {50, -30, 0}).addComponent<engine::Light>();

  GameObject& ground = b.object("Ground");
  ground.transform().setLocalScale({12, 1, 12});
  ground.addComponent<engine::MeshRenderer>(PrimitiveType::Plane, Color{0.36f, 0.48f, 0.32f, 1});

  // The red box fills the middle of the picture.
  GameObject& target = b.object("Target", nullptr, {0, 1.5f, 0}, {0, 30, 0});
  target.transform().setLocalScale({3, 3, 3});
  target.addComponent<engine::MeshRenderer>(PrimitiveType::Box, Color{0.85f, 0.12f, 0.10f, 1});

  GameObject& shapes = b.object("Shapes");
  auto& tweens = e.service<engine::Tweens>();
  for (int i = 0; i < kWindowTestShapes; ++i) {
    // Rows of twenty, 3 apart across and 3.2 apart in depth, centred on x = 0. Shape 25 is column
    // 5 of row 1, at x -13.5 and z 9.2.
    const int col = i % 20, row = i / 20;
    const float x = -28.5f + col * 3.f;
    const float z = 6.f + row * 3.2f;
    const auto type = static_cast<PrimitiveType>(i % 4);  // every shape but the plane
    // Scales cycle through five values from 0.8 to 1.2 without following the order of the shapes:
    // shape 3 gives 21 % 5 = 1, so 0.9.
    const float s = 0.8f + 0.1f * static_cast<float>((i * 7) % 5);
    // Capsules and cylinders are lifted by their full scale and the others by half, which rests a
    // mesh two units tall and one a single unit tall on height 0 alike.
    const float y =
        type == PrimitiveType::Capsule || type == PrimitiveType::Cylinder ? s : s * 0.5f;
    GameObject& g = b.object("Shape" + std::to_string(i), &shapes, {x, y, z}, {0, i * 17.f, 0});
    g.transform().setLocalScale({s, s, s});
    g.addComponent<engine::MeshRenderer>(type, kPalette[i % 6]);
    // Every eighth shape swells to 1.3 times its own scale and back; shape 8 goes between 0.9 and
    // 1.17. As 8 is a multiple of 4, the pulsing shapes are all of one primitive type.
    if (i % 8 == 0)
      tweens.scaleTo(g.transform(), s * 1.3f, 0.8f)
          .setEase(engine::Ease::Linear)
          .setLoops(-1, engine::LoopType::Yoyo);
  }
  // A see-through pane in front of the box's right side.
  GameObject& glass = b.object("Glass", nullptr, {3.5f, 1.5f, -2.5f});
  glass.transform().setLocalScale({2.5f, 3, 0.2f});
  glass.addComponent<engine::MeshRenderer>(PrimitiveType::Box, Color{0.6f, 0.85f, 1.f, 0.4f});

  // Pitched by -90 degrees to send the sparks upwards from just above the box, whose top is at 3.
  GameObject& sparks = b.object("Sparks", nullptr, {0, 3.2f, 0}, {-90, 0, 0});
  auto& ps = sparks.addComponent<engine::ParticleSystem>();
  // At 40 a second living 1.2 seconds each, about 48 particles are alive at once.
  ps.rateOverTime = 40;
  ps.startLifetime = 1.2f;
  ps.startSpeed = 3;
  ps.startSize = 0.35f;
  ps.startColor = {1, 0.7f, 0.2f, 1};

  auto& music = b.object("Music").addComponent<engine::AudioSource>();
  // The first call in a run synthesises the whole track before returning, so building this scene
  // takes longer if nothing has asked for the menu music yet.
  music.clip = sounds::menuMusic();
  music.loop = true;
  music.volume = 0.4f;

  GameObject& canvas = b.object("Canvas");
  canvas.addComponent<engine::Canvas>();
  engine::Text& score =
      b.text("Score", canvas, {40, 24, 520, 64}, "Score 0/10", 44, Color::white());
  score.align = engine::Text::Align::Left;
  b.image("HealthBack", canvas, {40, 100, 300, 24}, {0.1f, 0.1f, 0.12f, 0.8f});
  // Shares the backing bar's rectangle and is added after it; at 0.65 it covers 195 of the 300
  // units, leaving the dark bar to show the rest.
  auto& fill = b.image("HealthFill", canvas, {40, 100, 300, 24}, {0.3f, 0.85f, 0.35f, 1});
  fill.fillMethod = engine::Image::FillMethod::Horizontal;
  fill.setFillAmount(0.65f);
  auto& radial = b.image("Cooldown", canvas, {360, 92, 40, 40}, {1, 1, 1, 0.9f});
  radial.fillMethod = engine::Image::FillMethod::Radial360;
  radial.fillOrigin = engine::Image::kRadialTop;
  // Three tenths of a full turn, 108 degrees, starting from the top.
  radial.setFillAmount(0.3f);
  engine::Text& legend = b.text("Legend", canvas, {40, 150, 460, 150},
                                "W A S D or \u2191 \u2193 \u2190 \u2192  move\n"
                                "A  fire     V  vehicle fire\n"
                                "Space  jump     H, G  actions\n"
                                "F11  full screen",
                                22, {1, 1, 1, 0.9f});
  legend.align = engine::Text::Align::Left;

  // The count is shared with the listener, which outlives this function; a local captured by
  // reference would dangle by the first press.
  auto presses = std::make_shared<int>(0);
  engine::Button& press = b.button("PressButton", canvas, {900, 600, 320, 80}, "Press me");
  auto& click = press.gameObject().addComponent<engine::AudioSource>();
  // The source has no clip of its own; the listener gives it one for each press.
  click.playOnAwake = false;
  // Depends on the builder giving the button a child named "Text" that carries the label; renaming
  // that child breaks this lookup.
  Ref<engine::Text> label(
      press.gameObject().transform().find("Text")->gameObject().getComponent<engine::Text>());
  Ref<engine::Text> scoreRef(score);
  Ref<engine::AudioSource> clickRef(click);
  // Captures Refs and tests each before use, so a press still counts when a label or the audio
  // source has gone.
  press.onClick.addListener([presses, label, scoreRef, clickRef] {
    ++*presses;
    if (label) label->text = "Pressed " + std::to_string(*presses);
    if (scoreRef) scoreRef->text = "Score " + std::to_string(*presses) + "/10";
    if (clickRef) clickRef->playOneShot(sounds::buttonClick());
  });
  b.button("LockedButton", canvas, {900, 500, 320, 80}, "Locked").interactable = false;

  GameObject& volume = b.object("Volume", &canvas);
  auto& slider = volume.addComponent<engine::Slider>();
  slider.rect = {40, 650, 300, 30};
  slider.color = {0.95f, 0.75f, 0.2f, 1};
  slider.setValue(0.7f);
  GameObject& quality = b.object("Quality", &canvas);
  auto& drop = quality.addComponent<engine::Dropdown>();
  drop.rect = {380, 640, 220, 50};
  drop.color = {0.92f, 0.92f, 0.95f, 1};
  drop.options = {"Low", "Medium", "High"};
  // Index 2 is "High", the last of the options set just above, selected without notifying
  // listeners.
  drop.setValueWithoutNotify(2);
}

}  // namespace

void registerWindowTestScene(engine::Engine& engine) {
  // Hands over the build function itself, so registering creates none of these objects.
  engine.registerScene(kWindowTestScene, build);
}

}  // namespace content
