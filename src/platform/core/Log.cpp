/*
 * Sends each log line to stderr, to the live captures and to the registered listeners, in that
 * order. Captures enrol themselves for their lifetime, while listeners stay until removed by id.
 * Quiet mode silences stderr alone. The lists are shared by the whole process and have no lock.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace engine {
namespace {
bool g_quiet = false;
// Built on first use, so logging during static initialisation finds a constructed list.
std::vector<LogCapture*>& captures() {
  static std::vector<LogCapture*> list;
  return list;
}
std::vector<std::pair<int, LogListener>>& listeners() {
  static std::vector<std::pair<int, LogListener>> list;
  return list;
}
}  // namespace

namespace log {
const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void write(LogLevel level, std::string_view text) {
  if (!g_quiet) {
    // The explicit length is needed because a string_view may lack a terminating null.
    std::fprintf(stderr, "%s: %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
  }
  // The text is copied only when someone will receive it.
  if (!captures().empty() || !listeners().empty()) {
    LogLine line{level, std::string(text)};
    for (LogCapture* c : captures()) c->lines_.push_back(line);
    for (auto& [id, fn] : listeners()) fn(line);
  }
}
void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }
void setQuiet(bool quiet) { g_quiet = quiet; }
}  // namespace log

LogCapture::LogCapture() { captures().push_back(this); }
// Removal is by address, so captures may end in any order.
LogCapture::~LogCapture() { std::erase(captures(), this); }

bool LogCapture::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}
bool LogCapture::contains(LogLevel level, std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(text) != std::string::npos;
  });
}
// Counts matching lines, not occurrences: a line holding the text twice adds one.
int LogCapture::count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(text) != std::string::npos;
  }));
}

int addLogListener(LogListener listener) {
  // Ids start at 1 and are not reused after removal, so an old id cannot remove a newer listener.
  static int next = 1;
  listeners().emplace_back(next, std::move(listener));
  return next++;
}
void removeLogListener(int id) {
  std::erase_if(listeners(), [id](const auto& p) { return p.first == id; });
}

}  // namespace engine
