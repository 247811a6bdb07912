// Reading and running scenario scripts; the commands themselves are in ScenarioCommands.cpp.
#include "app/Scenario.h"

#include <cctype>
#include <charconv>
#include <ostream>
#include <sstream>
#include <utility>

#include "app/Recorder.h"
#include "platform/core/Engine.h"

namespace app {
namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Splits a line at whitespace. A '#' starts a comment only where a word would begin, so a#b stays
// one word. An unclosed quote sets ok to false, and the words read so far are still returned.
std::vector<std::string> tokenize(const std::string& line, bool& ok) {
  std::vector<std::string> words;
  ok = true;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    if (line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // Inside quotes a backslash makes the next character literal, so \" does not end the word.
        // Outside quotes it is an ordinary character.
        if (line[i] == '\\' && i + 1 < line.size()) {
          w += line[i + 1];
          i += 2;
          continue;
        }
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        w += line[i++];
      }
      if (!closed) ok = false;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
    }
    // A quoted word is kept even when empty, so "" can stand as an argument.
    words.push_back(std::move(w));
  }
  return words;
}

// Checks the whole text and gathers the errors of all lines rather than stopping at the first.
// Lines in error are left out of the result, so a caller must look at errors before running it, as
// runGame does.
ParsedScenario parseScenario(const std::string& text, const std::string& fileName) {
  ParsedScenario p;
  std::istringstream in(text);
  std::string raw;
  int n = 0;
  bool pastHeader = false;
  while (std::getline(in, raw)) {
    // Blank and comment lines count too, so messages give the line number an editor shows.
    ++n;
    // getline leaves the carriage return of a CRLF line ending in place.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    bool ok = true;
    ScenarioLine line{n, raw, tokenize(raw, ok)};
    auto where = fileName + ":" + std::to_string(n) + ": ";
    if (!ok) {
      p.errors.push_back(where + "unclosed quote");
      continue;
    }
    if (line.words.empty()) continue;
    int nameWords = 0;
    const ScenarioCommand* cmd = ScenarioCommands::instance().find(line.words, nameWords);
    if (!cmd) {
      p.errors.push_back(where + "unknown command " + quoted(line.words[0]));
      continue;
    }
    int args = static_cast<int>(line.words.size()) - nameWords;
    // Folds the surplus words into the last argument. With a two-word name, minArgs 2 and six
    // words, the first three stay and the other three are joined by single spaces, leaving four.
    // Quotes and escapes are already gone by then.
    if (cmd->maxArgs < 0 && args > cmd->minArgs) {
      // The last argument is the rest of the line, as written.
      std::vector<std::string> w(line.words.begin(), line.words.begin() + nameWords + cmd->minArgs - 1);
      std::string rest;
      for (size_t i = nameWords + cmd->minArgs - 1; i < line.words.size(); ++i)
        rest += (rest.empty() ? "" : " ") + line.words[i];
      w.push_back(rest);
      line.words = std::move(w);
      args = cmd->minArgs;
    }
    if (args < cmd->minArgs || (cmd->maxArgs >= 0 && args > cmd->maxArgs)) {
      p.errors.push_back(where + "malformed line, expected: " + cmd->usage);
      continue;
    }
    // Runs after the count check and the folding, so a validator can rely on the arguments being
    // there.
    if (cmd->validate) {
      std::string e = cmd->validate(line);
      if (!e.empty()) {
        p.errors.push_back(where + cmd->name + " " + e);
        continue;
      }
    }
    if (!cmd->header) {
      // Blank lines, comments and rejected lines do not get here, so header lines may still follow
      // them.
      pastHeader = true;
      p.lines.push_back(std::move(line));
      continue;
    }
    if (pastHeader) {
      p.errors.push_back(where + cmd->name + " says how the session began: it goes before every other line");
      continue;
    }
    const std::vector<std::string>& w = line.words;
    if (cmd->name == "seed") {
      // The later value still replaces the first, but the error makes runGame refuse the script.
      if (p.seed) p.errors.push_back(where + "a second seed line");
      unsigned long long seed = 0;
      std::from_chars(w[1].data(), w[1].data() + w[1].size(), seed);
      p.seed = seed;
    } else if (cmd->name == "scene") {
      if (!p.scene.empty()) p.errors.push_back(where + "a second scene line");
      p.scene = w[1];
    } else if (cmd->name == "store") {
      // Any type word other than int is read as a float, and the field of the other type stays 0.
      ScenarioStoreValue v{w[1], w[2] == "int"};
      const char* b = w[3].data();
      if (v.isInt)
        std::from_chars(b, b + w[3].size(), v.intValue);
      else
        std::from_chars(b, b + w[3].size(), v.floatValue);
      p.store.push_back(std::move(v));
    }
  }
  return p;
}

// Expects a script that parsed without errors: the command looked up here is used without a null
// check, because parsing has already found it once.
int runScenario(const ParsedScenario& s, const std::string& fileName, ScenarioContext& ctx,
                std::ostream& err) {
  for (const ScenarioLine& line : s.lines) {
    int nameWords = 0;
    const ScenarioCommand* cmd = ScenarioCommands::instance().find(line.words, nameWords);
    const long long before = ctx.framesRun ? ctx.framesRun() : 0;
    // Copied before the command runs, while the recorder still stands at the frame where the input
    // takes effect. Afterwards any frames the command ran would push the line too late.
    if (cmd->input && ctx.recorder) ctx.recorder->scriptLine(line.text);
    std::string failure = cmd->run(ctx, line);
    // Reported even when the command failed, so the recording's frame count stays right. A count
    // going from 100 to 102 reports 2.
    if (cmd->input && ctx.recorder && ctx.framesRun)
      ctx.recorder->scriptFramesRan(ctx.framesRun() - before);
    if (!failure.empty()) {
      err << fileName << ":" << line.number << ": " << cmd->name << ": " << failure << "\n";
      return 1;
    }
    // A quit requested by the game ends the script early with status 0, and the lines after it are
    // not run.
    if (ctx.engine.quitRequested) break;
  }
  return 0;
}

}  // namespace app
