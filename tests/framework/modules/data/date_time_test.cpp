#include "framework/modules/data/date_time.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "tests/framework/modules/data/data_fixture.hpp"

namespace datatest {
namespace {

using corvane::DateTime;
using corvane::DateTimeKind;

TEST(DateTime, CalendarDatesCountTicksFromYearOne) {
  EXPECT_EQ(DateTime::FromCivil(1, 1, 1, 0, 0, 0, DateTimeKind::Utc).Ticks(), 0);
  EXPECT_EQ(DateTime::FromCivil(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc).Ticks(), 621'355'968'000'000'000);
  EXPECT_EQ(DateTime::FromCivil(2020, 1, 1, 0, 0, 0, DateTimeKind::Utc).Ticks(), 637'134'336'000'000'000);
  EXPECT_EQ(DateTime::FromCivil(9999, 12, 31, 23, 59, 59, DateTimeKind::Utc, 999).Ticks(),
            DateTime::MAX_TICKS - 9'999);
  EXPECT_EQ(DateTime::FromCivil(2024, 2, 29, 0, 0, 0, DateTimeKind::Utc).Ticks() -
                DateTime::FromCivil(2024, 2, 28, 0, 0, 0, DateTimeKind::Utc).Ticks(),
            DateTime::TICKS_PER_DAY);
}

// Ticks counted by hand (days since 0001-01-01 in the proleptic Gregorian calendar), at the places a
// calendar computation goes wrong: the first months of year 1, leap days of the century rules, the last
// instants before 1970 (negative Unix time), and the last day of the range.
TEST(DateTime, CalendarTicksHoldAroundLeapDaysCenturiesAndTheUnixEpoch) {
  struct Case {
    int year, month, day, hour, minute, second, millisecond;
    std::int64_t ticks;
  } cases[] = {
      {1, 2, 28, 0, 0, 0, 0, 50'112'000'000'000},             // before the first March: counted from year 0's end
      {1, 3, 1, 0, 0, 0, 0, 50'976'000'000'000},              // year 1 is no leap year
      {4, 2, 29, 0, 0, 0, 0, 997'056'000'000'000},            // the first leap day
      {100, 3, 1, 0, 0, 0, 0, 31'292'352'000'000'000},        // 100 has no 29 February
      {400, 2, 29, 0, 0, 0, 0, 125'962'560'000'000'000},      // 400 has one
      {1600, 2, 29, 0, 0, 0, 0, 504'645'984'000'000'000},
      {1899, 12, 31, 23, 59, 59, 999, 599'266'079'999'990'000},
      {1969, 12, 31, 23, 59, 59, 0, 621'355'967'990'000'000},  // one second before the Unix epoch
      {1970, 1, 1, 0, 0, 1, 0, 621'355'968'010'000'000},
      {2000, 3, 1, 0, 0, 0, 0, 630'874'656'000'000'000},       // after the leap day of a year divisible by 400
      {2100, 3, 1, 0, 0, 0, 0, 662'431'392'000'000'000},       // 2100 is no leap year
      {9999, 12, 31, 0, 0, 0, 0, 3'155'378'112'000'000'000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateTime::FromCivil(c.year, c.month, c.day, c.hour, c.minute, c.second, DateTimeKind::Utc,
                                  c.millisecond)
                  .Ticks(),
              c.ticks)
        << c.year << "-" << c.month << "-" << c.day;
}

// The last day of every month, in a common and a leap year, and the day after it.
TEST(DateTime, EachMonthEndsOnItsLastDay) {
  const int common[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int year : {1900, 2023, 2024, 2000}) {
    const bool leap = year == 2024 || year == 2000;
    for (int month = 1; month <= 12; ++month) {
      const int last = month == 2 && leap ? 29 : common[month - 1];
      EXPECT_NO_THROW(DateTime::FromCivil(year, month, last, 0, 0, 0, DateTimeKind::Utc)) << year << "-" << month;
      EXPECT_THROW(DateTime::FromCivil(year, month, last + 1, 0, 0, 0, DateTimeKind::Utc), std::out_of_range)
          << year << "-" << month;
    }
  }
}

TEST(DateTime, OutOfRangeFieldsAndTicksAreRefused) {
  EXPECT_THROW(DateTime::FromCivil(2023, 2, 29, 0, 0, 0, DateTimeKind::Utc), std::out_of_range);
  EXPECT_THROW(DateTime::FromCivil(0, 1, 1, 0, 0, 0, DateTimeKind::Utc), std::out_of_range);
  EXPECT_THROW(DateTime::FromCivil(2023, 13, 1, 0, 0, 0, DateTimeKind::Utc), std::out_of_range);
  EXPECT_THROW(DateTime::FromCivil(2023, 1, 1, 24, 0, 0, DateTimeKind::Utc), std::out_of_range);
  EXPECT_THROW(DateTime(-1, DateTimeKind::Utc), std::out_of_range);
  EXPECT_THROW(DateTime(DateTime::MAX_TICKS + 1, DateTimeKind::Utc), std::out_of_range);
}

TEST(DateTime, PackedValuesWithKindThreeOrTicksBeyondTheCalendarAreRefused) {
  EXPECT_THROW(DateTime::FromBinary(-1), std::invalid_argument);  // kind bits 3
  EXPECT_THROW(DateTime::FromBinary(DateTime::MAX_TICKS + 1), std::invalid_argument);
  EXPECT_EQ(DateTime::FromBinary(5), DateTime(5, DateTimeKind::Unspecified));
}

TEST(DateTime, LocalConversionsFollowTheZoneAndItsSummerTime) {
  ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  const DateTime winterUtc = DateTime::FromCivil(2026, 1, 15, 12, 0, 0, DateTimeKind::Utc);
  const DateTime summerUtc = DateTime::FromCivil(2026, 7, 15, 12, 0, 0, DateTimeKind::Utc);
  EXPECT_EQ(winterUtc.ToLocalTime(), DateTime::FromCivil(2026, 1, 15, 7, 0, 0, DateTimeKind::Local));
  EXPECT_EQ(summerUtc.ToLocalTime(), DateTime::FromCivil(2026, 7, 15, 8, 0, 0, DateTimeKind::Local));
  EXPECT_EQ(summerUtc.ToLocalTime().ToUniversalTime(), summerUtc);
  EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
  EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
}

// A zone file (TZif, version 1) with one change of offset, from UTC-5 ("EST") to UTC-4 ("EDT") at
// `change` Unix seconds. glibc applies the rules of a TZ string only from 1970 on: a change before it
// needs a file.
class ZoneFileWithOneChange {
 public:
  explicit ZoneFileWithOneChange(std::int32_t change)
      : path_(std::filesystem::temp_directory_path() / ("corvane-zone-" + std::to_string(::getpid()))) {
    std::string data = "TZif";
    data.append(16, '\0');  // version 1, reserved
    auto be32 = [&](std::int64_t v) {
      for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    for (std::int64_t count : {0, 0, 0, 1, 2, 8}) be32(count);  // utc/std flags, leaps, changes, types, chars
    be32(change);
    data.push_back('\1');                      // from the change on: type 1
    be32(-5 * 3600);                           // type 0: EST
    data.append({'\0', '\0'});
    be32(-4 * 3600);                           // type 1: EDT, summer time, its name at 4
    data.append({'\1', '\4'});
    data.append("EST\0EDT\0", 8);
    std::ofstream(path_, std::ios::binary) << data;
  }
  ~ZoneFileWithOneChange() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  std::string tz() const { return ":" + path_.string(); }

 private:
  std::filesystem::path path_;
};

// Before 1970 the Unix seconds are negative: the offset of an instant a tick before a change of offset is
// the offset of the second that instant lies in (rounded down), not of the next one.
TEST(DateTime, OffsetsBeforeTheUnixEpochBelongToTheSecondTheInstantLiesIn) {
  // 9 March 1969, 07:00 UTC (02:00 standard time).
  const DateTime change = DateTime::FromCivil(1969, 3, 9, 7, 0, 0, DateTimeKind::Utc);
  ZoneFileWithOneChange file(-25'722'000);
  ScopedTimeZone zone(file.tz().c_str());
  const DateTime justBefore(change.Ticks() - 1, DateTimeKind::Utc);
  EXPECT_EQ(justBefore.ToLocalTime(),
            DateTime(DateTime::FromCivil(1969, 3, 9, 2, 0, 0, DateTimeKind::Local).Ticks() - 1, DateTimeKind::Local));
  EXPECT_EQ(change.ToLocalTime(), DateTime::FromCivil(1969, 3, 9, 3, 0, 0, DateTimeKind::Local));
  EXPECT_EQ(DateTime(change.Ticks() + 1, DateTimeKind::Utc).ToLocalTime().ToUniversalTime().Ticks(),
            change.Ticks() + 1);
  // A local time of the morning after packs and reads back unchanged.
  const DateTime morning = DateTime::FromCivil(1969, 3, 9, 9, 30, 0, DateTimeKind::Local);
  EXPECT_EQ(DateTime::FromBinary(morning.ToBinary()), morning);
}

}  // namespace
}  // namespace datatest
