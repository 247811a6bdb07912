/*
 * Carries out text commands from a script as input. apply() splits a line into words, checks the
 * number of words and their values, and only then calls keyDown(), keyUp(), axis() or touchMove(),
 * so a malformed line changes nothing. The first three go to the engine's Input, while touchMove()
 * drives the look pads directly.
 */
#include "platform/ui/ScriptedInput.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/LookPad.h"

namespace engine {
namespace {

// The returned views point into `s`, so its characters must outlive them. Trailing blanks add no
// empty word, since a word is kept only when j has moved past i.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

bool parseInt(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole word must be consumed: "12" passes, "12x" does not.
  return ec == std::errc() && p == s.data() + s.size();
}

bool parseFloat(std::string_view s, float& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars also accepts "inf" and "nan", which isfinite keeps away from the axes.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// A step a finger makes on a look pad, in canvas units.
constexpr Vec2 kScriptedMove{4, 0};

}  // namespace

void ScriptedInput::keyDown(int code) {
  engine_.input().setKey(code, true);
}
void ScriptedInput::keyUp(int code) {
  engine_.input().setKey(code, false);
}
void ScriptedInput::axis(std::string_view name, float value) {
  engine_.input().setAxis(name, value);
}
void ScriptedInput::button(std::string_view name, bool held) {
  engine_.input().setButton(name, held);
}

int ScriptedInput::touchMove(int count) {
  if (count <= 0) return 0;
  int pads = 0;
  for (LookPad* pad : engine_.findObjectsOfType<LookPad>())
    if (pad->scriptedMoves(count, kScriptedMove)) ++pads;
  return pads;
}

std::string ScriptedInput::apply(std::string_view line) {
  const auto w = words(line);
  if (w.empty()) return "empty input command";
  if (w[0] == "key") {
    if (w.size() != 3 || (w[1] != "down" && w[1] != "up")) return "expected: key down|up CODE";
    int code = -1;
    // Numbers are tried first, so "5" means code 5 and never a key name. Either way the code must
    // lie in 0..kCount-1 before it reaches the input layer.
    if (!parseInt(w[2], code)) code = Input::keyCode(w[2]);
    if (code < 0 || code >= key::kCount) return "unknown key '" + std::string(w[2]) + "'";
    if (w[1] == "down")
      keyDown(code);
    else
      keyUp(code);
    return {};
  }
  if (w[0] == "axis") {
    float v = 0;
    if (w.size() != 3) return "expected: axis NAME VALUE";
    if (!parseFloat(w[2], v)) return "axis value '" + std::string(w[2]) + "' is not a number";
    axis(w[1], v);
    return {};
  }
  if (w[0] == "touch-move") {
    int n = 0;
    if (w.size() != 2 || !parseInt(w[1], n)) return "expected: touch-move N";
    if (n < 1 || n > kMaxTouchMoves)
      return "touch-move count must be 1 to " + std::to_string(kMaxTouchMoves);
    // Pads that are switched off or held by a real finger refuse the moves, so zero takers is
    // reported as an error.
    if (touchMove(n) == 0) return "touch-move: no active look pad";
    return {};
  }
  return "unknown input command '" + std::string(w[0]) + "'";
}

}  // namespace engine
