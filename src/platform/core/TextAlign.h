#pragma once

namespace engine {

// How the lines of a text sit in its rectangle.
enum class TextAlign { Left, Center, Right };

}  // namespace engine
