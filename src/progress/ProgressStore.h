#pragma once
// Everything the game remembers between runs: case-sensitive keys with a 32-bit integer or float
// value each. Every value is kept in memory (reads happen every physics step and allocate
// nothing) and each write goes straight through to the durable backend. If the backend cannot
// be read or written, one error line says so and the game goes on with the values in memory;
// keys that failed to save are saved again, together, with the next write that gets through.
// A backend that can only be read (another game holds the file, or it cannot be written) gives
// its values, and this run's writes stay in memory.
//
// The writes of one game event go into one batch, so they reach the file together or not at all:
//   { ProgressStore::Batch batch(store); store.addInt(kTotalCoins, score); store.setInt(...); }
//
// Game code uses the process-wide store:
//   ProgressStore::current().getInt(progresskeys::kTotalCoins);
// main() installs the file-backed one at start (ProgressStore::install(backend)); until then,
// and in tests that install nothing else, current() is an in-memory store. Installing replaces
// the previous store, so callers look it up with current() at each use and keep no reference.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/storage/KeyValueBackend.h"

class ProgressStore {
 public:
  // Loads every entry of the backend; without a backend the store lives in memory only.
  explicit ProgressStore(std::unique_ptr<engine::KeyValueBackend> backend = nullptr);
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  // A key that is absent, or was written with the other type, reads as the default.
  std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float getFloat(std::string_view key, float defaultValue = 0.f) const;
  bool hasKey(std::string_view key) const;

  // Replaces the key's value (and type). A non-finite float is refused with an error line and
  // the old value stays.
  void setInt(std::string_view key, std::int32_t value);
  void setFloat(std::string_view key, float value);
  // Stores getInt(key, defaultValue) + delta, held at the 32-bit limits instead of wrapping, and
  // returns it. Every count the game adds to goes through here.
  std::int32_t addInt(std::string_view key, std::int32_t delta, std::int32_t defaultValue = 0);

  // Holds back saving while it lives; the outermost batch of a nest saves every write made
  // meanwhile in one backend transaction. Reads see each write at once. The store must outlive
  // the batch (don't install() a new one meanwhile).
  class Batch {
   public:
    explicit Batch(ProgressStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    ProgressStore& store_;
  };

  // Every entry, sorted by key.
  std::vector<engine::KeyValueEntry> entries() const;
  std::string location() const { return backend_->location(); }
  // False while some value in memory has not reached the backend.
  bool allSaved() const { return loaded_ && unsaved_.empty(); }

  static ProgressStore& current();
  static ProgressStore& install(std::unique_ptr<engine::KeyValueBackend> backend);

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Map = std::unordered_map<std::string, engine::StoredValue, KeyHash, std::equal_to<>>;

  void set(std::string_view key, const engine::StoredValue& value);
  void flush();
  void reportFailure(const std::string& what);

  std::unique_ptr<engine::KeyValueBackend> backend_;
  Map values_;
  // Keys written and not yet saved, each once: the map's own keys (it never drops one). A write
  // in play (a kill counted) reuses these lists and the pending entries' strings, and so takes
  // nothing from the heap.
  std::vector<const std::string*> unsaved_;
  std::vector<engine::KeyValueEntry> pending_;
  int batchDepth_ = 0;
  bool loaded_ = true;
  bool readOnly_ = false;
  bool saveFailing_ = false;
  bool failureReported_ = false;
};
