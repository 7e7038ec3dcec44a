#include "ZQSDK_Package/ZQSDK_EnumUtil.h"

#include "T7Framework/Utils/Log.h"

namespace ZQSDK_Package {
namespace {

struct Bound {
  const char* name;
  const char* text;
};

constexpr Bound kAccount[] = {{"guest", "ZQSDK_PhpApi_Common"},
                              {"gamecenter", "ZQSDK_GameCenter"},
                              {"apple", "ZQSDK_AppleLogin"},
                              {"google", "ZQSDK_Google"},
                              {"facebook", "ZQSDK_Facebook"},
                              {"vk", "ZQSDK_VK"},
                              {"line", "ZQSDK_Line"},
                              {"twitter", "ZQSDK_Twitter"},
                              {"qq", "ZQSDK_QQ"},
                              {"wx", "ZQSDK_WX"},
                              {"zqacc", "ZQSDK_ZQAcc|ZQSDK_Package.ZQSDK_ZQAcc_2SDK_zqacc_userInfo"}};
constexpr Bound kPay[] = {{"apple", "ZQSDK_ApplePay"}, {"google", "ZQSDK_Google"}, {"huawei", "ZQSDK_Huawei"}};

template <std::size_t N>
const Bound* Lookup(const Bound (&table)[N], std::int32_t v) {
  return v >= 0 && static_cast<std::size_t>(v) < N ? &table[v] : nullptr;
}

template <std::size_t N>
std::string BindString(const Bound (&table)[N], std::int32_t v) {
  const Bound* b = Lookup(table, v);
  if (!b) {
    T7Framework::Utils::Log::E("{0}", "获取枚举绑定值发生错误->" + std::to_string(v) + " is not a value of the enumeration");
    return std::to_string(v);
  }
  return b->text ? b->text : b->name;
}

}  // namespace

const char* EnumName(E_ZQSDK_AccountType v) {
  const Bound* b = Lookup(kAccount, static_cast<std::int32_t>(v));
  return b ? b->name : "";
}
const char* EnumName(E_ZQSDK_PayType v) {
  const Bound* b = Lookup(kPay, static_cast<std::int32_t>(v));
  return b ? b->name : "";
}

std::string ZQSDK_EnumUtil::GetBindString(E_ZQSDK_AccountType value) {
  return BindString(kAccount, static_cast<std::int32_t>(value));
}
std::string ZQSDK_EnumUtil::GetBindString(E_ZQSDK_PayType value) {
  return BindString(kPay, static_cast<std::int32_t>(value));
}

}  // namespace ZQSDK_Package
