#include "framework/modules/data/date_time.hpp"

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string>

namespace corvane {

namespace {

constexpr std::int64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFF;
constexpr std::int64_t kTicksCeiling = 0x4000'0000'0000'0000;

// A span of ticks (100 ns).
using TickDuration = std::chrono::duration<std::int64_t, std::ratio<1, DateTime::TICKS_PER_SECOND>>;
constexpr std::chrono::sys_days kYearOne = std::chrono::year{1} / std::chrono::January / 1;
// 1970-01-01 in ticks since year 1.
constexpr TickDuration kUnixEpoch = std::chrono::sys_days{} - kYearOne;

void CheckRange(int value, int low, int high, const char* field) {
  if (value < low || value > high)
    throw std::out_of_range(std::string(field) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
                            ".." + std::to_string(high));
}

// The offset of a local wall time: the offset at the UTC instant it names. Two passes settle it except
// inside a DST change, where either of the two candidate instants is acceptable.
std::int64_t OffsetAtLocal(std::int64_t localTicks) {
  std::int64_t offset = LocalUtcOffsetTicksAtUtc(localTicks);
  offset = LocalUtcOffsetTicksAtUtc(localTicks - offset);
  return offset;
}

}  // namespace

std::int64_t LocalUtcOffsetTicksAtUtc(std::int64_t utcTicks) {
  // Rounded down: before 1970 an instant lies in the second before the one truncation would name.
  const auto sinceEpoch = std::chrono::floor<std::chrono::seconds>(TickDuration{utcTicks} - kUnixEpoch);
  const auto seconds = static_cast<std::time_t>(sinceEpoch.count());
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return 0;
  return TickDuration{std::chrono::seconds{local.tm_gmtoff}}.count();
}

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
  if (ticks < 0 || ticks > MAX_TICKS)
    throw std::out_of_range("ticks " + std::to_string(ticks) + " is outside 0.." + std::to_string(MAX_TICKS));
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind,
                             int millisecond) {
  using namespace std::chrono;
  CheckRange(year, 1, 9999, "year");
  CheckRange(month, 1, 12, "month");
  const year_month ym = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)};
  CheckRange(day, 1, static_cast<int>(static_cast<unsigned>((ym / last).day())), "day");
  CheckRange(hour, 0, 23, "hour");
  CheckRange(minute, 0, 59, "minute");
  CheckRange(second, 0, 59, "second");
  CheckRange(millisecond, 0, 999, "millisecond");
  const TickDuration since = sys_days{ym / std::chrono::day{static_cast<unsigned>(day)}} - kYearOne +
                             hours{hour} + minutes{minute} + seconds{second} + milliseconds{millisecond};
  return DateTime(since.count(), kind);
}

DateTime DateTime::UtcNow() {
  const auto since = std::chrono::duration_cast<TickDuration>(std::chrono::system_clock::now().time_since_epoch());
  return DateTime((kUnixEpoch + since).count(), DateTimeKind::Utc);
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
