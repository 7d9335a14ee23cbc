#include "framework/modules/data/date_time.hpp"

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string>

namespace corvane {

namespace {

constexpr std::int64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFF;
constexpr std::int64_t kTicksCeiling = 0x4000'0000'0000'0000;
// 1970-01-01 in ticks since year 1.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

void CheckRange(int value, int low, int high, const char* field) {
  if (value < low || value > high)
    throw std::out_of_range(std::string(field) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
                            ".." + std::to_string(high));
}

// Floor division for the seconds of an instant before 1970.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The offset of a local wall time: the offset at the UTC instant it names. Two passes settle it except
// inside a DST change, where either of the two candidate instants is acceptable.
std::int64_t OffsetAtLocal(std::int64_t localTicks) {
  std::int64_t offset = LocalUtcOffsetTicksAtUtc(localTicks);
  offset = LocalUtcOffsetTicksAtUtc(localTicks - offset);
  return offset;
}

}  // namespace

std::int64_t LocalUtcOffsetTicksAtUtc(std::int64_t utcTicks) {
  const auto seconds = static_cast<std::time_t>(FloorDiv(utcTicks - kUnixEpochTicks, DateTime::TICKS_PER_SECOND));
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return 0;
  return static_cast<std::int64_t>(local.tm_gmtoff) * DateTime::TICKS_PER_SECOND;
}

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
  if (ticks < 0 || ticks > MAX_TICKS)
    throw std::out_of_range("ticks " + std::to_string(ticks) + " is outside 0.." + std::to_string(MAX_TICKS));
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind,
                             int millisecond) {
  CheckRange(year, 1, 9999, "year");
  CheckRange(month, 1, 12, "month");
  CheckRange(day, 1, DaysInMonth(year, month), "day");
  CheckRange(hour, 0, 23, "hour");
  CheckRange(minute, 0, 59, "minute");
  CheckRange(second, 0, 59, "second");
  CheckRange(millisecond, 0, 999, "millisecond");
  const std::int64_t days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - DaysFromCivil(1, 1, 1);
  const std::int64_t secs = days * 86'400 + hour * 3600 + minute * 60 + second;
  return DateTime(secs * TICKS_PER_SECOND + std::int64_t{millisecond} * 10'000, kind);
}

DateTime DateTime::UtcNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since);
  return DateTime(kUnixEpochTicks + ticks.count(), DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  return DateTime(ticks_ - OffsetAtLocal(ticks_), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  return DateTime(ticks_ + LocalUtcOffsetTicksAtUtc(ticks_), DateTimeKind::Local);
}

std::int64_t DateTime::ToBinary() const {
  if (kind_ != DateTimeKind::Local) return ticks_ | (static_cast<std::int64_t>(kind_) << 62);
  std::int64_t utc = ticks_ - OffsetAtLocal(ticks_);
  // Just after year 1 in a zone east of UTC: the UTC count is negative and is kept at the ceiling's end.
  if (utc < 0) utc += kTicksCeiling;
  // Kind 2 sets the sign bit: the packed value of a local time is negative.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(utc) | (std::uint64_t{2} << 62));
}

DateTime DateTime::FromBinary(std::int64_t dateData) {
  const auto kind = static_cast<unsigned>(static_cast<std::uint64_t>(dateData) >> 62);
  std::int64_t ticks = dateData & kTicksMask;
  auto bad = [&](const char* why) {
    return std::invalid_argument("dateData " + std::to_string(dateData) + " is not a packed date-time: " + why);
  };
  if (kind == 3) throw bad("kind bits are 3");
  if (kind == 2) {
    // Counts within a day of the ceiling are negative UTC counts (see ToBinary).
    if (ticks > kTicksCeiling - TICKS_PER_DAY) ticks -= kTicksCeiling;
    ticks += LocalUtcOffsetTicksAtUtc(ticks);
  }
  if (ticks < 0 || ticks > MAX_TICKS) throw bad("its ticks are outside the calendar");
  return DateTime(ticks, static_cast<DateTimeKind>(kind));
}

}  // namespace corvane
