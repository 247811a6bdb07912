#pragma once
// Registers the game's scenes under their names and list positions (gameplay/SceneNames.h).
namespace engine {
class Engine;
}

namespace content {
void registerScenes(engine::Engine& engine);
}  // namespace content
