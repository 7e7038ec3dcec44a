/*
 * Converts between the system clock, Unix time stamps and DateTime values. Both directions pass
 * through a signed count of milliseconds since 1970: ToUnixMilliseconds checks the fields with
 * Validate and adds them up, while FromUnixMilliseconds checks the range and splits the count
 * again. DateTimeToTimestamp and TimestampToDateTime are thin layers over these two and apply no
 * time zone; only ToLocal asks the system's zone rules. Input that cannot be converted ends in an
 * exception.
 */
#include "T7Framework/Utils/TimeHelper.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace T7Framework::Utils {
namespace {

using namespace std::chrono;

constexpr std::int64_t kMsPerDay = 86'400'000;

// Rounds toward negative infinity, where plain division rounds toward zero. With a = -1 and b =
// 86400000 the division gives 0, the remainder is nonzero and the signs differ, so the result is
// -1: the day before the epoch.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

std::int64_t TimeHelper::CurrentTimeStamp(bool _isMs) {
  // Counted in 100 ns units and divided as a double, then rounded half to even, so the
  // stamps match those the server side computes the same way.
  auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(system_clock::now().time_since_epoch());
  double value = static_cast<double>(ticks.count()) / (_isMs ? 1e4 : 1e7);
  return static_cast<std::int64_t>(std::nearbyint(value));
}

void TimeHelper::Validate(const DateTime& d) {
  year_month_day ymd{year{d.year}, month{static_cast<unsigned>(d.month)}, day{static_cast<unsigned>(d.day)}};
  // The year bound is tighter than chrono's, which also takes year 0 and negative years. ymd.ok()
  // is what refuses 29 February 2023 while letting 29 February 2024 pass.
  if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 || !ymd.ok() || d.hour < 0 ||
      d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59 || d.millisecond < 0 ||
      d.millisecond > 999)
    throw std::invalid_argument(fmt::format("no such date-time: {:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", d.year,
                                            d.month, d.day, d.hour, d.minute, d.second, d.millisecond));
}

std::int64_t TimeHelper::ToUnixMilliseconds(const DateTime& d) {
  Validate(d);
  sys_days days{year{d.year} / month{static_cast<unsigned>(d.month)} / day{static_cast<unsigned>(d.day)}};
  // 1970-01-02 00:00:01.500 gives 1 * 86400000 + 1 * 1000 + 500 = 86401500.
  return static_cast<std::int64_t>(days.time_since_epoch().count()) * kMsPerDay +
         ((d.hour * 60 + d.minute) * 60 + d.second) * 1000LL + d.millisecond;
}

DateTime TimeHelper::FromUnixMilliseconds(std::int64_t ms, DateTimeKind kind) {
  // Years 1 to 9999, as far as a date-time reaches.
  constexpr std::int64_t kMin = -62'135'596'800'000LL;  // 0001-01-01
  constexpr std::int64_t kMax = 253'402'300'799'999LL;  // 9999-12-31 23:59:59.999
  if (ms < kMin || ms > kMax) throw std::out_of_range(fmt::format("time stamp {} ms is outside the years 1 to 9999", ms));
  std::int64_t dayCount = FloorDiv(ms, kMsPerDay);
  // Flooring keeps this within 0 to 86399999 even before 1970: ms = -1 gives day -1 and 86399999,
  // which reads as 1969-12-31 23:59:59.999.
  std::int64_t inDay = ms - dayCount * kMsPerDay;
  year_month_day ymd{sys_days{days{dayCount}}};
  DateTime d;
  d.year = static_cast<int>(ymd.year());
  d.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  d.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  d.hour = static_cast<int>(inDay / 3'600'000);
  d.minute = static_cast<int>(inDay / 60'000 % 60);
  d.second = static_cast<int>(inDay / 1000 % 60);
  d.millisecond = static_cast<int>(inDay % 1000);
  d.kind = kind;
  return d;
}

DateTime TimeHelper::ToLocal(std::int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  // localtime_r returns null when the year does not fit into std::tm.
  if (!localtime_r(&t, &local)) throw std::out_of_range(fmt::format("time stamp {} s has no local time", unixSeconds));
  DateTime d;
  d.year = local.tm_year + 1900;
  d.month = local.tm_mon + 1;
  d.day = local.tm_mday;
  d.hour = local.tm_hour;
  d.minute = local.tm_min;
  d.second = std::min(local.tm_sec, 59);  // a leap second reads as :59
  d.kind = DateTimeKind::Local;
  return d;
}

std::int64_t TimeHelper::DateTimeToTimestamp(const DateTime& datetime) {
  std::int64_t ms = ToUnixMilliseconds(datetime);
  return ms / 1000;  // toward zero: the fraction is dropped
}

DateTime TimeHelper::TimestampToDateTime(std::string_view timeStamp) {
  std::string_view s = timeStamp;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // from_chars reads a minus sign but refuses a plus, so a leading plus is taken off first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::int64_t ms = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), ms);
  if (ec == std::errc::result_out_of_range)
    throw std::out_of_range(fmt::format("time stamp \"{}\" does not fit 64 bits", timeStamp));
  // Parsing must reach the end of the text: "12a" stops at the "a" and is refused.
  if (s.empty() || ec != std::errc{} || end != s.data() + s.size())
    throw std::invalid_argument(fmt::format("time stamp \"{}\" is not a decimal integer", timeStamp));
  return FromUnixMilliseconds(ms, DateTimeKind::Local);
}

}  // namespace T7Framework::Utils
