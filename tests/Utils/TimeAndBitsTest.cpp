/*
 * Checks time and bit helpers against known values: timestamps to date fields and back, local and
 * UTC dates, shifts on 32-bit integers, and the exceptions raised for bad input. Tests whose
 * result could depend on the machine's zone hold a ZoneScope, which sets TZ for its own lifetime
 * and restores it on scope exit. TZ belongs to the whole process, so such a scope must not overlap
 * code on other threads that reads local time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "T7Framework/Utils/GameUtilCS.h"
#include "T7Framework/Utils/TimeHelper.h"

using T7Framework::Utils::DateTime;
using T7Framework::Utils::DateTimeKind;
using T7Framework::Utils::GameUtilCS;
using T7Framework::Utils::TimeHelper;

namespace {

// Runs the body with the process time zone set, then puts the old one back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // a change to the environment.
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ZoneScope() {
    had_ ? ::setenv("TZ", old_.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  // Tells an unset TZ from one set to empty text, so the destructor can unset it again.
  bool had_ = false;
};

TEST(TimeHelper, CurrentTimeStampFollowsTheSystemClock) {
  using namespace std::chrono;
  auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  auto ms = TimeHelper::CurrentTimeStamp(true);
  auto s = TimeHelper::CurrentTimeStamp(false);
  auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_GE(ms, before);
  EXPECT_LE(ms, after + 1);
  EXPECT_GE(s, before / 1000);
  EXPECT_LE(s, after / 1000 + 1);
}

TEST(TimeHelper, DateTimeToTimestampReadsTheClockAsUtc) {
  struct Case {
    DateTime at;
    std::int64_t seconds;
  };
  // The Local kind is ignored: 05:06:07 gives the same count as it would in UTC. Half a second
  // before the epoch gives 0, so fractions are cut toward zero and not floored to -1. The last
  // case is 2^32 and needs a 64-bit result.
  for (const Case& c : {Case{{1970, 1, 1}, 0}, Case{{2021, 3, 4, 5, 6, 7, 999, DateTimeKind::Local}, 1614834367},
                        Case{{2000, 2, 29, 23, 59, 59}, 951868799}, Case{{1969, 12, 31, 23, 59, 59, 500}, 0},
                        Case{{1, 1, 1}, -62135596800}, Case{{2106, 2, 7, 6, 28, 16}, 4294967296}})
    EXPECT_EQ(TimeHelper::DateTimeToTimestamp(c.at), c.seconds) << c.at.year;
  for (const DateTime& bad : {DateTime{2021, 2, 29}, DateTime{2021, 13, 1}, DateTime{2021, 1, 1, 24}, DateTime{0, 1, 1}})
    EXPECT_THROW(TimeHelper::DateTimeToTimestamp(bad), std::invalid_argument) << bad.year << "-" << bad.month;
}

TEST(TimeHelper, TimestampToDateTimeAddsWithoutZoneConversion) {
  ZoneScope zone("Asia/Tokyo");
  EXPECT_EQ(TimeHelper::TimestampToDateTime("0"), (DateTime{1970, 1, 1, 0, 0, 0, 0, DateTimeKind::Local}));
  // The last three digits become the 999 milliseconds. The fields stay at UTC values although the
  // kind says Local; a Tokyo conversion would show hour 14.
  EXPECT_EQ(TimeHelper::TimestampToDateTime("1614834367999"),
            (DateTime{2021, 3, 4, 5, 6, 7, 999, DateTimeKind::Local}));
  EXPECT_EQ(TimeHelper::TimestampToDateTime(" -1 "), (DateTime{1969, 12, 31, 23, 59, 59, 999, DateTimeKind::Local}));
  for (const char* bad : {"", "12a", "1.5", "0x10"}) EXPECT_THROW(TimeHelper::TimestampToDateTime(bad), std::invalid_argument) << bad;
  EXPECT_THROW(TimeHelper::TimestampToDateTime("99999999999999999999"), std::out_of_range);
  EXPECT_THROW(TimeHelper::TimestampToDateTime("253402300800000"), std::out_of_range);  // year 10000
}

TEST(GameUtilCS, BitOperations) {
  EXPECT_EQ(GameUtilCS::BitMove(8, 2), 2);
  EXPECT_EQ(GameUtilCS::BitMove(8, -2), 32);
  EXPECT_EQ(GameUtilCS::BitMove(8, 0), 8);
  EXPECT_EQ(GameUtilCS::BitMove(-8, 1), -4);  // arithmetic
  EXPECT_EQ(GameUtilCS::BitMove(1, -31), INT_MIN);
  EXPECT_EQ(GameUtilCS::BitMove(1, -32), 1);  // counts modulo 32
  EXPECT_EQ(GameUtilCS::BitMove(16, 33), 8);
  // INT_MIN has no positive counterpart, but its low five bits are zero, so the shift count is 0.
  EXPECT_EQ(GameUtilCS::BitMove(1, INT_MIN), 1);
  EXPECT_EQ(GameUtilCS::BitOr(0b1010, 0b0101), 0b1111);
  EXPECT_EQ(GameUtilCS::BitAnd(-1, 0x70), 0x70);
  EXPECT_EQ(GameUtilCS::BitXOr(0xFF, 0x0F), 0xF0);
}

TEST(GameUtilCS, DateTimesFromUnixTime) {
  ZoneScope zone("Asia/Kolkata");  // +05:30, no daylight saving
  EXPECT_EQ(GameUtilCS::GetDateTime(1, 1614834367), (DateTime{2021, 3, 4, 5, 6, 7, 0, DateTimeKind::Utc}));
  // 05:06:07 plus 5:30 is 10:36:07.
  EXPECT_EQ(GameUtilCS::GetDateTime(0, 1614834367), (DateTime{2021, 3, 4, 10, 36, 7, 0, DateTimeKind::Local}));
  EXPECT_EQ(GameUtilCS::GetUtcTimeStamp(2021, 3, 4, 5, 6, 7), 1614834367);
  EXPECT_EQ(GameUtilCS::GetUtcTimeStamp(1970, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(GameUtilCS::GetUtcTimeStamp(2038, 1, 19, 3, 14, 7), INT_MAX);
  EXPECT_THROW(GameUtilCS::GetUtcTimeStamp(2038, 1, 19, 3, 14, 8), std::out_of_range);
  EXPECT_THROW(GameUtilCS::GetUtcTimeStamp(2021, 2, 30, 0, 0, 0), std::invalid_argument);
}

}  // namespace
