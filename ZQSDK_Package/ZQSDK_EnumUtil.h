#pragma once
// Enumerations whose values carry a bound text (a component tag, optionally with "|" and
// the full name of the argument record its user-info operation needs).
#include <cstdint>
#include <string>

namespace ZQSDK_Package {

enum class E_ZQSDK_AccountType : std::int32_t {
  guest = 0, gamecenter = 1, apple = 2, google = 3, facebook = 4, vk = 5, line = 6, twitter = 7, qq = 8, wx = 9,
  zqacc = 10
};

enum class E_ZQSDK_PayType : std::int32_t { apple = 0, google = 1, huawei = 2 };

// The SDK's language codes; the bound text is the display name.
enum class E_ZQSDK_LanType : std::int32_t {
  en, zh_CN, zh_TW, ko, ja, ru, ar, tr, de, fr, es, pt, it, vi, id, pl, th, el, fa, hi, hu, ms, my, nl, ro, sv, ta,
  te, tl
};

const char* EnumName(E_ZQSDK_AccountType v);
const char* EnumName(E_ZQSDK_PayType v);
const char* EnumName(E_ZQSDK_LanType v);

struct ZQSDK_EnumUtil {
  // The bound text, or the value's name when it has none; a value outside the enumeration
  // is logged and gives its number as its name.
  static std::string GetBindString(E_ZQSDK_AccountType value);
  static std::string GetBindString(E_ZQSDK_PayType value);
  static std::string GetBindString(E_ZQSDK_LanType value);
};

}  // namespace ZQSDK_Package
