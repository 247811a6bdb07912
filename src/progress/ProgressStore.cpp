#include "progress/ProgressStore.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"

namespace {
std::unique_ptr<ProgressStore>& currentSlot() {
  static std::unique_ptr<ProgressStore> store;
  return store;
}
}  // namespace

ProgressStore::ProgressStore(std::unique_ptr<engine::KeyValueBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<engine::MemoryKeyValueBackend>()) {
  auto entries = backend_->load();
  if (!entries) {
    loaded_ = false;
    reportFailure("cannot read " + backend_->location() + " (" + backend_->lastError() + ")");
    return;
  }
  values_.reserve(entries->size());
  for (auto& entry : *entries) values_.insert_or_assign(std::move(entry.key), entry.value);
}

std::int32_t ProgressStore::getInt(std::string_view key, std::int32_t defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end() || it->second.type != engine::ValueType::Int) return defaultValue;
  return it->second.intValue;
}

float ProgressStore::getFloat(std::string_view key, float defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end() || it->second.type != engine::ValueType::Float) return defaultValue;
  return it->second.floatValue;
}

bool ProgressStore::hasKey(std::string_view key) const {
  return values_.contains(key);
}

void ProgressStore::setInt(std::string_view key, std::int32_t value) {
  set(key, engine::StoredValue::ofInt(value));
}

void ProgressStore::setFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    // The file could not hold it, and no reader of a fill amount or volume expects it.
    engine::log::error("progress store: refused to store a non-finite value under \"" +
                       std::string(key) + "\"; it keeps its previous value");
    return;
  }
  set(key, engine::StoredValue::ofFloat(value));
}

void ProgressStore::set(std::string_view key, const engine::StoredValue& value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), value).first;
  } else {
    it->second = value;
  }
  save(it->first, value);
}

void ProgressStore::save(const std::string& key, const engine::StoredValue& value) {
  if (!backend_->write(key, value)) {
    unsaved_.insert(key);
    reportFailure("cannot save \"" + key + "\" to " + backend_->location() + " (" +
                  backend_->lastError() + ")");
    return;
  }
  if (unsaved_.empty()) return;
  unsaved_.erase(key);
  // The backend works again: catch up with what it missed.
  for (auto pending = unsaved_.begin(); pending != unsaved_.end();) {
    const auto stored = values_.find(*pending);
    if (stored == values_.end() || backend_->write(*pending, stored->second)) {
      pending = unsaved_.erase(pending);
    } else {
      return;
    }
  }
  engine::log::info("progress store: saving to " + backend_->location() + " works again");
}

void ProgressStore::reportFailure(const std::string& what) {
  if (failureReported_) return;
  failureReported_ = true;
  engine::log::error("progress store: " + what + "; progress is kept in memory for this run");
}

std::vector<engine::KeyValueEntry> ProgressStore::entries() const {
  std::vector<engine::KeyValueEntry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back({key, value});
  std::sort(
      out.begin(), out.end(),
      [](const engine::KeyValueEntry& a, const engine::KeyValueEntry& b) { return a.key < b.key; });
  return out;
}

ProgressStore& ProgressStore::current() {
  auto& slot = currentSlot();
  if (!slot) slot = std::make_unique<ProgressStore>();
  return *slot;
}

ProgressStore& ProgressStore::install(std::unique_ptr<engine::KeyValueBackend> backend) {
  auto& slot = currentSlot();
  slot = std::make_unique<ProgressStore>(std::move(backend));
  return *slot;
}
