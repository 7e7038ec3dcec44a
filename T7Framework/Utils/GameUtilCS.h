#pragma once
// Bit operations and time conversions for the scripts, whose numbers would otherwise not
// wrap like 32-bit integers; viewport-to-world points and batching invalidation.
#include <cstdint>

#include "Engine/Render/Camera.h"
#include "Engine/UI/UIObject.h"
#include "T7Framework/Utils/TimeHelper.h"

namespace T7Framework::Utils {

class GameUtilCS {
 public:
  static std::int32_t BitOr(std::int32_t a, std::int32_t b) { return a | b; }
  static std::int32_t BitAnd(std::int32_t a, std::int32_t b) { return a & b; }
  static std::int32_t BitXOr(std::int32_t a, std::int32_t b) { return a ^ b; }
  // _bit > 0: arithmetic right shift by _bit; otherwise left shift by -_bit; counts mod 32.
  static std::int32_t BitMove(std::int32_t _num, std::int32_t _bit);
  // Unix time _ts (seconds) as a UTC date-time when _flag is 1, else as local time.
  static DateTime GetDateTime(std::int32_t _flag, std::int32_t _ts);
  // The UTC date and time as seconds since 1970-01-01 UTC. Throws std::invalid_argument
  // for a date that does not exist and std::out_of_range when it does not fit 32 bits.
  static std::int32_t GetUtcTimeStamp(std::int32_t _year, std::int32_t _month, std::int32_t _day, std::int32_t _hour,
                                      std::int32_t _min, std::int32_t _sec);
  // Throws std::invalid_argument without a camera.
  static Engine::Vector3 ViewportToWorldPoint(const Engine::Camera* _camera, Engine::Vector3 _vec);
  // Nothing to do without an object.
  static void InvalidateBatchingState(Engine::UI::UIObject* _screen_obj) {
    if (_screen_obj) _screen_obj->InvalidateBatchingState();
  }
};

}  // namespace T7Framework::Utils
