// The classes and operations that names built at run time reach.
#include <any>

#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_ComponentLibs.h"
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"
#include "ZQSDK_Package/ZQSDK_Pay.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib_Trace.h"
#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"

namespace ZQSDK_Package {
namespace {

// Unpacks an operation's argument. The reference points into the caller's std::any, so it is valid
// only while that object lives and is unchanged. A null pointer or a wrong type throws
// std::invalid_argument to whoever invoked the operation; the failure callback is not called for
// it.
template <class T>
const T& ArgAs(const std::any* arg, const char* op) {
  if (!arg) throw std::invalid_argument(std::string(op) + " takes an argument");
  // The match is on the exact type, with no conversions: an any holding a const char* does not
  // pass as std::string.
  if (const T* v = std::any_cast<T>(arg)) return *v;
  throw std::invalid_argument(std::string(op) + ": the argument is of the wrong type");
}

// Adapts a text callback to the type-erased one by boxing the text as std::string. The lambda
// holds its own copy of done, so it may run after the operation has returned. The wrapper is never
// empty, even when done is, which is why the check sits inside.
ZQSDK_TextCallback TextTo(ZQSDK_AnyCallback done) {
  return [done](const std::string& text) {
    if (done) done(std::any(text));
  };
}

// Does the same for a record, so the receiver must cast the any to exactly T. A missing record is
// delivered as a default-built T, which keeps that cast valid but leaves the receiver unable to
// tell "no record" from an empty one.
template <class T>
ZQSDK_ModelCallback<T> ModelTo(ZQSDK_AnyCallback done) {
  return [done](const std::optional<T>& r) {
    if (done) done(std::any(r.value_or(T{})));
  };
}

}  // namespace

// Ties each text name to a typed static call. The keys are ordinary strings looked up at run time,
// so renaming a class or method leaves its key unchanged, and a key that no longer matches what
// callers build shows up only when the lookup is made.
void ZQSDK_RegisterBuiltLibraries(ZQSDK_MethodRegistry& registry) {
  using B = ZQSDK_BasicLib;
  auto& basic = registry.Class("ZQSDK_Package.ZQSDK_BasicLib");
  // An unnamed first parameter means that the operation takes no argument and ignores one that is
  // passed. The failure callback goes through unwrapped, since its type is the same on both sides.
  basic["zq_initSDK"] = [](const std::any*, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) { B::zq_initSDK(TextTo(s), f); };
  basic["zq_componentInfo"] = [](const std::any*, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    B::zq_componentInfo(ModelTo<ZQSDK_Basic_2Engine_zq_componentInfo>(s), f);
  };
  basic["sys_info"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    B::sys_info(ArgAs<std::string>(a, "sys_info"), TextTo(s), f);
  };
  basic["sys_version"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    B::sys_version(ArgAs<std::string>(a, "sys_version"), ModelTo<ZQSDK_Version_Model>(s), f);
  };
  basic["sys_appStore"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    B::sys_appStore(ArgAs<std::string>(a, "sys_appStore"), TextTo(s), f);
  };
  // The argument has to be boxed as std::int64_t: std::any(200) holds an int and throws, while
  // std::any(std::int64_t{200}) passes.
  basic["sys_vibrator"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    B::sys_vibrator(ArgAs<std::int64_t>(a, "sys_vibrator"), TextTo(s), f);
  };
  basic["sys_zqAdfrom"] = [](const std::any*, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    B::sys_zqAdfrom(ModelTo<ZQSDK_Basic_2Engine_sys_zqAdfrom>(s), f);
  };
  basic["sys_appReview"] = [](const std::any*, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) { B::sys_appReview(TextTo(s), f); };
  basic["sys_openUrl"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    B::sys_openUrl(ArgAs<std::string>(a, "sys_openUrl"), TextTo(s), f);
  };
  basic["sys_appQuit"] = [](const std::any*, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) { B::sys_appQuit(TextTo(s), f); };

  // The business gate has no operation reached by name, and no "init": it decides on its
  // first check.
  registry.Class("ZQSDK_Package.ZQSDK_BusinessLib");

  // Both callbacks are ignored, here and in the stores' init, so a caller must not wait for one:
  // the call's return is the only sign of completion.
  registry.Class("ZQSDK_Package.ZQSDK_PhpApi_CommonLib")["init"] = [](const std::any* a, ZQSDK_AnyCallback,
                                                                       ZQSDK_FailCallback) {
    ZQSDK_PhpApi_CommonLib::init(ArgAs<ZQSDK_Basic_ComponentInfo>(a, "init"));
  };

  using A = ZQSDK_PhpApiCommonLib_Account;
  auto& account = registry.Class("ZQSDK_Package.ZQSDK_PhpApiCommonLib_Account");
  account["accountLogin_guest"] = [](const std::any*, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    A::accountLogin_guest(ModelTo<ZQSDK_PhpApiCommon_2Engine_account_login>(s), f);
  };
// The name is both pasted into the method and turned into the key: vk registers "accountLogin_vk"
// and calls A::accountLogin_vk. A login whose key and method differ cannot use this macro.
#define T7_ACCOUNT_LOGIN(name, Record)                                                                         \
  account["accountLogin_" #name] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {          \
    A::accountLogin_##name(ArgAs<Record>(a, "accountLogin_" #name), ModelTo<ZQSDK_PhpApiCommon_2Engine_account_login>(s), \
                           f);                                                                                 \
  }
  // Together with guest above, the names cover every enumerator of E_ZQSDK_AccountType in the same
  // spelling, so "accountLogin_" plus EnumName gives a registered key. A new account type needs a
  // line here as well as its row in kAccount.
  T7_ACCOUNT_LOGIN(gamecenter, ZQSDK_PhpApiCommon_Gamecenter_UserInfo);
  T7_ACCOUNT_LOGIN(apple, ZQSDK_PhpApiCommon_Apple_UserInfo);
  T7_ACCOUNT_LOGIN(google, ZQSDK_PhpApiCommon_Google_UserInfo);
  T7_ACCOUNT_LOGIN(facebook, ZQSDK_PhpApiCommon_Facebook_UserInfo);
  T7_ACCOUNT_LOGIN(vk, ZQSDK_PhpApiCommon_VK_UserInfo);
  T7_ACCOUNT_LOGIN(line, ZQSDK_PhpApiCommon_Line_UserInfo);
  T7_ACCOUNT_LOGIN(twitter, ZQSDK_PhpApiCommon_Twitter_UserInfo);
  T7_ACCOUNT_LOGIN(qq, ZQSDK_PhpApiCommon_QQ_UserInfo);
  T7_ACCOUNT_LOGIN(wx, ZQSDK_PhpApiCommon_WX_UserInfo);
  // mobile has no E_ZQSDK_AccountType value, so EnumName cannot produce this key.
  T7_ACCOUNT_LOGIN(mobile, ZQSDK_PhpApiCommon_Mobile_Code);
  T7_ACCOUNT_LOGIN(zqacc, ZQSDK_PhpApiCommon_ZQAcc_UserInfo);
#undef T7_ACCOUNT_LOGIN

  using O = ZQSDK_PhpApiCommonLib_Order;
  auto& order = registry.Class("ZQSDK_Package.ZQSDK_PhpApiCommonLib_Order");
  // Takes the same record type that apple_inAppPurchases delivers below, so the any from a
  // purchase can be passed on as it is. The google and huawei pairs match in the same way;
  // changing the type on one side only would make ArgAs throw.
  order["orderVerify_apple"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    O::orderVerify_apple(ArgAs<ZQSDK_PhpApiCommon_ApplePay_Purchases_Info>(a, "orderVerify_apple"),
                         ModelTo<ZQSDK_PhpApiCommon_2Engine_OrderVerify>(s), f);
  };
  order["orderVerify_google"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    O::orderVerify_google(ArgAs<ZQSDK_PhpApiCommon_GooglePay_Purchases_Info>(a, "orderVerify_google"),
                          ModelTo<ZQSDK_PhpApiCommon_2Engine_OrderVerify>(s), f);
  };
  order["orderVerify_huawei"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    O::orderVerify_huawei(ArgAs<ZQSDK_PhpApiCommon_HuaweiPay_Purchases_Info>(a, "orderVerify_huawei"),
                          ModelTo<ZQSDK_PhpApiCommon_2Engine_OrderVerify>(s), f);
  };

  // The stores: init, and what the purchase flow calls by name.
#define T7_STORE(Lib, store, Purchase)                                                                          \
  {                                                                                                             \
    auto& lib = registry.Class("ZQSDK_Package." #Lib);                                                         \
    lib["init"] = [](const std::any* a, ZQSDK_AnyCallback, ZQSDK_FailCallback) {                                \
      Lib::init(ArgAs<ZQSDK_Basic_ComponentInfo>(a, "init"));                                                   \
    };                                                                                                          \
    lib[#store "_localProduct"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {            \
      Lib::store##_localProduct(ArgAs<ZQSDK_PhpApiCommon_Product_List>(a, #store "_localProduct"),              \
                                ModelTo<ZQSDK_2Engine_ThirdParty_localProduct_list>(s), f);                     \
    };                                                                                                          \
    lib[#store "_inAppPurchases"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {          \
      Lib::store##_inAppPurchases(ArgAs<ZQSDK_PhpApiCommon_Order_Info>(a, #store "_inAppPurchases"),            \
                                  ModelTo<Purchase>(s), f);                                                     \
    };                                                                                                          \
  }
  // Each line adds three keys, here "init", "apple_localProduct" and "apple_inAppPurchases". The
  // store word equals the E_ZQSDK_PayType name, and the class is that value's bound text plus
  // "Lib": "ZQSDK_ApplePay" gives ZQSDK_ApplePayLib.
  T7_STORE(ZQSDK_ApplePayLib, apple, ZQSDK_PhpApiCommon_ApplePay_Purchases_Info)
  T7_STORE(ZQSDK_GoogleLib, google, ZQSDK_PhpApiCommon_GooglePay_Purchases_Info)
  T7_STORE(ZQSDK_HuaweiLib, huawei, ZQSDK_PhpApiCommon_HuaweiPay_Purchases_Info)
#undef T7_STORE

  auto& trace = registry.Class("ZQSDK_Package.ZQSDK_PhpApiCommonLib_Trace");
  // The record is required: a null argument throws before the trace call is made.
  trace["trace_gameStep"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    ZQSDK_PhpApiCommonLib_Trace::trace_gameStep(ArgAs<ZQSDK_PhpApiCommon_2SDK_trace_gameStep>(a, "trace_gameStep"),
                                                TextTo(s), f);
  };
  // The records of these three may be absent (a missing record is their first check).
  trace["trace_gameActivate"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    // Only a null pointer becomes nullopt; an argument that is present but of another type still
    // throws.
    ZQSDK_PhpApiCommonLib_Trace::trace_gameActivate(
        a ? std::optional(ArgAs<ZQSDK_PhpApiCommon_2SDK_trace_gameActivty>(a, "trace_gameActivate")) : std::nullopt,
        TextTo(s), f);
  };
  trace["trace_gameErr"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    ZQSDK_PhpApiCommonLib_Trace::trace_gameErr(ArgAs<ZQSDK_PhpApiCommon_2SDK_trace_gameErr>(a, "trace_gameErr"),
                                               TextTo(s), f);
  };
  trace["trace_gameAd"] = [](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
    ZQSDK_PhpApiCommonLib_Trace::trace_gameAd(
        a ? std::optional(ArgAs<ZQSDK_PhpApiCommon_2SDK_trace_gameAd>(a, "trace_gameAd")) : std::nullopt, TextTo(s), f);
  };

  ZQSDK_RegisterComponentLibraries(registry);
}

}  // namespace ZQSDK_Package
