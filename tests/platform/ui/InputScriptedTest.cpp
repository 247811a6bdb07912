/*
 * Tests text commands that drive input, then the key names and pointer state beneath them.
 * ScriptedInput parses a line and returns an empty string on success or a message on failure. Key,
 * axis and pointer changes wait for the next engine frame, while touch moves reach a look pad
 * during the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/LookPad.h"
#include "platform/ui/ScriptedInput.h"

using engine::Engine;
using engine::Input;
using engine::ScriptedInput;

namespace {

TEST(InputScriptedTest, CommandsReachTheInputLayerFromTheNextFrame) {
  Engine eng;
  ScriptedInput script(eng);
  const Input& in = eng.input();
  EXPECT_EQ(script.apply("key down 97"), "");
  EXPECT_EQ(script.apply("axis Horizontal -0.5"), "");
  EXPECT_FALSE(in.getKey(97));  // not before the input step
  eng.frame(1.f / 60);
  // The down edge lasts one frame, while getKey stays true until a release is processed.
  EXPECT_TRUE(in.getKeyDown(97));
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), -0.5f);
  eng.frame(1.f / 60);
  EXPECT_TRUE(in.getKey(97));
  EXPECT_FALSE(in.getKeyDown(97));
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), -0.5f);  // a level, not a one-frame kick

  // Releases the key pressed by number above: the name A resolves to code 97 whatever its case.
  EXPECT_EQ(script.apply("  key   up  A "), "");  // a key name, loose spacing
  EXPECT_EQ(script.apply("key down Space"), "");
  eng.frame(1.f / 60);
  EXPECT_TRUE(in.getKeyUp(97));
  EXPECT_TRUE(in.getKey(engine::key::Space));
}

TEST(InputScriptedTest, BadCommandsSayWhatIsWrongAndChangeNothing) {
  Engine eng;
  ScriptedInput script(eng);
  struct Case {
    const char* line;
    // Matched as a substring, so a fragment of the full message is enough.
    const char* message;
  } cases[] = {
      {"", "empty"},
      {"jump", "unknown input command 'jump'"},
      {"key sideways 97", "key down|up"},
      {"key down", "key down|up"},
      {"key down 9999", "unknown key '9999'"},
      {"key down -1", "unknown key"},
      {"key down Banana", "unknown key 'Banana'"},
      {"axis Horizontal", "axis NAME VALUE"},
      {"axis Horizontal fast", "not a number"},
      {"axis Horizontal nan", "not a number"},
      {"axis Horizontal 1e999", "not a number"},
      {"touch-move", "touch-move N"},
      {"touch-move x", "touch-move N"},
      {"touch-move 0", "1 to"},
      {"touch-move 1000000000", "1 to"},
      {"touch-move 3", "no active look pad"},
  };
  // The table mixes malformed lines with well-formed ones whose values are refused: 1e999
  // overflows, nan is no usable axis level, and a count of 3 is valid but finds no pad.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string err = script.apply(c.line);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // Commands take effect at the input step, so without this frame a wrongly accepted one would go
  // unnoticed.
  eng.frame(1.f / 60);
  for (int code = 0; code < engine::key::kCount; ++code) ASSERT_FALSE(eng.input().getKey(code));
  EXPECT_FLOAT_EQ(eng.input().getAxis("Horizontal"), 0);
}

TEST(InputScriptedTest, TouchMoveCountsOnThePad) {
  Engine eng;
  auto& pad = eng.createObject("pad").addComponent<engine::LookPad>();
  int moves = 0;
  pad.onFingerMove.addListener([&](engine::Vec2) { ++moves; });
  // No frame is needed: all 101 moves have been raised by the time apply returns.
  EXPECT_EQ(ScriptedInput(eng).apply("touch-move 101"), "");
  EXPECT_EQ(moves, 101);
}

TEST(InputTest, KeyNamesAndCodesRoundTrip) {
  // Letters and digits use their lower-case character value as the code; the other keys have named
  // constants.
  for (int code : {int('a'), int('t'), int('z'), int('0'), int('4'), engine::key::Space,
                   engine::key::Escape, engine::key::LeftShift, engine::key::UpArrow}) {
    EXPECT_EQ(Input::keyCode(Input::keyName(code)), code) << Input::keyName(code);
  }
  EXPECT_EQ(Input::keyCode("v"), 'v');
  // Both the word None and an empty name give -1, which is not a valid key code.
  EXPECT_EQ(Input::keyCode("None"), -1);
  EXPECT_EQ(Input::keyCode(""), -1);
}

TEST(InputTest, PointerPositionIsLatchedAtTheInputStep) {
  Engine eng;
  eng.input().setMousePosition({320, 240});
  // The new position stays pending until the frame below, so readers see one steady value within a
  // frame.
  EXPECT_EQ(eng.input().mousePosition(), (engine::Vec2{0, 0}));
  eng.frame(1.f / 60);
  EXPECT_EQ(eng.input().mousePosition(), (engine::Vec2{320, 240}));
}

}  // namespace
