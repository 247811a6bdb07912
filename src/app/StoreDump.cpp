/*
 * Turns stored entries into text, either as one JSON object or as the bare value of a single key.
 * Both ways end in formatStoredValue, so a number reads the same in each. Keys pass through
 * jsonString, which relies on utf8SequenceLength to copy valid multi-byte characters whole and to
 * replace bytes that belong to none.
 */
#include "app/StoreDump.h"

#include <charconv>
#include <cstdint>

#include "progress/ProgressStore.h"

namespace app {
namespace {
// Length of the valid UTF-8 sequence at the start of s, or 0.
std::size_t utf8SequenceLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  std::uint32_t code;
  // Leads 0xc0 and 0xc1 could only start overlong two-byte forms, and those above 0xf4 lie past
  // U+10FFFF, so they are refused along with stray continuation bytes.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, code = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, code = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0u) != 0x80u) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20ac.
    code = (code << 6) | (byte(i) & 0x3fu);
  }
  // The lead alone does not rule these out: E0 80 80 decodes to 0, and ED A0 80 to the surrogate
  // 0xd800.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xd800 && code <= 0xdfff;
  if (overlong || surrogate || code > 0x10ffff) return 0;
  return length;
}
}  // namespace

std::string formatStoredValue(const engine::StoredValue& value) {
  if (value.type == engine::ValueType::Int) return std::to_string(value.intValue);
  char buf[32];
  // Without a precision, to_chars gives the shortest text that reads back as the same value; it
  // writes no terminator, hence the end pointer below.
  const auto result = std::to_chars(buf, buf + sizeof buf, value.floatValue);
  std::string text(buf, result.ptr);
  // Keeps a float looking like one ("1.0", not "1").
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string jsonString(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const std::size_t length = utf8SequenceLength(s.substr(i));
      if (length == 0) {
        out += "\\ufffd";
        // Skips one byte only, so a valid character right after a bad byte survives; a cut-off E2
        // 82 gives two replacements.
        ++i;
      } else {
        out.append(s.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

std::string storeJson(const std::vector<engine::KeyValueEntry>& entries) {
  std::string out = "{";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    if (i > 0) out += ',';
    out += jsonString(entry.key) + ":{\"type\":\"" + engine::valueTypeName(entry.value.type) +
           "\",\"value\":" + formatStoredValue(entry.value) + '}';
  }
  return out + "}";
}

std::string storeJson(const ProgressStore& store) { return storeJson(store.entries()); }

std::string storeValueText(const ProgressStore& store, std::string_view key) {
  for (const auto& e : store.entries())
    if (e.key == key) return formatStoredValue(e.value);
  return "";
}

}  // namespace app
