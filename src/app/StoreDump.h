#pragma once
// The progress store as text, for `shiftbot progress` and the scenario commands.
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/KeyValueBackend.h"

class ProgressStore;

namespace app {
// {"KEY":{"type":"int","value":1},...}, in the order given (entries() is sorted by key).
std::string storeJson(const std::vector<engine::KeyValueEntry>& entries);
std::string storeJson(const ProgressStore& store);
// A float keeps looking like one ("1.0", not "1").
std::string formatStoredValue(const engine::StoredValue& value);
// The stored value of KEY as text; empty when absent.
std::string storeValueText(const ProgressStore& store, std::string_view key);
// A JSON string literal; bytes that are not UTF-8 show as U+FFFD.
std::string jsonString(std::string_view s);
}  // namespace app
