#pragma once
// The progress store's file: one SQLite database in WAL mode, one row per key, each group of
// writes committed in one transaction before it returns. People can read it with the stock
// sqlite3 tool:
//   sqlite3 progress.sqlite3 'SELECT * FROM progress'
// A file at the path that is not our database is never written to: it is renamed aside
// (PATH.not-a-store-N), one error line names both paths, and a fresh store takes its place.
//
// A game holds the store for as long as it runs (an exclusive flock on PATH.lock, which the
// system lets go even when the process is killed), so a second game or an edit cannot overwrite
// what the first one saves. A store that can be read but not written (another game holds it,
// a read-only folder or mount, a full disk) is opened read-only.
//
// For crash tests, SHIFTBOT_STORE_KILL_AFTER_WRITES=N kills the process (SIGKILL) right after
// its Nth write step: each row written and each commit is one step.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/storage/KeyValueBackend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteKeyValueBackend : public KeyValueBackend {
 public:
  // Marks the file as ours in its header (PRAGMA application_id), so a stranger is recognised.
  static constexpr std::int32_t kApplicationId = 0x53426f74;  // "SBot"
  static constexpr int kSchemaVersion = 1;

  enum class Access {
    // A game: holds the store while it runs. If another game holds it, or the file cannot be
    // written, the store is opened read-only and whyReadOnly() says why.
    Play,
    // A change from outside the game: holds the store too, and fails while a game holds it
    // (heldByAnother() then says so) or when the file cannot be written.
    Edit,
    // Only reads: takes no hold, and falls back to read-only when the file cannot be written.
    Read,
  };

  // Opens or creates the store (and its folder). When that fails the backend stays closed:
  // load() returns nullopt and writes return false, with lastError() saying why.
  // busyTimeoutMs bounds how long a write waits for another process's lock.
  explicit SqliteKeyValueBackend(std::filesystem::path path, Access access = Access::Edit,
                                 int busyTimeoutMs = 250);
  ~SqliteKeyValueBackend() override;
  SqliteKeyValueBackend(const SqliteKeyValueBackend&) = delete;
  SqliteKeyValueBackend& operator=(const SqliteKeyValueBackend&) = delete;

  std::optional<std::vector<KeyValueEntry>> load() override;
  bool writeAll(const std::vector<KeyValueEntry>& entries) override;
  bool clearAll() override;
  std::string location() const override { return path_.string(); }
  std::string lastError() const override { return lastError_; }
  std::string whyReadOnly() const override { return whyReadOnly_; }

  bool isOpen() const { return db_ != nullptr || emptyReadOnly_; }
  // True when opening found another process holding the store.
  bool heldByAnother() const { return heldByAnother_; }
  // Where a stranger file was moved to while opening; empty when nothing was moved.
  const std::filesystem::path& movedAsideTo() const { return movedAsideTo_; }

 private:
  enum class Verdict { Usable, NotOurs, Failed };

  bool open();
  bool openForWriting(std::string& reason);
  bool finishUnwritable(const std::string& reason);
  bool takeHold();
  bool openReadOnly(const std::string& why);
  Verdict inspectFile(std::string& reason);
  Verdict openAndPrepare(std::string& reason);
  Verdict checkFormat(bool readOnly, std::string& reason);
  bool moveAside(const std::string& reason);
  void close();
  bool fail(std::string message);
  std::string sqliteError(int rc) const;
  void countWriteStep();

  std::filesystem::path path_;
  Access access_;
  int busyTimeoutMs_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  int holdFd_ = -1;
  bool heldByAnother_ = false;
  // Read-only over a file that is not there yet, or has no table yet: nothing to read.
  bool emptyReadOnly_ = false;
  long long writeStepsUntilKill_ = 0;  // 0: never
  std::filesystem::path movedAsideTo_;
  std::string whyReadOnly_;
  std::string lastError_;
};

}  // namespace engine
