#include "platform/drivers/SqliteKeyValueBackend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

bool meansNotADatabase(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

fs::path withSuffix(const fs::path& path, const std::string& suffix) {
  return fs::path(path.string() + suffix);
}

bool pathTaken(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Closes the statement however the function using it returns.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

}  // namespace

SqliteKeyValueBackend::SqliteKeyValueBackend(fs::path path, Access access, int busyTimeoutMs)
    : path_(std::move(path)), access_(access), busyTimeoutMs_(busyTimeoutMs) {
  if (const char* steps = std::getenv("SHIFTBOT_STORE_KILL_AFTER_WRITES")) {
    long long n = 0;
    const char* end = steps + std::strlen(steps);
    const auto result = std::from_chars(steps, end, n);
    if (result.ec == std::errc{} && result.ptr == end && n > 0) writeStepsUntilKill_ = n;
  }
  open();
}

SqliteKeyValueBackend::~SqliteKeyValueBackend() {
  close();
  // Only after SQLite has let go of the file, so a waiting game never sees it half closed.
  if (holdFd_ >= 0) ::close(holdFd_);
}

void SqliteKeyValueBackend::close() {
  sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqliteKeyValueBackend::fail(std::string message) {
  lastError_ = std::move(message);
  return false;
}

std::string SqliteKeyValueBackend::sqliteError(int rc) const {
  const char* msg = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  return msg != nullptr ? msg : sqlite3_errstr(rc);
}

void SqliteKeyValueBackend::countWriteStep() {
  if (writeStepsUntilKill_ > 0 && --writeStepsUntilKill_ == 0) ::raise(SIGKILL);
}

bool SqliteKeyValueBackend::open() {
  std::string cannotWrite;  // why this process cannot write the store, once that is known
  const fs::path parent = path_.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) cannotWrite = "cannot create the folder " + parent.string() + ": " + ec.message();
  }
  // The hold comes before anything touches the file, so two games starting at once cannot both
  // set it up or move it aside.
  if (cannotWrite.empty() && access_ != Access::Read && !takeHold()) {
    if (heldByAnother_) {
      if (access_ == Access::Edit)
        return fail("a game is running on " + path_.string() + " (close it first)");
      return openReadOnly("another game is running on " + path_.string());
    }
    // No lock file (a read-only folder, say): opening for writing will tell whether it matters.
    const std::string noHold = lastError_;
    if (!openForWriting(cannotWrite)) return finishUnwritable(cannotWrite);
    log::warning("progress store: " + noHold + "; another game on this store could overwrite " +
                 "what this one saves");
    return true;
  }
  if (cannotWrite.empty() && openForWriting(cannotWrite)) return true;
  return finishUnwritable(cannotWrite);
}

bool SqliteKeyValueBackend::finishUnwritable(const std::string& reason) {
  if (access_ == Access::Edit) return fail(reason);
  return openReadOnly(path_.string() + " can only be read: " + reason);
}

// Opens the file for reading and writing, moving a stranger aside once. False, with the reason,
// when that cannot be done.
bool SqliteKeyValueBackend::openForWriting(std::string& reason) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    reason.clear();
    Verdict verdict = inspectFile(reason);
    if (verdict == Verdict::Usable) {
      verdict = openAndPrepare(reason);
      if (verdict == Verdict::Usable) return true;
      close();
    }
    if (verdict == Verdict::Failed) return false;
    if (attempt == 1) {
      reason = path_.string() + " is still not a progress store after moving a file aside (" +
               reason + ")";
      return false;
    }
    if (!moveAside(reason)) {
      reason = lastError_;
      return false;
    }
  }
  return false;
}

bool SqliteKeyValueBackend::takeHold() {
  const std::string lockPath = path_.string() + ".lock";
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // flock works on a descriptor open for reading too.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot make the lock file " + lockPath + ": " + std::strerror(errno));
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) {
      heldByAnother_ = true;
      return fail("another game is running on " + path_.string());
    }
    return fail("cannot lock " + lockPath + ": " + std::strerror(e));
  }
  holdFd_ = fd;
  return true;
}

namespace {
// A file: URI for SQLite; only the characters that URIs give a meaning need escaping.
std::string fileUri(const fs::path& path, const char* query) {
  std::string uri = "file:";
  for (const char c : path.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789abcdef";
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
      uri += kHex[static_cast<unsigned char>(c) & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + query;
}

bool fileAbsentOrEmpty(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? !pathTaken(path) : size == 0;
}
}  // namespace

bool SqliteKeyValueBackend::openReadOnly(const std::string& why) {
  std::string reason;
  Verdict verdict = inspectFile(reason);
  if (verdict == Verdict::Usable && fileAbsentOrEmpty(path_)) {
    emptyReadOnly_ = true;  // nothing saved yet, and nowhere to save it
    whyReadOnly_ = why;
    return true;
  }
  if (verdict == Verdict::Usable) {
    // A store in WAL mode needs its shared-memory file; where that cannot be made either, the
    // file can still be read as it stands, as long as no journal holds newer commits.
    const std::array<std::pair<std::string, int>, 2> ways = {
        std::pair{path_.string(), SQLITE_OPEN_READONLY},
        std::pair{fileUri(path_, "?immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI}};
    for (const auto& [name, flags] : ways) {
      if (flags & SQLITE_OPEN_URI && !fileAbsentOrEmpty(withSuffix(path_, "-wal"))) break;
      int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
      if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, busyTimeoutMs_);
        verdict = checkFormat(true, reason);
      } else {
        reason = "cannot open " + path_.string() + ": " + sqliteError(rc);
        verdict = Verdict::Failed;
      }
      if (verdict != Verdict::Failed) break;
      close();
    }
  }
  if (verdict == Verdict::Usable) {
    if (emptyReadOnly_) close();
    whyReadOnly_ = why;
    return true;
  }
  close();
  emptyReadOnly_ = false;
  if (verdict == Verdict::NotOurs)
    return fail(path_.string() + " is not a progress store (" + reason + "), and " + why);
  return fail(why + "; reading it failed too (" + reason + ")");
}

// Decides from the file header alone, so a stranger file is never opened by SQLite (which could
// roll back its journal or otherwise touch it).
SqliteKeyValueBackend::Verdict SqliteKeyValueBackend::inspectFile(std::string& reason) {
  std::error_code ec;
  const fs::file_status status = fs::status(path_, ec);
  if (status.type() == fs::file_type::not_found) return Verdict::Usable;
  if (ec) {
    reason = "cannot inspect " + path_.string() + ": " + ec.message();
    return Verdict::Failed;
  }
  if (status.type() != fs::file_type::regular) {
    reason = path_.string() + " is not a regular file";
    return Verdict::Failed;
  }
  const auto size = fs::file_size(path_, ec);
  if (ec) {
    reason = "cannot inspect " + path_.string() + ": " + ec.message();
    return Verdict::Failed;
  }
  if (size == 0) return Verdict::Usable;  // SQLite makes an empty file a database

  std::array<unsigned char, 100> header{};
  std::ifstream in(path_, std::ios::binary);
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  const auto got = in.gcount();
  if (!in && !in.eof()) {
    reason = "cannot read " + path_.string() + ": " + std::strerror(errno);
    return Verdict::Failed;
  }
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: the first 16 bytes
  if (got < 16 || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
    reason = "not an SQLite database";
    return Verdict::NotOurs;
  }
  if (got < static_cast<std::streamsize>(header.size())) {
    reason = "truncated SQLite database";
    return Verdict::NotOurs;
  }
  // Bytes 68..71: the application id, big-endian.
  const std::uint32_t appId = (std::uint32_t{header[68]} << 24) |
                              (std::uint32_t{header[69]} << 16) | (std::uint32_t{header[70]} << 8) |
                              std::uint32_t{header[71]};
  if (appId != static_cast<std::uint32_t>(kApplicationId)) {
    reason = "an SQLite database of another program";
    return Verdict::NotOurs;
  }
  return Verdict::Usable;
}

SqliteKeyValueBackend::Verdict SqliteKeyValueBackend::openAndPrepare(std::string& reason) {
  int rc =
      sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    reason = "cannot open " + path_.string() + ": " + sqliteError(rc);
    return Verdict::Failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyTimeoutMs_);
  // SQLite quietly opens a file it may not write read-only; writes would fail only later.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    reason = "cannot open " + path_.string() + " for writing: " + std::strerror(EACCES);
    return Verdict::Failed;
  }
  const Verdict verdict = checkFormat(false, reason);
  if (verdict != Verdict::Usable) return verdict;

  auto failedWith = [&](int code, const std::string& what) {
    reason = "cannot open " + path_.string() + " (" + what + ": " + sqliteError(code) + ")";
    return Verdict::Failed;
  };
  rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failedWith(rc, "cannot set the journal");

  rc = sqlite3_prepare_v3(db_,
                          "INSERT INTO progress(key, type, value) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET type = excluded.type, "
                          "value = excluded.value",
                          -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  if (rc != SQLITE_OK) return failedWith(rc, "cannot prepare writes");
  return Verdict::Usable;
}

// Checks that the open file is our store; a new (empty) file is set up when writable, and
// counts as an empty store when read-only.
SqliteKeyValueBackend::Verdict SqliteKeyValueBackend::checkFormat(bool readOnly,
                                                                  std::string& reason) {
  // Any error from here on: a damaged file is not ours to use, anything else is a plain failure.
  auto failedWith = [&](int code, const std::string& what) {
    if (meansNotADatabase(code)) {
      reason = "damaged: " + sqliteError(code);
      return Verdict::NotOurs;
    }
    reason = "cannot open " + path_.string() + " (" + what + ": " + sqliteError(code) + ")";
    return Verdict::Failed;
  };
  auto queryInt = [&](const char* sql, std::int64_t& out) {
    Statement s;
    int r = sqlite3_prepare_v2(db_, sql, -1, &s.stmt, nullptr);
    if (r != SQLITE_OK) return r;
    r = sqlite3_step(s.stmt);
    if (r != SQLITE_ROW) return r == SQLITE_DONE ? SQLITE_CORRUPT : r;
    out = sqlite3_column_int64(s.stmt, 0);
    return SQLITE_OK;
  };
  auto exec = [&](const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  };

  // Checked and, for a new file, set up under one write lock, so two processes creating the
  // store at once do not both set it up.
  int rc = exec(readOnly ? "BEGIN" : "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return failedWith(rc, "cannot lock the file");
  auto rollbackWith = [&](Verdict v) {
    exec("ROLLBACK");
    return v;
  };

  std::int64_t appId = 0;
  std::int64_t version = 0;
  std::int64_t objects = 0;
  if ((rc = queryInt("PRAGMA application_id", appId)) != SQLITE_OK ||
      (rc = queryInt("PRAGMA user_version", version)) != SQLITE_OK ||
      (rc = queryInt("SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK) {
    return rollbackWith(failedWith(rc, "cannot read the header"));
  }
  if (appId == 0 && objects == 0) {
    if (readOnly) {
      emptyReadOnly_ = true;
      return rollbackWith(Verdict::Usable);
    }
    // A new (or empty) file. The id goes in before WAL mode so the main file always carries it.
    const std::string setup = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                              ";PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                              ";CREATE TABLE progress("
                              "key TEXT PRIMARY KEY NOT NULL,"
                              "type TEXT NOT NULL CHECK(type IN ('int','float')),"
                              "value NOT NULL)";
    rc = exec(setup);
    if (rc != SQLITE_OK) return rollbackWith(failedWith(rc, "cannot create the table"));
  } else if (appId != kApplicationId) {
    reason = "an SQLite database of another program";
    return rollbackWith(Verdict::NotOurs);
  } else if (version != kSchemaVersion) {
    reason = "store format " + std::to_string(version) + ", this game reads format " +
             std::to_string(kSchemaVersion);
    return rollbackWith(Verdict::NotOurs);
  } else {
    {
      Statement probe;
      rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM progress", -1, &probe.stmt,
                              nullptr);
    }
    if ((rc & 0xff) == SQLITE_ERROR) {
      reason = "no progress table of ours";
      return rollbackWith(Verdict::NotOurs);
    }
    if (rc != SQLITE_OK) return rollbackWith(failedWith(rc, "cannot read the table"));
    // A row that breaks the table's constraints is a hand edit, which load() skips on its own;
    // anything else the check finds is damage.
    std::string damage;
    {
      Statement check;
      rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check.stmt, nullptr);
      while (rc == SQLITE_OK && (rc = sqlite3_step(check.stmt)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(check.stmt, 0);
        const std::string line = text != nullptr ? reinterpret_cast<const char*>(text) : "unknown";
        if (line == "ok" || line.starts_with("CHECK constraint failed in progress") ||
            line.starts_with("NULL value in progress.")) {
          rc = SQLITE_OK;
          continue;
        }
        if (damage.empty()) damage = line;
        rc = SQLITE_OK;
      }
    }
    if (rc != SQLITE_DONE) return rollbackWith(failedWith(rc, "cannot check the file"));
    if (!damage.empty()) {
      reason = "damaged: " + damage;
      return rollbackWith(Verdict::NotOurs);
    }
  }
  rc = exec(readOnly ? "ROLLBACK" : "COMMIT");
  if (rc != SQLITE_OK) return rollbackWith(failedWith(rc, "cannot commit"));
  return Verdict::Usable;
}

bool SqliteKeyValueBackend::moveAside(const std::string& reason) {
  fs::path aside;
  bool moved = false;
  for (int n = 1; n <= 10000 && !moved; ++n) {
    aside = withSuffix(path_, ".not-a-store-" + std::to_string(n));
    bool taken = pathTaken(aside);
    for (const char* suffix : kCompanionSuffixes)
      taken = taken || pathTaken(withSuffix(aside, suffix));
    if (taken) continue;
    // link() refuses an existing name, so a file that appears meanwhile is not clobbered.
    if (::link(path_.c_str(), aside.c_str()) == 0) {
      if (::unlink(path_.c_str()) != 0) {
        const int e = errno;
        ::unlink(aside.c_str());
        return fail("cannot move " + path_.string() + " aside: " + std::strerror(e));
      }
      moved = true;
    } else if (errno != EEXIST) {
      // No hard links here (some file systems): the name was free a moment ago.
      std::error_code ec;
      fs::rename(path_, aside, ec);
      if (ec) return fail("cannot move " + path_.string() + " aside: " + ec.message());
      moved = true;
    }
  }
  if (!moved) return fail("cannot find a free name to move " + path_.string() + " aside");
  // A leftover journal would be applied to the fresh store, so it goes along with its file.
  for (const char* suffix : kCompanionSuffixes) {
    const fs::path from = withSuffix(path_, suffix);
    if (!pathTaken(from)) continue;
    std::error_code ec;
    fs::rename(from, withSuffix(aside, suffix), ec);
    if (ec) return fail("cannot move " + from.string() + " aside: " + ec.message());
  }
  movedAsideTo_ = aside;
  log::error("progress store: " + path_.string() + " is not a progress store (" + reason +
             "); moved it to " + aside.string() + " and started a fresh store");
  return true;
}

std::optional<std::vector<KeyValueEntry>> SqliteKeyValueBackend::load() {
  if (emptyReadOnly_) return std::vector<KeyValueEntry>{};
  if (db_ == nullptr) return std::nullopt;
  Statement s;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM progress ORDER BY key", -1,
                              &s.stmt, nullptr);
  if (rc != SQLITE_OK) {
    fail("cannot read " + path_.string() + ": " + sqliteError(rc));
    return std::nullopt;
  }
  std::vector<KeyValueEntry> entries;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    std::string key(keyText != nullptr ? keyText : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, 0)));
    const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 1));
    const std::string type = typeText != nullptr ? typeText : "";
    const int storage = sqlite3_column_type(s.stmt, 2);
    const bool numeric = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    const double number = sqlite3_column_double(s.stmt, 2);

    // Rows edited by hand may hold anything; such a row is left in the file, unused.
    std::string problem;
    StoredValue value;
    if (sqlite3_column_type(s.stmt, 0) == SQLITE_NULL) {
      problem = "the key is missing";
    } else if (!numeric) {
      problem = "the value is not a number";
    } else if (type == "int") {
      const std::int64_t whole = sqlite3_column_int64(s.stmt, 2);
      if (storage == SQLITE_FLOAT && std::trunc(number) != number) {
        problem = "the value is not a whole number";
      } else if (storage == SQLITE_FLOAT ? (number < INT32_MIN || number > INT32_MAX)
                                         : (whole < INT32_MIN || whole > INT32_MAX)) {
        problem = "the value does not fit a 32-bit integer";
      } else {
        value = StoredValue::ofInt(storage == SQLITE_FLOAT ? static_cast<std::int32_t>(number)
                                                           : static_cast<std::int32_t>(whole));
      }
    } else if (type == "float") {
      const float f = static_cast<float>(number);
      if (!std::isfinite(number) || !std::isfinite(f)) {
        problem = "the value is not a finite 32-bit float";
      } else {
        value = StoredValue::ofFloat(f);
      }
    } else {
      problem = "unknown type '" + type + "'";
    }
    if (!problem.empty()) {
      log::warning("progress store: ignoring the row \"" + key + "\" in " + path_.string() + ": " +
                   problem);
      continue;
    }
    entries.push_back({std::move(key), value});
  }
  if (rc != SQLITE_DONE) {
    fail("cannot read " + path_.string() + ": " + sqliteError(rc));
    return std::nullopt;
  }
  return entries;
}

bool SqliteKeyValueBackend::writeAll(const std::vector<KeyValueEntry>& entries) {
  if (!whyReadOnly_.empty()) return fail(whyReadOnly_);
  if (access_ == Access::Read) return fail(path_.string() + " is open for reading only");
  if (db_ == nullptr) return false;  // lastError() still says why opening failed
  auto exec = [&](const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); };
  auto abandon = [&](std::string message) {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return fail(std::move(message));
  };
  int rc = exec("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return abandon("cannot write " + path_.string() + ": " + sqliteError(rc));
  for (const auto& [key, value] : entries) {
    if (key.size() > static_cast<std::size_t>(INT_MAX)) return abandon("the key is too long");
    if (value.type == ValueType::Float && !std::isfinite(value.floatValue)) {
      return abandon("the value of \"" + key + "\" is not finite");
    }
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, valueTypeName(value.type), -1, SQLITE_STATIC);
    if (value.type == ValueType::Int) {
      sqlite3_bind_int(upsert_, 3, value.intValue);
    } else {
      sqlite3_bind_double(upsert_, 3, static_cast<double>(value.floatValue));
    }
    rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc != SQLITE_DONE) {
      return abandon("cannot write " + path_.string() + ": " + sqliteError(rc));
    }
    countWriteStep();
  }
  rc = exec("COMMIT");
  if (rc != SQLITE_OK) return abandon("cannot write " + path_.string() + ": " + sqliteError(rc));
  countWriteStep();
  return true;
}

bool SqliteKeyValueBackend::clearAll() {
  if (!whyReadOnly_.empty()) return fail(whyReadOnly_);
  if (access_ == Access::Read) return fail(path_.string() + " is open for reading only");
  if (db_ == nullptr) return false;
  const int rc = sqlite3_exec(db_, "DELETE FROM progress", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail("cannot write " + path_.string() + ": " + sqliteError(rc));
  return true;
}

}  // namespace engine
