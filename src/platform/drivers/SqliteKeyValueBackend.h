#pragma once
// The progress store's file: one SQLite database in WAL mode, one row per key, each write
// committed before it returns. People can read it with the stock sqlite3 tool:
//   sqlite3 progress.sqlite3 'SELECT * FROM progress'
// A file at the path that is not our database is never written to: it is renamed aside
// (PATH.not-a-store-N), one error line names both paths, and a fresh store takes its place.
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

  // Opens or creates the store (and its folder). When that fails the backend stays closed:
  // load() returns nullopt and writes return false, with lastError() saying why.
  // busyTimeoutMs bounds how long a write waits for another process's lock.
  explicit SqliteKeyValueBackend(std::filesystem::path path, int busyTimeoutMs = 250);
  ~SqliteKeyValueBackend() override;
  SqliteKeyValueBackend(const SqliteKeyValueBackend&) = delete;
  SqliteKeyValueBackend& operator=(const SqliteKeyValueBackend&) = delete;

  std::optional<std::vector<KeyValueEntry>> load() override;
  bool write(std::string_view key, const StoredValue& value) override;
  bool clearAll() override;
  std::string location() const override { return path_.string(); }
  std::string lastError() const override { return lastError_; }

  bool isOpen() const { return db_ != nullptr; }
  // Where a stranger file was moved to while opening; empty when nothing was moved.
  const std::filesystem::path& movedAsideTo() const { return movedAsideTo_; }

 private:
  enum class Verdict { Usable, NotOurs, Failed };

  bool open();
  Verdict inspectFile(std::string& reason);
  Verdict openAndPrepare(std::string& reason);
  bool moveAside(const std::string& reason);
  void close();
  bool fail(std::string message);
  std::string sqliteError(int rc) const;

  std::filesystem::path path_;
  int busyTimeoutMs_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::filesystem::path movedAsideTo_;
  std::string lastError_;
};

}  // namespace engine
