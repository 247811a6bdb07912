#pragma once
// Durable storage of typed key-value entries, under the progress store. The game keeps its own
// copy of every value in memory; a backend only has to load everything once and save each write.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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
  // Saves one entry, replacing any entry of that key; durable once it returns true.
  virtual bool write(std::string_view key, const StoredValue& value) = 0;
  // Removes every entry. Only the progress command's reset uses it.
  virtual bool clearAll() = 0;
  // Where the entries live, for people reading log lines.
  virtual std::string location() const = 0;
  // Why the last failed call failed.
  virtual std::string lastError() const = 0;
};

// Keeps entries for the life of the object; for tests and for runs without a store file.
class MemoryKeyValueBackend : public KeyValueBackend {
 public:
  std::optional<std::vector<KeyValueEntry>> load() override;
  bool write(std::string_view key, const StoredValue& value) override;
  bool clearAll() override;
  std::string location() const override { return "memory"; }
  std::string lastError() const override { return lastError_; }

  // Lets tests take the failure paths without a file system.
  void setFailWrites(bool fail) { failWrites_ = fail; }
  void setFailLoad(bool fail) { failLoad_ = fail; }
  const std::map<std::string, StoredValue, std::less<>>& contents() const { return entries_; }

 private:
  std::map<std::string, StoredValue, std::less<>> entries_;
  bool failWrites_ = false;
  bool failLoad_ = false;
  std::string lastError_;
};

}  // namespace engine
