#pragma once
// The stored forms of the values that data managers keep in the preference store. These forms are a
// persisted format: what an older build wrote must read back the same.
//
//   int, float, text   as themselves
//   bool               integer 1 / 0; any non-zero integer reads as true
//   date-time          text: the decimal form of DateTime::ToBinary(); "-1" reads as the default
//   record             text: its JSON object, one member per declared field (VisitFields)
//
// An absent key reads as the caller's default. A key that holds another type than the one asked reads
// as the default too, with one error line; the stored value is left as it is. Writes never flush.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/fields.hpp"
#include "engine/platform/preference_store.hpp"
#include "framework/modules/data/date_time.hpp"

namespace corvane {

class PrefsCodec {
 public:
  static int GetInt(std::string_view key, int noKeyValue);
  static float GetFloat(std::string_view key, float noKeyValue);
  static bool GetBool(std::string_view key, bool noKeyValue);
  static std::string GetString(std::string_view key, std::string_view noKeyResult);
  // Text that is not a decimal 64-bit integer, or a number that is no packed date-time, is a
  // std::invalid_argument naming the key.
  static DateTime GetDateTime(std::string_view key, DateTime noKeyValue);

  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetBool(std::string_view key, bool value);
  static void SetString(std::string_view key, std::string_view value);
  static void SetDateTime(std::string_view key, DateTime value);

  // Records: `load` fills a fresh record from the reader, `save` writes one to the writer.
  // ReadRecord is true when the key held a record and `load` read it without error; otherwise (absent
  // key excepted) it has logged why.
  static bool ReadRecord(std::string_view key, const std::function<void(engine::FieldVisitor&)>& load);
  static void WriteRecord(std::string_view key, const std::function<void(engine::FieldVisitor&)>& save);

  // True (with the error line) when the key exists but holds another type than `wanted`.
  static bool HoldsOtherType(std::string_view key, engine::PreferenceType wanted);

  // The decimal text of a packed date-time, as stored.
  static std::string DateTimeText(DateTime value);
  // The inverse; nullopt when `text` is not a plain decimal 64-bit integer.
  static std::optional<std::int64_t> ParseInt64(std::string_view text);
};

}  // namespace corvane
