/*
 * Holds the settings and services a game asks of its device. Pacing, sleep, quality and network
 * values are plain state that other code reads back. A link passes urlProblem, is noted in
 * opened_, then goes to the launcher, which by default spawns a process and reaps it on a detached
 * thread. The device identifier is loaded or made on first use and cached; changing the data
 * directory drops the cache, so set the directory before the first request.
 */
#include "platform/app/Application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

namespace engine {
namespace fs = std::filesystem;

// Without a shell, so nothing in an argument is ever run; reaped when it ends, so no zombie is
// left behind.
bool Application::startProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // The pointers lead into argv's own strings, so argv must outlive the spawn call; the null added
  // below ends the list.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads end of file from standard input instead of sharing the game's input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    log::warning("could not start " + argv[0] + ": " + std::strerror(rc));
    return false;
  }
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait, so it is repeated. The thread holds its own copy of pid
    // because startProcess may have returned by then.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

namespace {

// Printable for a log line: control characters shown as '?', long text cut.
std::string printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u >= 0x7f ? '?' : c);
  }
  if (s.size() > 200) out += "...";
  return out;
}

// Only s is lowered, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string randomHex(int bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  try {
    std::random_device rd;
    while (static_cast<int>(out.size()) < bytes * 2) {
      uint32_t v = rd();
      // Each 32-bit draw gives 8 digits, lowest four bits first: 16 bytes take 4 draws, 4 bytes
      // take 1.
      for (int i = 0; i < 8 && static_cast<int>(out.size()) < bytes * 2; ++i, v >>= 4)
        out.push_back(kHex[v & 15]);
    }
    return out;
  } catch (const std::exception&) {
  }
  // No entropy source: still unique enough for one install, never the seeded game random.
  std::seed_seq seq{
      static_cast<uint32_t>(getpid()),
      static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
      static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())};
  std::mt19937 gen(seq);
  out.clear();
  while (static_cast<int>(out.size()) < bytes * 2) out.push_back(kHex[gen() & 15]);
  return out;
}

std::string readSmallFile(const fs::path& p, bool& exists) {
  std::ifstream in(p, std::ios::binary);
  exists = static_cast<bool>(in);
  if (!in) return {};
  std::string s;
  char buf[256];
  in.read(buf, sizeof buf);
  // A file shorter than the buffer puts the stream in a failed state, but gcount still tells how
  // much was read; 256 bytes is ample for a 33-byte identifier line.
  s.assign(buf, static_cast<size_t>(in.gcount()));
  return s;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

Application::Application(Engine& e) : engine_(e) {
  presets_ = {
      {"Low", 0, 0, 2, 0.75f, 64},
      {"Medium", 40, 0, 1, 1.f, 128},
      {"High", 80, 2, 0, 1.f, 256},
      {"Ultra", 150, 4, 0, 1.f, 512},
  };
  quality_ = static_cast<int>(presets_.size()) - 1;  // desktops start at the top
}

void Application::setVSyncCount(int n) {
  if (n < 0 || n > 4) {
    log::warning("vertical sync count " + std::to_string(n) + " is not 0 to 4; kept " +
                 std::to_string(vSyncCount_));
    return;
  }
  vSyncCount_ = n;
}

std::vector<std::string> Application::qualityNames() const {
  std::vector<std::string> out;
  for (const QualityPreset& p : presets_) out.push_back(p.name);
  return out;
}

bool Application::setQualityLevel(int level, bool applyExpensiveChanges) {
  // quality() indexes presets_ without a check, so quality_ must never leave the range.
  if (level < 0 || level >= static_cast<int>(presets_.size())) {
    log::warning("quality level " + std::to_string(level) + " does not exist; kept " +
                 presets_[quality_].name);
    return false;
  }
  quality_ = level;
  lastExpensive_ = applyExpensiveChanges;
  return true;
}

int Application::parseMemTotalMB(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.starts_with("MemTotal:")) continue;
    // from_chars accepts no leading blanks, so the label and the padding go first.
    line.remove_prefix(9);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    long long kb = 0;
    auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), kb);
    if (ec != std::errc() || p == line.data() || kb < 0) return -1;
    std::string_view unit(p, static_cast<size_t>(line.data() + line.size() - p));
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    if (!unit.empty() && unit != "kB") return -1;
    // 16384256 kB gives 16000, the fraction being cut; the next line caps results too large for
    // int.
    const long long mb = kb / 1024;
    return mb > 0x7fffffff ? 0x7fffffff : static_cast<int>(mb);
  }
  return -1;
}

int Application::systemMemoryMB() const {
  // An override wins over the file, and a negative one reads as unknown, 0.
  if (memoryOverride_) return *memoryOverride_ < 0 ? 0 : *memoryOverride_;
  bool exists = false;
  std::ifstream in(memInfoPath_);
  exists = static_cast<bool>(in);
  const std::string text =
      exists ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
             : std::string();
  const int mb = parseMemTotalMB(text);
  if (mb < 0) {
    log::warning("system memory unknown (no MemTotal in " + memInfoPath_.string() + ")");
    return 0;
  }
  return mb;
}

std::string Application::urlProblem(std::string_view url) {
  if (url.empty()) return "empty address";
  if (url.size() > kMaxUrlLength) return "address longer than " + std::to_string(kMaxUrlLength);
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return "address holds a space, a control or a non-ASCII character";
  }
  size_t rest = 0;
  if (startsWithNoCase(url, "https://"))
    rest = 8;
  else if (startsWithNoCase(url, "http://"))
    rest = 7;
  else
    return "only http and https addresses are opened";
  // The host ends at the first slash, question mark or hash; when one follows the scheme directly,
  // the host is empty and the address is refused.
  const size_t hostEnd = url.find_first_of("/?#", rest);
  const std::string_view host =
      url.substr(rest, hostEnd == std::string_view::npos ? std::string_view::npos : hostEnd - rest);
  if (host.empty() || host.front() == '@' || host.front() == ':') return "address has no host";
  return {};
}

void Application::setLauncher(Launcher l) {
  launcher_ = std::move(l);
}

bool Application::openUrl(std::string_view url) {
  const std::string why = urlProblem(url);
  if (!why.empty()) {
    log::warning("refused to open link '" + printable(url) + "': " + why);
    return false;
  }
  const std::string u(url);
  // Noted before the launch, so a link whose browser fails to start is listed too.
  opened_.push_back(u);
  // The address is an argument of its own and begins with http, so it cannot be taken for an
  // option.
  const std::vector<std::string> argv{"xdg-open", u};
  const bool ok = launcher_ ? launcher_(argv) : startProcess(argv);
  if (ok)
    log::info("opening link " + u);
  else
    log::warning("could not open link " + u);
  return ok;
}

void Application::quit() {
  if (!engine_.quitRequested) log::info("quit requested");
  engine_.quitRequested = true;
}

void Application::setDataDirectory(fs::path dir) {
  if (dir != dataDir_) deviceId_.clear();
  dataDir_ = std::move(dir);
}

bool Application::validDeviceId(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

const std::string& Application::deviceUniqueIdentifier() {
  // A run-only identifier is cached as well, so it stays the same and saving is not retried on
  // each call.
  if (deviceId_.empty()) deviceId_ = loadOrCreateDeviceId();
  return deviceId_;
}

std::string Application::loadOrCreateDeviceId() {
  // Made up front because every failure below falls back to it.
  const std::string fresh = randomHex(16);
  if (dataDir_.empty()) {
    log::warning("device id: no data directory; the identifier lasts for this run only");
    return fresh;
  }
  const fs::path file = dataDir_ / "device-id";
  bool exists = false;
  std::string held = trimmed(readSmallFile(file, exists));
  if (exists && validDeviceId(held)) return held;
  if (exists)
    log::warning("device id: " + file.string() + " is not a device id; writing a new one");

  auto temporary = [&](const std::string& reason) {
    log::warning("device id: could not save in " + dataDir_.string() + " (" + reason +
                 "); the identifier lasts for this run only");
    return fresh;
  };
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  if (ec) return temporary(ec.message());

  // Write a whole file aside, then put it in place in one step: a crash never leaves half an
  // id, and of two starts racing the first one to link wins and the other reads its id.
  const fs::path tmp =
      dataDir_ / ("device-id.tmp-" + std::to_string(getpid()) + "-" + randomHex(4));
  // O_EXCL fails rather than reuse a file, and the pid with random digits keeps the names of
  // parallel starts apart.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return temporary(std::strerror(errno));
  const std::string line = fresh + "\n";
  // fsync puts the bytes on disk before the final name appears; otherwise a crash could leave an
  // empty device-id.
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                       ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return temporary(why);
  }
  std::string result = fresh;
  // link refuses to replace an existing file, which decides the race; rename would overwrite it
  // silently. The last branch does use rename, for a damaged file that must be replaced or a file
  // system without hard links.
  if (!exists && ::link(tmp.c_str(), file.c_str()) == 0) {
    // placed
  } else if (!exists && errno == EEXIST) {
    bool there = false;
    held = trimmed(readSmallFile(file, there));
    // The winner's identifier is adopted so both runs agree; if its file holds no valid one, ours
    // replaces it.
    if (there && validDeviceId(held))
      result = held;
    else if (::rename(tmp.c_str(), file.c_str()) != 0)
      result.clear();
  } else if (::rename(tmp.c_str(), file.c_str()) != 0) {
    result.clear();
  }
  // Saved before unlink can change errno. After a link, unlink removes only the spare name; after
  // a rename there is nothing left to remove.
  const std::string why = std::strerror(errno);
  ::unlink(tmp.c_str());
  if (result.empty()) return temporary(why);
  // Made without a log line: runs that share a folder log alike whichever made it.
  return result;
}

}  // namespace engine
