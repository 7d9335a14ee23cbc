/*
 * Converts between typed values and the types the preference store can hold. Reads ask
 * HoldsOtherType first, so they fetch a value only from a key that is absent or of the right type;
 * writes make no such check. Date-times travel as decimal text and records as JSON text filled or
 * written by a field callback. Bad date-time text throws, while a bad record is logged and gives
 * false.
 */
#include "framework/modules/data/prefs_codec.hpp"

#include <charconv>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/content/content_error.hpp"
#include "engine/content/json_field_reader.hpp"
#include "engine/content/json_field_writer.hpp"
#include "engine/core/log.hpp"
#include "framework/modules/data/preferences.hpp"

namespace corvane {

namespace {

using engine::PreferenceType;

constexpr std::string_view kTag = "[DataManager]: ";
constexpr std::string_view kNoDefaultDateTime = "-1";

// Looked up on every call, because Preferences::Install can swap the store and a kept reference
// would then dangle or go stale.
engine::PreferenceStore& Store() { return Preferences::Store(); }

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

std::string WithArticle(std::string_view typeName) {
  return (typeName == "integer" ? "an " : "a ") + std::string(typeName);
}

void LogBadRecord(std::string_view key, std::string_view why = {}) {
  std::string line = std::string(kTag) + "couldn't get correct data for serializable from key " + Quoted(key);
  if (!why.empty()) line += std::string(": ") + std::string(why);
  engine::Log::Error(line);
}

}  // namespace

// An absent key counts as no mismatch, which lets the getters fall through to their default
// without an error line.
bool PrefsCodec::HoldsOtherType(std::string_view key, PreferenceType wanted) {
  std::optional<PreferenceType> held = Store().TypeOf(key);
  if (!held || *held == wanted) return false;
  engine::Log::Error(std::string(kTag) + "key " + Quoted(key) + " holds " +
                     WithArticle(engine::PreferenceTypeName(*held)) + " value, not " +
                     WithArticle(engine::PreferenceTypeName(wanted)) +
                     "; the default is used and the stored value is kept");
  return true;
}

int PrefsCodec::GetInt(std::string_view key, int noKeyValue) {
  if (HoldsOtherType(key, PreferenceType::Int)) return noKeyValue;
  return Store().GetInt(key).value_or(noKeyValue);
}

float PrefsCodec::GetFloat(std::string_view key, float noKeyValue) {
  if (HoldsOtherType(key, PreferenceType::Float)) return noKeyValue;
  return Store().GetFloat(key).value_or(noKeyValue);
}

// Asks for Int because SetBool stores an integer; a stored 2 reads as true.
bool PrefsCodec::GetBool(std::string_view key, bool noKeyValue) {
  if (HoldsOtherType(key, PreferenceType::Int)) return noKeyValue;
  std::optional<std::int32_t> stored = Store().GetInt(key);
  return stored ? *stored != 0 : noKeyValue;
}

std::string PrefsCodec::GetString(std::string_view key, std::string_view noKeyResult) {
  if (HoldsOtherType(key, PreferenceType::Text)) return std::string(noKeyResult);
  std::optional<std::string> stored = Store().GetString(key);
  return stored ? std::move(*stored) : std::string(noKeyResult);
}

DateTime PrefsCodec::GetDateTime(std::string_view key, DateTime noKeyValue) {
  std::string text = GetString(key, kNoDefaultDateTime);
  // Covers an absent key, a key of another type and a stored "-1". No real date-time is lost: -1
  // has all bits set, so its kind bits are 3, which ToBinary never produces.
  if (text == kNoDefaultDateTime) return noKeyValue;
  std::optional<std::int64_t> packed = ParseInt64(text);
  if (!packed)
    throw std::invalid_argument(std::string(kTag) + "key " + Quoted(key) + " holds \"" + text +
                                "\", which is not a decimal 64-bit integer");
  try {
    return DateTime::FromBinary(*packed);
  } catch (const std::invalid_argument& e) {
    // Rethrown as the same type with the key added, so callers catch one exception type for both
    // kinds of bad text.
    throw std::invalid_argument(std::string(kTag) + "key " + Quoted(key) + ": " + e.what());
  }
}

void PrefsCodec::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void PrefsCodec::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void PrefsCodec::SetBool(std::string_view key, bool value) { Store().SetInt(key, value ? 1 : 0); }
void PrefsCodec::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
void PrefsCodec::SetDateTime(std::string_view key, DateTime value) { Store().SetString(key, DateTimeText(value)); }

std::string PrefsCodec::DateTimeText(DateTime value) { return std::to_string(value.ToBinary()); }

// The whole text must be consumed: "12x" stops at the x and gives nullopt, as do a leading space
// or plus sign and a number beyond 64 bits. A minus sign must pass, since packed local times are
// negative.
std::optional<std::int64_t> PrefsCodec::ParseInt64(std::string_view text) {
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first == last) return std::nullopt;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

bool PrefsCodec::ReadRecord(std::string_view key, const std::function<void(engine::FieldVisitor&)>& load) {
  // A missing record is a normal first run, so it is not logged.
  if (!Store().HasKey(key)) return false;
  if (HoldsOtherType(key, PreferenceType::Text)) return false;
  std::string text = Store().GetString(key).value_or(std::string());
  if (text.empty()) {
    LogBadRecord(key);
    return false;
  }
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    LogBadRecord(key, "the text is not JSON (error at byte " + std::to_string(e.byte) + ")");
    return false;
  }
  if (!document.is_object()) {
    LogBadRecord(key);
    return false;
  }
  engine::ContentDiagnostics errors;
  std::string file = "preference " + Quoted(key);
  engine::JsonFieldReader reader(document, "", {.file = file, .errors = &errors});
  // On a failure `load` may already have filled some fields, so the caller must discard its record
  // when this returns false.
  load(reader);
  // Members this build does not declare are skipped (Finish is not called): a record written by
  // another build keeps reading. A declared member of the wrong kind makes no record.
  if (!reader.ok()) {
    LogBadRecord(key);
    return false;
  }
  return true;
}

void PrefsCodec::WriteRecord(std::string_view key, const std::function<void(engine::FieldVisitor&)>& save) {
  // Starts as an object, not null, so a record that writes no fields is stored as {} and passes
  // the is_object check in ReadRecord.
  nlohmann::json document = nlohmann::json::object();
  engine::JsonFieldWriter writer(document);
  save(writer);
  // dump() throws on a string that is not valid UTF-8; that happens before SetString runs, so the
  // earlier record stays.
  Store().SetString(key, document.dump());
}

}  // namespace corvane
