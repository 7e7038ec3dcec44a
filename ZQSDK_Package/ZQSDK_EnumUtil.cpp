/*
 * Turns enumeration values into names and bound texts by using the numeric value as an index into
 * one constant table per enumeration. Both lookups share the same bounds check but treat a bad
 * value differently: EnumName quietly returns an empty text, while GetBindString logs an error and
 * returns the number.
 */
#include "ZQSDK_Package/ZQSDK_EnumUtil.h"

#include "T7Framework/Utils/Log.h"

namespace ZQSDK_Package {
namespace {

// Both pointers refer to string literals, so EnumName can return one that stays valid for the
// whole run. A null text makes BindString fall back to name.
struct Bound {
  const char* name;
  const char* text;
};

// Row position is the key: zqacc is value 10 and so must stay the eleventh row.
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
// The enumerators have no explicit numbers, so a language added in the middle must go to the same
// place in both lists. For example, de is 8 and picks the ninth row.
constexpr Bound kLan[] = {
    {"en", "英语"},          {"zh_CN", "中文简体"},     {"zh_TW", "中文繁体"},       {"ko", "Korea(韩语)"},
    {"ja", "Japanese(日语)"}, {"ru", "Россия(俄语)"},  {"ar", "阿拉伯"},           {"tr", "土耳其"},
    {"de", "德语"},          {"fr", "法语"},           {"es", "西班牙语"},         {"pt", "葡萄牙语"},
    {"it", "意大利语"},      {"vi", "越南"},           {"id", "印尼语"},           {"pl", "波兰"},
    {"th", "泰国"},          {"el", "希腊文"},         {"fa", "波斯语"},           {"hi", "印地语"},
    {"hu", "匈牙利语"},      {"ms", "马来语"},         {"my", "缅甸语"},           {"nl", "荷兰语"},
    {"ro", "罗马尼亚语"},    {"sv", "瑞典语"},         {"ta", "泰米尔语"},         {"te", "泰卢固语"},
    {"tl", "塔加路语（菲律宾语）"}};

// N is deduced from the table, so the range follows its rows: with the three rows of kPay, 2 finds
// huawei, while 3 and -1 give null.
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

const char* EnumName(E_ZQSDK_LanType v) {
  const Bound* b = Lookup(kLan, static_cast<std::int32_t>(v));
  return b ? b->name : "";
}

std::string ZQSDK_EnumUtil::GetBindString(E_ZQSDK_LanType value) {
  return BindString(kLan, static_cast<std::int32_t>(value));
}
std::string ZQSDK_EnumUtil::GetBindString(E_ZQSDK_AccountType value) {
  return BindString(kAccount, static_cast<std::int32_t>(value));
}
std::string ZQSDK_EnumUtil::GetBindString(E_ZQSDK_PayType value) {
  return BindString(kPay, static_cast<std::int32_t>(value));
}

}  // namespace ZQSDK_Package
