/*
 * Mirrors the backend's entries in a hash map, answers reads from that map and sends writes on.
 * The setters funnel into set(), which updates the map, notes the key as unsaved and calls
 * flush(). flush() does nothing while a batch is open or the backend is read-only; otherwise it
 * writes the whole unsaved list in one call and empties the list only on success. The process-wide
 * store sits in a single slot that current() fills on demand and install() replaces.
 */
#include "progress/ProgressStore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/Log.h"

namespace {
// A function-local static is built at first use, so other static initializers can call current()
// whatever their order.
std::unique_ptr<ProgressStore>& currentSlot() {
  static std::unique_ptr<ProgressStore> store;
  return store;
}
}  // namespace

// A null backend is swapped for an in-memory one, so the other methods use backend_ without a null
// check.
ProgressStore::ProgressStore(std::unique_ptr<engine::KeyValueBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<engine::MemoryKeyValueBackend>()) {
  auto entries = backend_->load();
  if (!entries) {
    // Nothing sets this back to true, so allSaved() stays false for this store's whole life, even
    // after later writes succeed.
    loaded_ = false;
    reportFailure("cannot read " + backend_->location() + " (" + backend_->lastError() + ")");
    return;
  }
  values_.reserve(entries->size());
  // If the backend lists a key twice, the later entry wins.
  for (auto& entry : *entries) values_.insert_or_assign(std::move(entry.key), entry.value);
  if (const std::string why = backend_->whyReadOnly(); !why.empty()) {
    // flush() now returns early, so written keys stay in unsaved_ and allSaved() turns false at
    // the first write.
    readOnly_ = true;
    failureReported_ = true;
    engine::log::error("progress store: " + why + "; this run's progress cannot be saved");
  }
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

std::int32_t ProgressStore::addInt(std::string_view key, std::int32_t delta,
                                   std::int32_t defaultValue) {
  // The sum is taken in 64 bits because a 32-bit one could overflow: 2147483647 + 1 gives
  // 2147483648 here, which the clamp brings back to 2147483647.
  const std::int64_t sum = std::int64_t{getInt(key, defaultValue)} + delta;
  const auto value = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
  setInt(key, value);
  return value;
}

void ProgressStore::set(std::string_view key, const engine::StoredValue& value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), value).first;
  } else {
    it->second = value;
  }
  // Pointers to the map's keys stay valid when the map rehashes, because unordered_map keeps its
  // elements in place. The search keeps a key written twice in a batch from being listed twice.
  if (std::find(unsaved_.begin(), unsaved_.end(), &it->first) == unsaved_.end())
    unsaved_.push_back(&it->first);
  flush();
}

// Saves every unsaved value in one transaction, so what failed before goes in with the new write.
void ProgressStore::flush() {
  if (batchDepth_ > 0 || readOnly_ || unsaved_.empty()) return;
  std::vector<engine::KeyValueEntry>& pending = pending_;
  if (pending.size() < unsaved_.size()) pending.resize(unsaved_.size());
  for (std::size_t i = 0; i < unsaved_.size(); ++i) {
    const std::string& key = *unsaved_[i];
    pending[i].key.assign(key);  // into the string's room from an earlier save
    pending[i].value = values_.find(key)->second;
  }
  // Drops entries left from a larger earlier save: after one of 3 keys, a save of 1 key must not
  // write the other 2 again.
  pending.resize(unsaved_.size());
  std::sort(pending.begin(), pending.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });
  if (!backend_->writeAll(pending)) {
    // Set before the early return, so the recovery line below appears even when this failure
    // itself goes unlogged. unsaved_ is left as it is for the next attempt.
    saveFailing_ = true;
    if (failureReported_) return;
    std::string what = "cannot save ";
    // Names at most three keys: with 5 pending, the line lists 3 and ends in "and 2 more".
    for (std::size_t i = 0; i < pending.size() && i < 3; ++i)
      what += (i > 0 ? ", \"" : "\"") + pending[i].key + "\"";
    if (pending.size() > 3) what += " and " + std::to_string(pending.size() - 3) + " more";
    reportFailure(what + " to " + backend_->location() + " (" + backend_->lastError() + ")");
    return;
  }
  unsaved_.clear();
  if (saveFailing_) {
    saveFailing_ = false;
    engine::log::info("progress store: saving to " + backend_->location() + " works again");
  }
}

ProgressStore::Batch::Batch(ProgressStore& store) : store_(store) { ++store_.batchDepth_; }

ProgressStore::Batch::~Batch() {
  // The count drops before the flush. Closing an inner batch takes it from 2 to 1 and flush()
  // returns; closing the outer one reaches 0 and saves.
  --store_.batchDepth_;
  store_.flush();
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
  // The new store is built and loaded first; the assignment then destroys the old one, and
  // references to it dangle.
  slot = std::make_unique<ProgressStore>(std::move(backend));
  return *slot;
}
