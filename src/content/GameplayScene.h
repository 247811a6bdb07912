#pragma once
namespace engine {
class Engine;
}

namespace content {
// Builds the "Gameplay" scene into the engine.
void buildGameplay(engine::Engine& e);
}  // namespace content
