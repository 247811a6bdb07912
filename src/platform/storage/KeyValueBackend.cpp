#include "platform/storage/KeyValueBackend.h"

namespace engine {

const char* valueTypeName(ValueType type) {
  return type == ValueType::Float ? "float" : "int";
}

bool StoredValue::operator==(const StoredValue& other) const {
  if (type != other.type) return false;
  return type == ValueType::Int ? intValue == other.intValue : floatValue == other.floatValue;
}

std::optional<std::vector<KeyValueEntry>> MemoryKeyValueBackend::load() {
  if (failLoad_) {
    lastError_ = "reading is switched off";
    return std::nullopt;
  }
  std::vector<KeyValueEntry> out;
  out.reserve(entries_.size());
  for (const auto& [key, value] : entries_) out.push_back({key, value});
  return out;
}

bool MemoryKeyValueBackend::write(std::string_view key, const StoredValue& value) {
  if (failWrites_) {
    lastError_ = "writing is switched off";
    return false;
  }
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    entries_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
  return true;
}

bool MemoryKeyValueBackend::clearAll() {
  if (failWrites_) {
    lastError_ = "writing is switched off";
    return false;
  }
  entries_.clear();
  return true;
}

}  // namespace engine
