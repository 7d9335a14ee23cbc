#include "framework/modules/data/date_time.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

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

}  // namespace
}  // namespace datatest
