#include "T7Framework/Utils/GameUtilCS.h"

#include <fmt/format.h>

#include <limits>
#include <stdexcept>

namespace T7Framework::Utils {

std::int32_t GameUtilCS::BitMove(std::int32_t _num, std::int32_t _bit) {
  if (_bit > 0) return _num >> (_bit & 31);
  unsigned count = (0u - static_cast<std::uint32_t>(_bit)) & 31;  // -INT32_MIN would overflow
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(_num) << count);
}

DateTime GameUtilCS::GetDateTime(std::int32_t _flag, std::int32_t _ts) {
  if (_flag == 1) return TimeHelper::FromUnixMilliseconds(std::int64_t{_ts} * 1000, DateTimeKind::Utc);
  return TimeHelper::ToLocal(_ts);
}

std::int32_t GameUtilCS::GetUtcTimeStamp(std::int32_t _year, std::int32_t _month, std::int32_t _day,
                                         std::int32_t _hour, std::int32_t _min, std::int32_t _sec) {
  DateTime d{_year, _month, _day, _hour, _min, _sec, 0, DateTimeKind::Utc};
  std::int64_t seconds = TimeHelper::ToUnixMilliseconds(d) / 1000;
  if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max())
    throw std::out_of_range(fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC is {} s, beyond a 32-bit time stamp",
                                        _year, _month, _day, _hour, _min, _sec, seconds));
  return static_cast<std::int32_t>(seconds);
}

Engine::Vector3 GameUtilCS::ViewportToWorldPoint(const Engine::Camera* _camera, Engine::Vector3 _vec) {
  if (!_camera || _camera->IsDestroyed()) throw std::invalid_argument("GameUtilCS.ViewportToWorldPoint: no camera");
  return _camera->ViewportToWorldPoint(_vec);
}

}  // namespace T7Framework::Utils
