#pragma once
// DataManager<T>: the base of managers that keep values across runs, in the application's preference
// store (Preferences::Store()). Its main service is binding an observable value to a key: the value is
// loaded from the key once, written back at once (so the key exists from then on) and on every later
// change, and with saveOnChange the store is flushed after each of those writes. Bindings live in
// LifetimeDisposables: disabling the manager ends them, and its next initialisation binds (and so
// reloads) again. A subclass binds in its ManagerInitialization().
//
// Stored forms: see prefs_codec.hpp. A key holding another type than the binding's is reported and
// left intact at bind time (nothing is written back); the value starts from the default, and the next
// change of the value is what replaces the stored one.

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/reactive/observable_value.hpp"
#include "framework/core/managers/manager.hpp"
#include "framework/modules/data/date_time.hpp"
#include "framework/modules/data/preferences.hpp"
#include "framework/modules/data/prefs_codec.hpp"

namespace corvane {

// A record stored as JSON: a default-constructible type that declares its fields.
template <class R>
concept SerializableRecord = std::default_initializable<R> && requires(R r, engine::FieldVisitor& v) {
  r.VisitFields(v);
};

template <class T>
class DataManager : public Manager<T> {
  ENGINE_OBJECT(DataManager, Manager<T>)

 public:
  int GetIntFromPrefs(std::string_view prefKey, int noKeyValue) const {
    return PrefsCodec::GetInt(prefKey, noKeyValue);
  }
  float GetFloatFromPrefs(std::string_view prefKey, float noKeyValue) const {
    return PrefsCodec::GetFloat(prefKey, noKeyValue);
  }
  bool GetBoolFromPrefs(std::string_view prefKey, bool noKeyValue) const {
    return PrefsCodec::GetBool(prefKey, noKeyValue);
  }
  std::string GetStringFromPrefs(std::string_view prefKey, std::string_view noKeyResult) const {
    return PrefsCodec::GetString(prefKey, noKeyResult);
  }
  // Raises std::invalid_argument when the stored text is not a packed date-time.
  DateTime GetDateTimeFromPrefs(std::string_view prefKey, DateTime noKeyValue) const {
    return PrefsCodec::GetDateTime(prefKey, noKeyValue);
  }
  // Empty text, text that is not a JSON object or a member of the wrong kind: an error line and the
  // default.
  template <SerializableRecord R>
  R GetSerializedFromPrefs(std::string_view prefKey, R noKeyResult) const {
    R record{};
    if (!PrefsCodec::ReadRecord(prefKey, [&record](engine::FieldVisitor& v) { record.VisitFields(v); }))
      return noKeyResult;
    return record;
  }

  // Write the stored form; none of them flushes.
  void SetIntToPrefs(std::string_view prefKey, int setValue) { PrefsCodec::SetInt(prefKey, setValue); }
  void SetFloatToPrefs(std::string_view prefKey, float setValue) { PrefsCodec::SetFloat(prefKey, setValue); }
  void SetBoolToPrefs(std::string_view prefKey, bool setValue) { PrefsCodec::SetBool(prefKey, setValue); }
  void SetStringToPrefs(std::string_view prefKey, std::string_view setValue) {
    PrefsCodec::SetString(prefKey, setValue);
  }
  void SetDateTimeToPrefs(std::string_view prefKey, DateTime setValue) {
    PrefsCodec::SetDateTime(prefKey, setValue);
  }
  template <SerializableRecord R>
  void SetSerializableToPrefs(std::string_view prefKey, const R& setValue) {
    R copy = setValue;  // the field visitor takes fields by reference
    PrefsCodec::WriteRecord(prefKey, [&copy](engine::FieldVisitor& v) { copy.VisitFields(v); });
  }

  void BindIntRP(engine::ObservableValue<int>& reactiveProperty, std::string prefKey, int noKeyValue,
                 bool saveOnChange) {
    Bind(reactiveProperty, std::move(prefKey), noKeyValue, saveOnChange, engine::PreferenceType::Int,
         &PrefsCodec::GetInt, &PrefsCodec::SetInt);
  }
  void BindFloatRP(engine::ObservableValue<float>& reactiveProperty, std::string prefKey, float noKeyValue,
                   bool saveOnChange) {
    Bind(reactiveProperty, std::move(prefKey), noKeyValue, saveOnChange, engine::PreferenceType::Float,
         &PrefsCodec::GetFloat, &PrefsCodec::SetFloat);
  }
  void BindBoolRP(engine::ObservableValue<bool>& reactiveProperty, std::string prefKey, bool noKeyValue,
                  bool saveOnChange) {
    Bind(reactiveProperty, std::move(prefKey), noKeyValue, saveOnChange, engine::PreferenceType::Int,
         &PrefsCodec::GetBool, &PrefsCodec::SetBool);
  }
  void BindStringRP(engine::ObservableValue<std::string>& reactiveProperty, std::string prefKey,
                    std::string noKeyValue, bool saveOnChange) {
    Bind(
        reactiveProperty, std::move(prefKey), std::move(noKeyValue), saveOnChange, engine::PreferenceType::Text,
        [](std::string_view k, const std::string& d) { return PrefsCodec::GetString(k, d); },
        [](std::string_view k, const std::string& v) { PrefsCodec::SetString(k, v); });
  }
  // A stored text that is no packed date-time raises (std::invalid_argument) and binds nothing.
  void BindDateTimeRP(engine::ObservableValue<DateTime>& reactiveProperty, std::string prefKey,
                      DateTime noKeyValue, bool saveOnChange) {
    Bind(reactiveProperty, std::move(prefKey), noKeyValue, saveOnChange, engine::PreferenceType::Text,
         &PrefsCodec::GetDateTime, &PrefsCodec::SetDateTime);
  }

  // Flushes the store to persistent storage.
  void SaveData() { Preferences::Store().Save(); }
  // Deletes every key of the store, not only the bound ones; bound values keep theirs in memory.
  void ResetData() { Preferences::Store().DeleteAll(); }

 private:
  template <class V, class Get, class Set>
  void Bind(engine::ObservableValue<V>& value, std::string key, V noKeyValue, bool saveOnChange,
            engine::PreferenceType storedAs, Get get, Set set) {
    // Reported (once) by HoldsOtherType; the foreign value stays until the bound value changes.
    const bool keepStored = PrefsCodec::HoldsOtherType(key, storedAs);
    value.SetValue(keepStored ? std::move(noKeyValue) : get(key, noKeyValue));
    // Shared: the subscriber list calls a copy of the handler for the current value.
    auto skipNext = std::make_shared<bool>(keepStored);
    this->LifetimeDisposables.Add(value.Subscribe([this, key = std::move(key), saveOnChange, set,
                                                   skipNext](const V& v) {
      if (*skipNext) {
        *skipNext = false;
        return;
      }
      set(key, v);
      if (saveOnChange) SaveData();
    }));
  }
};

}  // namespace corvane
