/*
 * Compares typed values and keeps entries in a map in memory, with switches that make loading or
 * saving fail on demand. A refused call records its reason and leaves the map as it was.
 */
#include "platform/storage/KeyValueBackend.h"

namespace engine {

const char* valueTypeName(ValueType type) {
  return type == ValueType::Float ? "float" : "int";
}

// The type takes part, so int 1 and float 1 are unequal.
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

bool MemoryKeyValueBackend::writeAll(const std::vector<KeyValueEntry>& entries) {
  // Checked before the map is touched, so a refused group saves nothing; with both switches set,
  // the read-only reason is the one reported.
  if (failWrites_ || !whyReadOnly_.empty()) {
    lastError_ = whyReadOnly_.empty() ? "writing is switched off" : whyReadOnly_;
    return false;
  }
  for (const auto& entry : entries) entries_.insert_or_assign(entry.key, entry.value);
  ++commits_;
  return true;
}

bool MemoryKeyValueBackend::clearAll() {
  if (failWrites_ || !whyReadOnly_.empty()) {
    lastError_ = whyReadOnly_.empty() ? "writing is switched off" : whyReadOnly_;
    return false;
  }
  entries_.clear();
  return true;
}

}  // namespace engine
