#pragma once
// Time stamps and calendar date-times on the real clocks. A DateTime is a calendar reading
// with a kind that says how to read it (UTC, local time, or not said); conversions between
// UTC and local time go through the system's time-zone rules (localtime_r).
#include <cstdint>
#include <string_view>

namespace T7Framework::Utils {

enum class DateTimeKind { Unspecified, Utc, Local };

struct DateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

class TimeHelper {
 public:
  // Now in UTC since 1970-01-01, in milliseconds or seconds, rounded to nearest (ties to even).
  static std::int64_t CurrentTimeStamp(bool _isMs);
  // The date-time's clock reading taken as UTC, minus 1970-01-01, in whole seconds.
  // Throws std::invalid_argument for a date or time that does not exist.
  static std::int64_t DateTimeToTimestamp(const DateTime& datetime);
  // A decimal text of milliseconds added to 1970-01-01 00:00 with no time-zone conversion;
  // the result is marked local. Throws std::invalid_argument for a text that is not an
  // integer and std::out_of_range beyond the years 1 to 9999.
  static DateTime TimestampToDateTime(std::string_view timeStamp);

  // Calendar arithmetic shared with the other utilities.
  static DateTime FromUnixMilliseconds(std::int64_t ms, DateTimeKind kind);
  static std::int64_t ToUnixMilliseconds(const DateTime& clockReading);  // fields read as UTC
  static DateTime ToLocal(std::int64_t unixSeconds);
  static void Validate(const DateTime& d);
};

}  // namespace T7Framework::Utils
