#pragma once
// Durable storage of typed key-value entries, under the progress store. The game keeps its own
// copy of every value in memory; a backend only has to load everything once and save writes,
// a group of them at a time when one event changes several keys.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class ValueType { Int, Float };

const char* valueTypeName(ValueType type);  // "int" or "float"

struct StoredValue {
  ValueType type = ValueType::Int;
  std::int32_t intValue = 0;
  float floatValue = 0.f;

  static StoredValue ofInt(std::int32_t v) { return {ValueType::Int, v, 0.f}; }
  static StoredValue ofFloat(float v) { return {ValueType::Float, 0, v}; }
  bool operator==(const StoredValue& other) const;
};

struct KeyValueEntry {
  std::string key;
  StoredValue value;
};

class KeyValueBackend {
 public:
  virtual ~KeyValueBackend() = default;

  // Every stored entry, or nullopt when the storage cannot be read (lastError() says why).
  virtual std::optional<std::vector<KeyValueEntry>> load() = 0;
  // Saves the entries together, replacing any entries of their keys: all of them are durable once
  // it returns true, and none was saved when it returns false.
  virtual bool writeAll(const std::vector<KeyValueEntry>& entries) = 0;
  bool write(std::string_view key, const StoredValue& value) {
    return writeAll({KeyValueEntry{std::string(key), value}});
  }
  // Removes every entry. Only the progress command's reset uses it.
  virtual bool clearAll() = 0;
  // Where the entries live, for people reading log lines.
  virtual std::string location() const = 0;
  // Why the last failed call failed.
  virtual std::string lastError() const = 0;
  // Empty while writes can work; else why this backend only reads ("another game is running on
  // PATH", "cannot write PATH (...)").
  virtual std::string whyReadOnly() const { return {}; }
};

// Keeps entries for the life of the object; for tests and for runs without a store file.
class MemoryKeyValueBackend : public KeyValueBackend {
 public:
  std::optional<std::vector<KeyValueEntry>> load() override;
  bool writeAll(const std::vector<KeyValueEntry>& entries) override;
  bool clearAll() override;
  std::string location() const override { return "memory"; }
  std::string lastError() const override { return lastError_; }
  std::string whyReadOnly() const override { return whyReadOnly_; }

  // Lets tests take the failure paths without a file system.
  void setFailWrites(bool fail) { failWrites_ = fail; }
  void setFailLoad(bool fail) { failLoad_ = fail; }
  // Reads work, writes fail, and whyReadOnly() says `why`.
  void setReadOnly(std::string why) { whyReadOnly_ = std::move(why); }
  const std::map<std::string, StoredValue, std::less<>>& contents() const { return entries_; }
  // How many writeAll() calls saved something, so tests can tell one commit from several.
  int commits() const { return commits_; }

 private:
  std::map<std::string, StoredValue, std::less<>> entries_;
  bool failWrites_ = false;
  bool failLoad_ = false;
  std::string whyReadOnly_;
  int commits_ = 0;
  std::string lastError_;
};

}  // namespace engine
