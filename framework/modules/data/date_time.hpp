#pragma once
// A calendar instant as a tick count (100-nanosecond units since 00:00:00 on 1 January of year 1, in
// the proleptic Gregorian calendar) and a kind saying which clock the ticks are on.
//
// The packed form (ToBinary/FromBinary) is what the preference store keeps, so it must never change:
// a signed 64-bit integer with the ticks in the low 62 bits and the kind in the top two. A local time
// is packed as its UTC tick count (2^62 added when that falls below zero) and unpacked to local time
// with the device's time zone, so the stored form does not depend on the zone it was written in.

#include <cstdint>

namespace corvane {

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
 public:
  static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
  static constexpr std::int64_t TICKS_PER_DAY = 86'400 * TICKS_PER_SECOND;
  // 23:59:59.9999999 on 31 December 9999.
  static constexpr std::int64_t MAX_TICKS = 3'155'378'975'999'999'999;

  // 0001-01-01 00:00:00, unspecified.
  DateTime() = default;
  // Ticks outside 0..MAX_TICKS are a std::out_of_range naming "ticks".
  DateTime(std::int64_t ticks, DateTimeKind kind);
  // A calendar date and time of day; fields out of range are a std::out_of_range naming the field.
  static DateTime FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind,
                            int millisecond = 0);

  static DateTime UtcNow();
  static DateTime Now();

  std::int64_t Ticks() const { return ticks_; }
  DateTimeKind Kind() const { return kind_; }

  // The same instant on the other clock. An unspecified time is taken as local by ToUniversalTime and
  // as UTC by ToLocalTime. A result outside the calendar's range is a std::out_of_range.
  DateTime ToUniversalTime() const;
  DateTime ToLocalTime() const;

  std::int64_t ToBinary() const;
  // A packed value with kind bits 3, or ticks outside the range (also after a local conversion), is a
  // std::invalid_argument naming "dateData".
  static DateTime FromBinary(std::int64_t dateData);

  // Ticks and kind both: a changed kind is a change worth storing.
  friend bool operator==(const DateTime&, const DateTime&) = default;

 private:
  std::int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

// The device zone's offset from UTC, in ticks, at a UTC instant (DST included).
std::int64_t LocalUtcOffsetTicksAtUtc(std::int64_t utcTicks);

}  // namespace corvane
