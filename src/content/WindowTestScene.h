#pragma once
// A scene for checking the window client by eye and in tests: a few hundred shapes of every
// kind under a camera and a light, sparks, music, and a user interface with a score text, bars,
// a button that counts its presses, a locked button, a slider, a dropdown and a key legend.
// Not in the game's scene list: the runner adds it when it is asked for by name.
namespace engine {
class Engine;
}

namespace content {
constexpr const char* kWindowTestScene = "WindowTest";

// The shapes the scene holds (the renderer's load).
constexpr int kWindowTestShapes = 320;

void registerWindowTestScene(engine::Engine& engine);
}  // namespace content
