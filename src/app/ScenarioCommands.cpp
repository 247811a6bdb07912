// The commands a scenario script may use: input, time, expectations and dumps.
#include "app/Scenario.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>
#include <type_traits>
#include <variant>

#include "app/StoreDump.h"
#include "content/GameplayChecks.h"
#include "platform/audio/AudioSystem.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/SdkRuntime.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScriptedInput.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "progress/ProgressStore.h"
#include "services/AdManager.h"

namespace app {
namespace {

// Accepts s only if the whole text is one finite number. from_chars stops at the first character
// it cannot use, so "1.5x" fails on p == e, and it reads "inf" and "nan" as numbers, which
// isfinite turns away. It takes no leading space or plus sign and ignores the locale. On false, v
// may be untouched or hold the part that was read, so its value means nothing.
bool parseFloat(const std::string& s, float& v) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, v);
  return ec == std::errc{} && p == e && std::isfinite(v);
}

// The same whole-text rule for integers: "12" and "-3" pass; "1.0", "+3", the empty string and a
// value too large for long long fail. Sign and range limits are left to the validators.
bool parseInt(const std::string& s, long long& v) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, v);
  return ec == std::errc{} && p == e;
}

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// Like the other validators here, returns an empty string for a good line and the complaint
// otherwise. With whole set, the upper limit is the frame limit even where the word is a score or
// an event count.
std::string validateNumber(const ScenarioLine& l, size_t at, bool whole) {
  // A line too short to have this word draws no complaint here; the check also keeps the index
  // below in range.
  if (l.words.size() <= at) return "";
  const std::string& w = l.words[at];
  if (whole) {
    long long v;
    // The order of the tests matters: v is uninitialised until parseInt succeeds, and || stops
    // before reading it when parsing fails.
    if (!parseInt(w, v) || v < 0 || v > kMaxScriptFrames)
      return "expects a whole number from 0 to " + std::to_string(kMaxScriptFrames) + ", got " +
             quoted(w);
  } else {
    float v;
    if (!parseFloat(w, v) || v < 0 || v > kMaxScriptSeconds)
      return "expects a number of seconds from 0 to " +
             std::to_string(static_cast<long long>(kMaxScriptSeconds)) + ", got " + quoted(w);
  }
  return "";
}

// Reads the second argument after a two-word name, so the line must have at least four words; the
// commands that use this ask for exactly two arguments.
std::string validateTrueFalse(const ScenarioLine& l) {
  return l.words[3] == "true" || l.words[3] == "false" ? std::string() : "expects true or false";
}

// Writes t and then its children, depth first, indenting two spaces a level: a grandchild of a
// root has depth 2 and starts after four spaces.
void dumpTree(std::ostream& out, const engine::Transform& t, int depth) {
  const engine::GameObject& g = t.gameObject();
  // activeSelf is the object's own flag, so a child under an inactive parent is not marked unless
  // it is switched off itself.
  out << std::string(depth * 2, ' ') << g.name << (g.activeSelf() ? "" : " (inactive)");
  if (auto* text = g.getComponent<engine::Text>()) out << " text=" << quoted(text->text);
  out << "\n";
  for (engine::Transform* c : t.children()) dumpTree(out, *c, depth + 1);
}

// The advert kinds a scenario names, as the player sees them.
constexpr const char* kAdKinds = "none, interstitial, rewarded, appopen, banner or mrec";

// kAdKinds spells out the same names for the error message, so a kind added here must be added
// there too.
bool isAdKind(const std::string& k) {
  return k == "none" || k == "interstitial" || k == "rewarded" || k == "appopen" ||
         k == "banner" || k == "mrec";
}

// What a player sees now: the full-screen advert, else nothing; banner and MREC are asked for
// by name.
std::string fullScreenKind(const engine::MediationSdk& m) {
  const engine::MediationSdk::FullScreen* s = m.onScreen();
  if (!s) return "none";
  switch (s->format) {
    case engine::AdFormat::Rewarded: return "rewarded";
    case engine::AdFormat::AppOpen: return "appopen";
    // Any full-screen format other than the two above is reported as an interstitial.
    default: return "interstitial";
  }
}

// A view that was asked to show but has nothing loaded counts as hidden, and so does a view that
// does not exist.
bool viewShown(const engine::MediationSdk& m, engine::AdFormat f) {
  const engine::MediationSdk::View* v = m.view(f);
  return v && v->shown && v->loaded;
}

std::string parameterText(const engine::AnalyticsParameter& p) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        // The branches must be chosen at compile time: with a plain if, returning v as a string
        // would not compile for the numeric types.
        if constexpr (std::is_same_v<T, std::string>)
          return v;
        else if constexpr (std::is_same_v<T, int64_t>)
          return std::to_string(v);
        else {
          // Default stream formatting keeps six significant digits and drops trailing zeros, so a
          // floating value of 2.0 becomes "2" and 0.25 stays "0.25".
          std::ostringstream o;
          o << v;
          return o.str();
        }
      },
      p.value);
}

// An event matches when it has that name and every KEY=VALUE given (numbers compared as
// numbers).
bool eventMatches(const engine::AnalyticsEvent& e, const ScenarioLine& l, size_t from) {
  // from is the index of the event name; the words after it are the KEY=VALUE pairs.
  if (e.name != l.words[from]) return false;
  for (size_t i = from + 1; i < l.words.size(); ++i) {
    const std::string& w = l.words[i];
    const size_t eq = w.find('=');
    // Splits at the first '=', so the value may hold more of them: "a=b=c" gives key "a" and value
    // "b=c".
    const std::string key = w.substr(0, eq), want = w.substr(eq + 1);
    bool found = false;
    for (const engine::AnalyticsParameter& p : e.parameters) {
      if (p.name != key) continue;
      const std::string got = parameterText(p);
      float a, b;
      // Text is compared first, which settles string parameters. Only when both sides parse as
      // numbers are a and b read, and a gap under 0.0001 counts as equal: "3.0" in the script
      // matches a recorded 3.
      found = got == want || (parseFloat(got, a) && parseFloat(want, b) && std::fabs(a - b) < 1e-4f);
    }
    // One pair without a match rejects the event; parameters the script does not mention are
    // ignored.
    if (!found) return false;
  }
  return true;
}

std::string validateParameters(const ScenarioLine& l, size_t from) {
  for (size_t i = from; i < l.words.size(); ++i) {
    const size_t eq = l.words[i].find('=');
    // An empty key such as "=5" is refused, while an empty value such as "level=" is allowed.
    if (eq == std::string::npos || eq == 0) return "expects KEY=VALUE, got " + quoted(l.words[i]);
  }
  return "";
}

}  // namespace

// Resolves a key given as a number or a name. "65" is taken as code 65 itself, while "5" goes to
// the lookup in Input. On false, code is either unchanged or negative, so it must not be used.
bool parseKeyCode(const std::string& word, int& code) {
  long long v;
  // A single digit is that digit's key, not a control code.
  if (word.size() != 1 && parseInt(word, v)) {
    // A number out of range fails at once instead of being tried as a key name.
    if (v < 0 || v >= engine::key::kCount) return false;
    code = static_cast<int>(v);
    return true;
  }
  code = engine::Input::keyCode(word);
  return code >= 0;
}

// The table is built on the first call, when the constructor registers the commands; later calls
// return the same object.
ScenarioCommands& ScenarioCommands::instance() {
  static ScenarioCommands c;
  return c;
}

// Stores a command under its name, replacing an earlier one of the same name. The input flag is
// set by comparing names with this list, so renaming one of these commands means changing the list
// too. The pointer commands are not in it and set the flag themselves.
void ScenarioCommands::add(ScenarioCommand cmd) {
  static const char* const kInput[] = {"key down", "key up",      "axis",
                                       "touch-move", "click",     "mouse-click", "tap"};
  for (const char* n : kInput)
    if (cmd.name == n) cmd.input = true;
  // std::move is only a cast here, so cmd.name is still intact when operator[] uses it as the key;
  // the contents move in the assignment that follows.
  commands_[cmd.name] = std::move(cmd);
}

void ScenarioCommands::addHeaderAndPointerCommands() {
  // Header commands do nothing when run; what they contribute here is a usage text, a validator
  // and the header flag.
  auto noop = [](ScenarioContext&, const ScenarioLine&) { return std::string(); };
  ScenarioCommand seed{"seed", 1, 1, "seed N", noop, [](const ScenarioLine& l) -> std::string {
                         // Parsed as unsigned instead of through parseInt, so the upper half of
                         // the 64-bit range is accepted. For an unsigned type from_chars refuses a
                         // minus sign, so "-1" is an error and does not wrap round.
                         unsigned long long v;
                         const std::string& w = l.words[1];
                         auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
                         if (ec == std::errc{} && p == w.data() + w.size()) return "";
                         return "expects a whole number from 0 to 18446744073709551615, got " +
                                quoted(w);
                       }};
  seed.header = true;
  add(seed);
  ScenarioCommand scene{"scene", 1, 1, "scene NAME|INDEX", noop, {}};
  scene.header = true;
  add(scene);
  ScenarioCommand store{
      "store", 3, 3, "store KEY int|float VALUE", noop, [](const ScenarioLine& l) -> std::string {
        const std::string& w = l.words[3];
        const char* b = w.data();
        const char* e = b + w.size();
        if (l.words[2] == "int") {
          // The 32-bit type makes from_chars itself report overflow: 2147483647 passes and
          // 2147483648 gets the complaint.
          int32_t v;
          auto [p, ec] = std::from_chars(b, e, v);
          return ec == std::errc{} && p == e ? "" : "expects a 32-bit whole number, got " + quoted(w);
        }
        if (l.words[2] == "float") {
          float v;
          return parseFloat(w, v) ? "" : "expects a finite number, got " + quoted(w);
        }
        return "expects int or float, got " + quoted(l.words[2]);
      }};
  store.header = true;
  add(store);

  // A pointer as the window reports it: 0 the mouse, 1.. fingers, at canvas coordinates.
  auto pointerValidate = [](const ScenarioLine& l) -> std::string {
    long long id;
    if (!parseInt(l.words[2], id) || id < 0 || id > kMaxPointerId)
      return "expects a pointer from 0 to " + std::to_string(kMaxPointerId) + ", got " +
             quoted(l.words[2]);
    float v;
    for (size_t i = 3; i <= 4; ++i)
      if (!parseFloat(l.words[i], v)) return "expects canvas coordinates, got " + quoted(l.words[i]);
    return "";
  };
  // Registers one command per phase. Each delivers a single event and runs no frame, so a script
  // that drags must put time commands between down, move and up itself.
  for (const char* phase : {"down", "move", "up"}) {
    ScenarioCommand c{std::string("pointer ") + phase, 3, 3,
                      std::string("pointer ") + phase + " ID X Y",
                      [phase = std::string(phase)](ScenarioContext& c, const ScenarioLine& l) {
                        long long id = 0;
                        float x = 0, y = 0;
                        parseInt(l.words[2], id);
                        parseFloat(l.words[3], x);
                        parseFloat(l.words[4], y);
                        auto& ui = c.engine.service<engine::UiSystem>();
                        // The script speaks in canvas coordinates, but both the input state and
                        // the pointer calls take screen coordinates, so the point is converted
                        // once and used for both. The mouse position is set before the event goes
                        // out, for finger ids as well.
                        const engine::Vec2 at = ui.toScreen({x, y});
                        c.engine.input().setMousePosition(at);
                        const int p = static_cast<int>(id);
                        // phase was captured as a std::string, so == compares the text; with the
                        // loop's const char* it would compare addresses.
                        if (phase == "down")
                          ui.pointerDown(p, at);
                        else if (phase == "move")
                          ui.pointerMove(p, at);
                        else
                          ui.pointerUp(p, at);
                        return std::string();
                      },
                      pointerValidate};
    c.input = true;
    add(c);
  }
  ScenarioCommand cancel{"pointer cancel", 0, 0, "pointer cancel",
                         [](ScenarioContext& c, const ScenarioLine&) {
                           c.engine.service<engine::UiSystem>().cancelAll();
                           return std::string();
                         },
                         {}};
  cancel.input = true;
  add(cancel);
}

// Finds the command a line starts with and sets nameWords to the length of its name, so the
// arguments begin at words[nameWords]. When nothing is found, nameWords is left as it was. The
// pointer refers to an entry owned by commands_.
const ScenarioCommand* ScenarioCommands::find(const std::vector<std::string>& words,
                                              int& nameWords) const {
  if (words.empty()) return nullptr;
  // The two-word name is tried first, so "expect ad shown banner" finds "expect ad" with nameWords
  // 2. "seconds 2" has no entry under both words and falls through to "seconds" with nameWords 1.
  if (words.size() >= 2) {
    auto it = commands_.find(words[0] + " " + words[1]);
    if (it != commands_.end()) {
      nameWords = 2;
      return &it->second;
    }
  }
  auto it = commands_.find(words[0]);
  if (it == commands_.end()) return nullptr;
  nameWords = 1;
  return &it->second;
}

std::vector<std::string> ScenarioCommands::usages() const {
  std::vector<std::string> u;
  for (auto& [n, c] : commands_) u.push_back(c.usage);
  return u;
}

void addAdvertCommands(ScenarioCommands& commands);

// Registers each command as name, least and most arguments, usage, run step and validator. A run
// step returns an empty string on success and the failure text otherwise. Run steps ignore the
// results of their own parsing and count on the validator having accepted the same words. Indices
// into words include the name, so the first argument is words[1] after a one-word name and
// words[2] after a two-word one.
ScenarioCommands::ScenarioCommands() {
  addHeaderAndPointerCommands();
  add({"seconds", 1, 1, "seconds S",
       [](ScenarioContext& c, const ScenarioLine& l) {
         float s = 0;
         parseFloat(l.words[1], s);
         // Time is turned into whole frames, rounded to the nearest: at 60 frames a second, 0.5
         // gives 30, 0.01 (0.6 of a frame) gives 1 and 0.005 (0.3) gives none.
         c.runFrames(std::llround(static_cast<double>(s) * c.fps));
         return std::string();
       },
       [](const ScenarioLine& l) { return validateNumber(l, 1, false); }});
  add({"frames", 1, 1, "frames N",
       [](ScenarioContext& c, const ScenarioLine& l) {
         long long n = 0;
         parseInt(l.words[1], n);
         c.runFrames(n);
         return std::string();
       },
       [](const ScenarioLine& l) { return validateNumber(l, 1, true); }});
  // Uses the same parseKeyCode as the run steps, so a word accepted here resolves to the same key
  // when the command runs.
  auto keyValidate = [](const ScenarioLine& l) {
    int code;
    return parseKeyCode(l.words[2], code) ? std::string() : "unknown key " + quoted(l.words[2]);
  };
  add({"key down", 1, 1, "key down CODE",
       [](ScenarioContext& c, const ScenarioLine& l) {
         int code = 0;
         parseKeyCode(l.words[2], code);
         engine::ScriptedInput(c.engine).keyDown(code);
         return std::string();
       },
       keyValidate});
  add({"key up", 1, 1, "key up CODE",
       [](ScenarioContext& c, const ScenarioLine& l) {
         int code = 0;
         parseKeyCode(l.words[2], code);
         engine::ScriptedInput(c.engine).keyUp(code);
         return std::string();
       },
       keyValidate});
  add({"axis", 2, 2, "axis NAME VALUE",
       [](ScenarioContext& c, const ScenarioLine& l) {
         float v = 0;
         parseFloat(l.words[2], v);
         engine::ScriptedInput(c.engine).axis(l.words[1], v);
         return std::string();
       },
       [](const ScenarioLine& l) {
         // Only the value is checked, and only for being finite; the axis name goes through
         // unchecked and the value is not clamped.
         float v;
         return parseFloat(l.words[2], v) ? std::string()
                                          : "expects a number, got " + quoted(l.words[2]);
       }});
  add({"touch-move", 1, 1, "touch-move N",
       [](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         long long n = 0;
         parseInt(l.words[1], n);
         // The validator's upper limit is what keeps the cast to int in range. A result of 0 is
         // treated as a failure, so a script cannot carry on as though the touch had moved
         // something.
         if (engine::ScriptedInput(c.engine).touchMove(static_cast<int>(n)) == 0)
           return "no active look pad";
         return "";
       },
       [](const ScenarioLine& l) -> std::string {
         long long n = 0;
         if (!parseInt(l.words[1], n) || n < 1 || n > engine::ScriptedInput::kMaxTouchMoves)
           return "expects a count from 1 to " +
                  std::to_string(engine::ScriptedInput::kMaxTouchMoves);
         return "";
       }});
  add({"click",
       1,
       1,
       "click PATH",
       [](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         engine::GameObject* g = c.engine.find(l.words[1]);
         if (!g) return "no object at " + l.words[1];
         auto* b = g->getComponent<engine::Button>();
         if (!b) return l.words[1] + " is not a button";
         // Calls the button directly, without going through the pointer path that tap and
         // mouse-click use. A refused press is written to the output but does not fail the line; a
         // missing object or one without a Button does.
         if (!b->press()) {
           c.out << "click " << l.words[1] << ": not pressed (inactive or not interactable)\n";
         }
         return "";
       },
       {}});
  add({"expect store",
       2,
       2,
       "expect store KEY VALUE",
       [](ScenarioContext&, const ScenarioLine& l) -> std::string {
         const ProgressStore& st = ProgressStore::current();
         const std::string& key = l.words[2];
         std::string actual = storeValueText(st, key);
         // An empty text from storeValueText stands for a key without a value, which fails
         // whatever was expected.
         if (actual.empty()) return "expected " + l.words[3] + ", got no value";
         float want, got;
         // Equal text passes, and so do two numbers less than 0.0001 apart, so an expected "3.0"
         // matches a stored "3".
         if (actual == l.words[3] || (parseFloat(l.words[3], want) && parseFloat(actual, got) &&
                                      std::fabs(want - got) < 1e-4f))
           return "";
         return "expected " + l.words[3] + ", got " + actual;
       },
       {}});
  add({"expect active", 2, 2, "expect active PATH true|false",
       [](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         engine::GameObject* g = c.engine.find(l.words[2]);
         // A missing object counts as inactive, so expecting false passes for a path that does not
         // exist. Use "expect exists" to tell the two apart.
         bool actual = g && g->activeInHierarchy();
         bool want = l.words[3] == "true";
         if (actual == want) return "";
         return std::string("expected ") + (want ? "true" : "false") + ", got " +
                (g ? (actual ? "true" : "false") : "no object");
       },
       validateTrueFalse});
  add({"expect exists", 2, 2, "expect exists PATH true|false",
       [](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         bool actual = c.engine.find(l.words[2]) != nullptr;
         bool want = l.words[3] == "true";
         if (actual == want) return "";
         return std::string("expected ") + (want ? "an object" : "no object") + " at " + l.words[2];
       },
       validateTrueFalse});
  add({"expect text",
       2,
       -1,
       "expect text PATH TEXT",
       [](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         engine::GameObject* g = c.engine.find(l.words[2]);
         if (!g) return "no object at " + l.words[2];
         auto* t = g->getComponent<engine::Text>();
         if (!t) return l.words[2] + " has no text";
         // The whole text must be equal, including case and spaces; "expect log" is the one that
         // looks for a part.
         if (t->text == l.words[3]) return "";
         return "expected " + quoted(l.words[3]) + ", got " + quoted(t->text);
       },
       {}});
  add({"expect near", 5, 5, "expect near PATH X Y Z TOLERANCE",
       [](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         engine::GameObject* g = c.engine.find(l.words[2]);
         if (!g) return "no object at " + l.words[2];
         engine::Vec3 want;
         float tolerance = 0;
         parseFloat(l.words[3], want.x);
         parseFloat(l.words[4], want.y);
         parseFloat(l.words[5], want.z);
         parseFloat(l.words[6], tolerance);
         const engine::Vec3 at = g->transform().position();
         // The limit is inclusive: an object at (3, 4, 0) is 5 away from (0, 0, 0), so a tolerance
         // of 5 passes and 4.9 fails.
         if (engine::distance(at, want) <= tolerance) return "";
         std::ostringstream got;
         got << "expected within " << l.words[6] << " of (" << l.words[3] << ", " << l.words[4]
             << ", " << l.words[5] << "), got (" << at.x << ", " << at.y << ", " << at.z << ")";
         return got.str();
       },
       [](const ScenarioLine& l) -> std::string {
         float v;
         for (size_t i = 3; i <= 6; ++i)
           if (!parseFloat(l.words[i], v)) return "expects a number, got " + quoted(l.words[i]);
         // A distance is never below zero, so a negative tolerance could not be met; it is refused
         // here as a mistake in the script.
         if (parseFloat(l.words[6], v) && v < 0) return "expects a tolerance of 0 or more";
         return "";
       }});
  add({"expect log",
       1,
       -1,
       "expect log TEXT",
       [](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         // Without a captured log the search is skipped and the expectation fails. Otherwise one
         // line containing the text is enough, and case matters.
         if (c.logLines)
           for (const std::string& line : *c.logLines)
             if (line.find(l.words[2]) != std::string::npos) return "";
         return "expected a log line containing " + quoted(l.words[2]) + ", found none";
       },
       {}});
  add({"expect score", 1, 1, "expect score N",
       [](ScenarioContext&, const ScenarioLine& l) -> std::string {
         const std::optional<int> score = content::levelScore();
         // Without a score the line fails even when 0 was expected, so a level that has no player
         // is not mistaken for a score of zero.
         if (!score) return "expected " + l.words[2] + ", got no player";
         const std::string got = std::to_string(*score);
         return got == l.words[2] ? "" : "expected " + l.words[2] + ", got " + got;
       },
       [](const ScenarioLine& l) { return validateNumber(l, 2, true); }});
  add({"expect panel", 1, 1, "expect panel objective|pause|complete|fail|loading|none",
       [](ScenarioContext&, const ScenarioLine& l) -> std::string {
         const std::optional<std::string> shown = content::shownPanels();
         if (!shown) return "expected " + l.words[2] + ", got no gameplay manager";
         // The joined names are compared as one text, so panels shown together must be written in
         // the order shownPanels gives them. The validator checks each name but not their order.
         return *shown == l.words[2] ? "" : "expected " + l.words[2] + ", got " + *shown;
       },
       [](const ScenarioLine& l) -> std::string {
         // One name, or several shown together joined by commas ("pause,loading").
         std::istringstream parts(l.words[2]);
         for (std::string part; std::getline(parts, part, ',');)
           if (!content::isPanelName(part)) return "expects " + content::panelNames();
         return "";
       }});
  add({"expect played",
       1,
       1,
       "expect played CLIP",
       [](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         if (c.engine.service<engine::AudioSystem>().recorder().wasPlayed(l.words[2])) return "";
         return "expected " + quoted(l.words[2]) + " to have played, it did not";
       },
       {}});
  add({"dump store",
       0,
       0,
       "dump store",
       [](ScenarioContext& c, const ScenarioLine&) {
         c.out << storeJson(ProgressStore::current()) << "\n";
         return std::string();
       },
       {}});
  add({"dump tree",
       0,
       0,
       "dump tree",
       [](ScenarioContext& c, const ScenarioLine&) {
         // Each root starts again at depth 0, so several roots appear side by side at the left
         // margin.
         for (engine::Transform* r : c.engine.roots()) dumpTree(c.out, *r, 0);
         return std::string();
       },
       {}});
  // Pointer presses through the user interface's own pointer path, as a mouse or a finger
  // makes them: down, one frame, up. Coordinates are on the 1280 x 720 reference canvas.
  auto pressAt = [](ScenarioContext& c, int pointer, engine::Vec2 canvasPoint) {
    auto& ui = c.engine.service<engine::UiSystem>();
    // The screen point is worked out once, before the frame runs, so press and release land on the
    // same spot even if the layout moves in between.
    const engine::Vec2 at = ui.toScreen(canvasPoint);
    ui.pointerDown(pointer, at);
    c.runFrames(1);
    ui.pointerUp(pointer, at);
  };
  add({"mouse-click", 2, 2, "mouse-click X Y",
       [pressAt](ScenarioContext& c, const ScenarioLine& l) {
         float x = 0, y = 0;
         parseFloat(l.words[1], x);
         parseFloat(l.words[2], y);
         // Pointer 0 is the mouse; tap uses pointer 1, the first finger.
         pressAt(c, 0, {x, y});
         return std::string();
       },
       [](const ScenarioLine& l) {
         float v;
         for (size_t i = 1; i <= 2; ++i)
           if (!parseFloat(l.words[i], v))
             return "expects canvas coordinates, got " + quoted(l.words[i]);
         return std::string();
       }});
  add({"tap",
       1,
       1,
       "tap PATH",
       [pressAt](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         engine::GameObject* g = c.engine.find(l.words[1]);
         if (!g) return "no object at " + l.words[1];
         auto* w = g->getComponent<engine::Widget>();
         if (!w) return l.words[1] + " has no widget to tap";
         // Where the widget is on the screen, whatever its size.
         const auto& ui = c.engine.service<engine::UiSystem>();
         // pressAt expects canvas coordinates, so the centre of the screen rectangle is converted
         // back first. Only the point is passed on, not the widget.
         pressAt(c, 1, ui.toCanvas(ui.screenRect(*w).center()));
         return "";
       },
       {}});
  // Passes *this because instance() must not be called here: its static object is still being
  // constructed.
  addAdvertCommands(*this);
}

// Adverts and analytics: drive the stand-ins' adverts, check what is on screen and what events
// were recorded.
void addAdvertCommands(ScenarioCommands& commands) {
  // Captures commands by reference, which is fine because it is used only during this call. The
  // handlers outlive the call, so they capture sdkOf by value.
  auto add = [&commands](ScenarioCommand c) { commands.add(std::move(c)); };
  auto sdkOf = [](ScenarioContext& c) -> engine::SdkRuntime& {
    return c.engine.service<engine::SdkRuntime>();
  };
  add({"ad finish", 0, 0, "ad finish",
       [sdkOf](ScenarioContext& c, const ScenarioLine&) -> std::string {
         engine::MediationSdk& m = sdkOf(c).mediation();
         // Finishing needs a full-screen advert; without one the line fails, so a script notices
         // when the advert it counted on did not appear. A banner or MREC does not count.
         if (!m.onScreen()) return "no advert on screen";
         m.finish();
         return "";
       },
       {}});
  add({"ad close", 0, 0, "ad close",
       [sdkOf](ScenarioContext& c, const ScenarioLine&) -> std::string {
         engine::MediationSdk& m = sdkOf(c).mediation();
         if (!m.onScreen()) return "no advert on screen";
         m.close();
         return "";
       },
       {}});
  add({"ad fail", 0, 0, "ad fail",
       [sdkOf](ScenarioContext& c, const ScenarioLine&) {
         // Needs no advert on screen, since it concerns the next show; put it before the request
         // it is meant to affect.
         sdkOf(c).mediation().failNextShow();
         return std::string();
       },
       {}});
  // A request as a game button makes it; a rewarded one's reward writes a log line.
  add({"ad request", 1, 1, "ad request interstitial|rewarded|appopen|banner|mrec",
       [](ScenarioContext&, const ScenarioLine& l) -> std::string {
         AdManager* f = AdManager::Instance;
         // Only a missing manager fails the line. A request that leads to no advert still passes,
         // so follow it with "expect ad" to check the outcome.
         if (!f) return "no advert façade";
         const std::string& k = l.words[2];
         if (k == "rewarded")
           f->Applovin_Show_Rewarded_Ad([] { engine::log::info("Scenario reward paid."); });
         else if (k == "interstitial")
           f->Applovin_Show_Intertial_Ad();
         else if (k == "appopen")
           f->Applovin_Show_AppOpen_Ad();
         else if (k == "banner")
           f->Applovin_Show_Banner_Ad();
         else
           f->Applovin_Show_MREC_Ad();
         return "";
       },
       [](const ScenarioLine& l) -> std::string {
         // "none" is a kind that can be expected but not requested. The run step's last branch
         // takes whatever is left as MREC, so it depends on this check.
         return isAdKind(l.words[2]) && l.words[2] != "none"
                    ? ""
                    : "expects interstitial, rewarded, appopen, banner or mrec";
       }});
  add({"expect ad", 2, 2, "expect ad shown|hidden KIND",
       [sdkOf](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         const engine::MediationSdk& m = sdkOf(c).mediation();
         const std::string& kind = l.words[3];
         const bool want = l.words[2] == "shown";
         bool shown;
         // Banner and MREC are looked up on their own and can be visible beside a full-screen
         // advert. The other kinds are compared with the one full-screen answer, so "shown none"
         // can pass while a banner is visible, and "hidden rewarded" passes while an interstitial
         // is up.
         if (kind == "banner")
           shown = viewShown(m, engine::AdFormat::Banner);
         else if (kind == "mrec")
           shown = viewShown(m, engine::AdFormat::MRec);
         else
           shown = fullScreenKind(m) == kind;
         if (shown == want) return "";
         if (kind == "banner" || kind == "mrec")
           return "expected the " + kind + (want ? " shown" : " hidden") + ", it is " +
                  (shown ? "shown" : "hidden");
         return "expected " + kind + (want ? "" : " not") + " on screen, got " + fullScreenKind(m);
       },
       [](const ScenarioLine& l) -> std::string {
         if (l.words[2] != "shown" && l.words[2] != "hidden") return "expects shown or hidden";
         return isAdKind(l.words[3]) ? "" : std::string("expects ") + kAdKinds;
       }});
  add({"expect event", 1, 8, "expect event NAME [KEY=VALUE ...]",
       [sdkOf](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         const auto& events = sdkOf(c).analytics().events();
         // Counts events with the right name but the wrong parameters, for the failure text only;
         // the first full match ends the search.
         int named = 0;
         for (const engine::AnalyticsEvent& e : events) {
           if (eventMatches(e, l, 2)) return "";
           named += e.name == l.words[2];
         }
         return "expected an analytics event " + l.text.substr(l.text.find(l.words[2])) +
                ", found " + std::to_string(named) + " named " + quoted(l.words[2]) +
                " without those parameters";
       },
       [](const ScenarioLine& l) { return validateParameters(l, 3); }});
  add({"expect events", 2, 2, "expect events NAME COUNT",
       [sdkOf](ScenarioContext& c, const ScenarioLine& l) -> std::string {
         long long want = 0;
         parseInt(l.words[3], want);
         long long got = 0;
         // The count must be exact, over all events recorded so far, so a count of 0 checks that
         // the event has not been recorded.
         for (const engine::AnalyticsEvent& e : sdkOf(c).analytics().events())
           got += e.name == l.words[2];
         if (got == want) return "";
         return "expected " + l.words[3] + " " + quoted(l.words[2]) + " events, got " +
                std::to_string(got);
       },
       [](const ScenarioLine& l) { return validateNumber(l, 3, true); }});
}

}  // namespace app
