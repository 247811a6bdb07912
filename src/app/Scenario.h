#pragma once
// Scenario scripts: plain text, one command a line, '#' starts a comment. A scenario reads like
// a session of play and is both an acceptance test and a bug report:
//   seconds 2.5            run frames for that much simulated time
//   frames 10
//   key down 97            hold a key by code (or by name: a, space, ...)
//   key up 97
//   axis Horizontal 0.5
//   touch-move 120         finger moves on the look pad
//   click Canvas/Pause     press the button there, as a finger would
//   expect store TotalCoins 120
//   expect active Canvas/CompletePanel true
//   expect exists "Bullets/Shot (3)" false   an object there, shown or not
//   expect text Canvas/Score/Text "120/3500"
//   expect log Level Started
//   expect score 550       the running level's score
//   expect panel complete  which gameplay panel is shown (objective, pause, complete, fail,
//                          loading, none)
//   expect played Coin     that clip has been played
//   dump store | dump tree
//   pointer down 0 640 360 a pointer (0 the mouse, 1.. fingers) at canvas coordinates; also
//   pointer move|up ID X Y, pointer cancel   (what a recorded window session holds)
// A script may start with how the session began, before any other line:
//   seed 7                 the random source's seed
//   scene Gameplay         the first scene
//   store TotalCoins int 120   a stored value set before the first scene loads
// Arguments with spaces go in double quotes; the last argument of `expect text` and `expect
// log` is the rest of the line. Every line is checked before anything runs.
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

// What one `frames` or `seconds` line may ask for: a 32-bit frame count, and a finite time
// (10^7 s is about 115 days of play).
inline constexpr long long kMaxScriptFrames = 4294967295;
inline constexpr float kMaxScriptSeconds = 1e7f;
inline constexpr int kMaxPointerId = 10;

struct ScenarioLine {
  int number = 0;
  std::string text;               // as written, for messages
  std::vector<std::string> words;  // tokens; quotes removed
};

struct ScenarioContext;
class Recorder;

// What a command does when its line runs. Returns an empty string when it went well, else what
// went wrong ("expected 3, got 2").
using ScenarioAction = std::function<std::string(ScenarioContext&, const ScenarioLine&)>;

struct ScenarioCommand {
  std::string name;   // one or two words: "seconds", "expect store"
  int minArgs = 0;    // words after the name
  int maxArgs = 0;    // -1: the rest of the line is one argument
  std::string usage;
  ScenarioAction run;
  // Optional check at parse time; returns an error message or "".
  std::function<std::string(const ScenarioLine&)> validate;
  bool input = false;   // feeds input in: a recording copies the line
  bool header = false;  // how the session began: only before every other line
};

struct ScenarioContext {
  engine::Engine& engine;
  std::function<void(long long frames)> runFrames;  // advances the game
  float fps = 60;
  std::ostream& out;
  const std::vector<std::string>* logLines = nullptr;  // every line logged so far
  Recorder* recorder = nullptr;                        // copies the input lines, when recording
  std::function<long long()> framesRun;                // frames run so far
};

class ScenarioCommands {
 public:
  static ScenarioCommands& instance();
  void add(ScenarioCommand cmd);
  const ScenarioCommand* find(const std::vector<std::string>& words, int& nameWords) const;
  std::vector<std::string> usages() const;

 private:
  ScenarioCommands();
  void addHeaderAndPointerCommands();
  std::map<std::string, ScenarioCommand> commands_;
};

struct ScenarioStoreValue {
  std::string key;
  bool isInt = true;
  int intValue = 0;
  float floatValue = 0;
};

struct ParsedScenario {
  std::vector<ScenarioLine> lines;
  // From the header lines.
  std::optional<unsigned long long> seed;
  std::string scene;
  std::vector<ScenarioStoreValue> store;
  std::vector<std::string> errors;  // "file:3: unknown command 'jump'"
};

ParsedScenario parseScenario(const std::string& text, const std::string& fileName);
std::vector<std::string> tokenize(const std::string& line, bool& ok);

// Runs every line; stops at the first unmet expectation. Returns 0, or 1 with the failure
// reported on `err` as "file:LINE: command: what".
int runScenario(const ParsedScenario& s, const std::string& fileName, ScenarioContext& ctx,
                std::ostream& err);

// Parses an integer key code or a key name ("a", "space", "v").
bool parseKeyCode(const std::string& word, int& code);

}  // namespace app
