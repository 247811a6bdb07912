#pragma once
// Log lines with levels. Lines go to stderr ("info: ...", "warning: ...", "error: ...");
// tests capture them with LogCapture and assert on the message text.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);
// Silences stderr (captures still see every line); for tests and benchmarks.
void setQuiet(bool quiet);
const char* levelName(LogLevel level);
}  // namespace log

// Collects every line logged while it lives. Nested captures all see the lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  // True when some line of the level (any level if omitted) contains the text.
  bool contains(std::string_view text) const;
  bool contains(LogLevel level, std::string_view text) const;
  int count(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  friend void log::write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

// A process-wide observer of every line (the scenario runner uses it for `expect log`).
using LogListener = std::function<void(const LogLine&)>;
int addLogListener(LogListener listener);
void removeLogListener(int id);

}  // namespace engine
