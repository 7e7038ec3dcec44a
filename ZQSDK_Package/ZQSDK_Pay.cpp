/*
 * Sets up the Apple, Google and Huawei store libraries, forwards their operations to the phone
 * platform, and builds the product and payment flows on top. A store operation first checks that
 * its library is initialised, then its parameters, and then sends its arguments with a callback
 * dealer that holds both callbacks. The flows in ZQSDK_Mgr_Pay alternate between the order library
 * and a store operation reached by name, each reply starting the next step. The `g_isInit` flags
 * are the state that the operations depend on.
 */
#include "ZQSDK_Package/ZQSDK_Pay.h"

#include <any>
#include <array>
#include <memory>

#include "T7Framework/Utils/Log.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_CallbackMgr.h"
#include "ZQSDK_Package/ZQSDK_ComponentLibs.h"
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"
#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"

namespace ZQSDK_Package {

using T7Framework::Utils::Log;

const ZQSDK_Component_Version ZQSDK_ApplePayLib::g_Version{"ZQSDK_ApplePay", 0, 3, 10, 0};
const ZQSDK_Component_Version ZQSDK_GoogleLib::g_Version{"ZQSDK_Google", 0, 2, 11, 0};
const ZQSDK_Component_Version ZQSDK_HuaweiLib::g_Version{"ZQSDK_Huawei", 0, 1, 3, 0};

namespace {

// Lowest versions a store accepts: `webApi` for the PHP API library, `native` for the platform
// component. An empty `native` means the platform version is not compared.
struct Minimums {
  int webApi[4];
  std::optional<std::array<int, 4>> native;
};

// `ready` is the store's own `g_isInit`, passed by reference. It turns true only when the checks
// pass; after a missing `info` or a version that is too low it stays false, and init may be called
// again. Once it is true, a further call only logs a warning.
void InitStore(bool& ready, const char* tag, const ZQSDK_Component_Version& own,
               const std::optional<ZQSDK_Basic_ComponentInfo>& info, const Minimums& m) {
  if (ready) {
    Log::W("{0}", std::string(tag) + " already init");
    return;
  }
  if (!info) {
    Log::E("{0}", std::string(tag) + " _platform_ComponentInfo empty");
    return;
  }
  bool ok = ZQSDK::g_Version.judgeVersionIsEnough(0, 1, 11, 0, tag);
  // The check stands left of `&& ok` so that it runs even after an earlier one failed. With `ok`
  // already false the result is still false, but the version is examined; the other order would
  // skip it.
  ok = ZQSDK_PhpApi_CommonLib::g_Version.judgeVersionIsEnough(m.webApi[0], m.webApi[1], m.webApi[2], m.webApi[3], tag) && ok;
  if (m.native) {
    const auto& n = *m.native;
    ok = own.judgePlatformDependenceVersionIsEnough(info->version, n[0], n[1], n[2], n[3]) && ok;
  }
  ready = ok;
}

// `T`, the record the platform's answer is read into, is deduced from `success`, so callers need
// not name it.
template <class T>
void Send(const char* mainOrder, const char* subOrder, const std::string& args, ZQSDK_ModelCallback<T> success,
          ZQSDK_FailCallback failure) {
  ZQSDK::sendMsgToPhonePlatform(mainOrder, subOrder, args,
                                std::make_shared<ZQSDK_CallbackDealer_Model<T>>(std::move(success), std::move(failure)));
}

// Returns `missing` unchanged even when there is no `failure` to tell, so the caller stops in
// either case.
bool Missing(bool missing, const ZQSDK_FailCallback& failure, const char* message) {
  if (missing && failure) failure(ZQSDK_Error::C_Engine_Param_Miss, message);
  return missing;
}

// One empty id is enough: an order with an order_id but no sku_id is refused.
bool NoOrder(const ZQSDK_PhpApiCommon_Order_Info& o) { return o.order_id.empty() || o.sku_id.empty(); }

}  // namespace

void ZQSDK_ApplePayLib::init(const std::optional<ZQSDK_Basic_ComponentInfo>& info) {
  // No platform minimum is given, so the version inside `info` is not compared, yet `info` itself
  // must still be present.
  InitStore(g_isInit, g_tag, g_Version, info, {{0, 4, 10, 0}, std::nullopt});
}
void ZQSDK_GoogleLib::init(const std::optional<ZQSDK_Basic_ComponentInfo>& info) {
  // The component table holds Google's versions for its account and store sides alike.
  ZQSDK_GoogleAccountTable::library.init(info);
}
void ZQSDK_HuaweiLib::init(const std::optional<ZQSDK_Basic_ComponentInfo>& info) {
  InitStore(g_isInit, g_tag, g_Version, info, {{0, 4, 11, 0}, std::array<int, 4>{0, 1, 0, 0}});
}

// The order of checks decides what is reported: a library that is not initialised is noticed
// before a missing id. `f` is moved only in the last line, because both checks may still have to
// call it.
void ZQSDK_ApplePayLib::apple_inAppPurchases(const ZQSDK_PhpApiCommon_Order_Info& o,
                                             ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_ApplePay_Purchases_Info> s,
                                             ZQSDK_FailCallback f) {
  if (!ZQSDK_Tool_Lib::checkInitState(g_tag, g_isInit, f)) return;
  if (Missing(NoOrder(o), f, "applePay_inAppPurchases --> Parameters are missing,order_id/sku_id is null")) return;
  Send("apple", "inAppPurchases", ToJson(o), std::move(s), std::move(f));
}

// Only the order_id is required here. The answer is handled as text, so this uses the action
// dealer and not Send, which reads a record.
void ZQSDK_ApplePayLib::apple_closeOrder(const ZQSDK_PhpApiCommon_2Engine_OrderVerify& v, ZQSDK_TextCallback s,
                                         ZQSDK_FailCallback f) {
  if (!ZQSDK_Tool_Lib::checkInitState(g_tag, g_isInit, f)) return;
  if (Missing(v.order_id.empty(), f, "applePay_inAppPurchases --> Parameters are missing,order_id is null")) return;
  ZQSDK::sendMsgToPhonePlatform("apple", "closeOrder", ToJson(v),
                                std::make_shared<ZQSDK_CallbackDealer_Action>(std::move(s), std::move(f)));
}

void ZQSDK_ApplePayLib::apple_leakOrder(ZQSDK_ModelCallback<ZQSDK_ApplePay_2Engine_applePay_leakOrder> s,
                                        ZQSDK_FailCallback f) {
  if (!ZQSDK_Tool_Lib::checkInitState(g_tag, g_isInit, f)) return;
  // There is nothing to pass, so the arguments are an empty string and not an empty JSON object.
  Send("apple", "leakOrder", "", std::move(s), std::move(f));
}

void ZQSDK_ApplePayLib::apple_localProduct(const ZQSDK_PhpApiCommon_Product_List& l, ZQSDK_LocalProductCallback s,
                                           ZQSDK_FailCallback f) {
  if (!ZQSDK_Tool_Lib::checkInitState(g_tag, g_isInit, f)) return;
  // An empty product list is refused here and never reaches the platform.
  if (Missing(l.product.empty(), f, "apple_localProduct --> Parameters are missing,_product_info is null")) return;
  Send("apple", "localProduct", ToJson(l), std::move(s), std::move(f));
}

void ZQSDK_GoogleLib::google_inAppPurchases(const ZQSDK_PhpApiCommon_Order_Info& o,
                                            ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_GooglePay_Purchases_Info> s,
                                            ZQSDK_FailCallback f) {
  if (!ZQSDK_Tool_Lib::checkInitState(g_tag, g_isInit, f)) return;
  if (Missing(NoOrder(o), f, "google_inAppPurchases --> Parameters are missing,order_id/sku_id is null")) return;
  Send("google", "inAppPurchases", ToJson(o), std::move(s), std::move(f));
}

// Takes no arguments, so the state of the library is the only thing to check before sending.
void ZQSDK_GoogleLib::google_queryPurchases(ZQSDK_ModelCallback<ZQSDK_Google_2Engine_google_queryPurchases> s,
                                            ZQSDK_FailCallback f) {
  if (!ZQSDK_Tool_Lib::checkInitState(g_tag, g_isInit, f)) return;
  Send("google", "queryPurchases", "", std::move(s), std::move(f));
}

void ZQSDK_GoogleLib::google_localProduct(const ZQSDK_PhpApiCommon_Product_List& l, ZQSDK_LocalProductCallback s,
                                          ZQSDK_FailCallback f) {
  if (!ZQSDK_Tool_Lib::checkInitState(g_tag, g_isInit, f)) return;
  if (Missing(l.product.empty(), f, "google_localProduct --> Parameters are missing,_product_info is null")) return;
  Send("google", "localProduct", ToJson(l), std::move(s), std::move(f));
}

void ZQSDK_HuaweiLib::huawei_inAppPurchases(const ZQSDK_PhpApiCommon_Order_Info& o,
                                            ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_HuaweiPay_Purchases_Info> s,
                                            ZQSDK_FailCallback f) {
  if (!ZQSDK_Tool_Lib::checkInitState(g_tag, g_isInit, f)) return;
  if (Missing(NoOrder(o), f, "huawei_inAppPurchases --> Parameters are missing,order_id/sku_id is null")) return;
  Send("huawei", "inAppPurchases", ToJson(o), std::move(s), std::move(f));
}

void ZQSDK_HuaweiLib::huawei_localProduct(const ZQSDK_PhpApiCommon_Product_List& l, ZQSDK_LocalProductCallback s,
                                          ZQSDK_FailCallback f) {
  if (!ZQSDK_Tool_Lib::checkInitState(g_tag, g_isInit, f)) return;
  if (Missing(l.product.empty(), f, "huawei_localProduct --> Parameters are missing,_product_info is null")) return;
  Send("huawei", "localProduct", ToJson(l), std::move(s), std::move(f));
}

// Asks the order library for the product list first, then passes that list to the store's own
// "_localProduct" operation, whose answer goes to the caller.
void ZQSDK_Mgr_Pay::req_localProduct(E_ZQSDK_PayType store, const ZQSDK_PhpApiCommon_2SDK_get_product& request,
                                     std::function<void(const ZQSDK_2Engine_ThirdParty_localProduct_list&)> success,
                                     ZQSDK_FailCallback failure) {
  if (!ZQSDK_BusinessLib::checkInitState(failure)) return;
  try {
    // Both names are built before the request, so an exception while building them is caught below
    // and no request has gone out. The lambdas keep copies.
    const std::string library = ZQSDK_EnumUtil::GetBindString(store) + "Lib";
    const std::string op = std::string(EnumName(store)) + "_localProduct";
    ZQSDK_PhpApiCommonLib_Order::order_getProduct(
        request,
        [=](const std::optional<ZQSDK_PhpApiCommon_Product_List>& list) {
          // An absent list becomes a default one. The localProduct operations above refuse a list
          // without products, so that case ends in `failure`.
          const std::any arg = list.value_or(ZQSDK_PhpApiCommon_Product_List{});
          ZQSDK_MethodUtil::Invoke_ZQSDKMethod(
              library, op,
              [success](const std::any& r) {
                // The reference form of any_cast throws std::bad_any_cast for another type, so the
                // operation registered under this name must answer with exactly this record.
                if (success) success(std::any_cast<const ZQSDK_2Engine_ThirdParty_localProduct_list&>(r));
              },
              failure, &arg);
        },
        failure);
  } catch (const std::exception& e) {
    if (failure) failure(ZQSDK_Error::C_Engine_Exception_Err, std::string("req_localProduct 请求异常，reason：") + e.what());
  }
}

// Three steps: create the order, buy it in the store, then have the purchase verified. `success`
// comes only after the verification. The three steps share one `failure`, and the last one runs
// after the store has reported a purchase, so a failure does not prove that nothing was bought.
void ZQSDK_Mgr_Pay::req_pay(E_ZQSDK_PayType store, const ZQSDK_PhpApiCommon_2SDK_create_order& order,
                            std::function<void(const ZQSDK_PhpApiCommon_2Engine_OrderVerify&)> success,
                            ZQSDK_FailCallback failure) {
  if (!ZQSDK_BusinessLib::checkInitState(failure)) return;
  try {
    // The store's name serves twice, in front of "_inAppPurchases" for the store library and
    // behind "orderVerify_" for the order library. Both operations must be registered under the
    // same spelling.
    const std::string name = EnumName(store), library = ZQSDK_EnumUtil::GetBindString(store) + "Lib";
    ZQSDK_PhpApiCommonLib_Order::order_createOrder(
        order,
        [=](const std::optional<ZQSDK_PhpApiCommon_Order_Info>& info) {
          const std::any orderArg = info.value_or(ZQSDK_PhpApiCommon_Order_Info{});
          ZQSDK_MethodUtil::Invoke_ZQSDKMethod(
              library, name + "_inAppPurchases",
              [=](const std::any& purchase) {
                // The purchase is passed on as it came, with its type unchecked here. Each store
                // has its own purchase record, and the verify operation chosen by name has to
                // expect that one.
                ZQSDK_MethodUtil::Invoke_ZQSDKMethod(
                    "ZQSDK_PhpApiCommonLib_Order", "orderVerify_" + name,
                    [success](const std::any& r) {
                      if (success) success(std::any_cast<const ZQSDK_PhpApiCommon_2Engine_OrderVerify&>(r));
                    },
                    failure, &purchase);
              },
              failure, &orderArg);
        },
        failure);
  } catch (const std::exception& e) {
    if (failure) failure(ZQSDK_Error::C_Engine_Exception_Err, std::string("req_pay 请求异常，reason：") + e.what());
  }
}

// Without this the next init would stop at "already init" and skip the version checks.
void ZQSDK_PayState::ResetState() {
  ZQSDK_ApplePayLib::g_isInit = false;
  ZQSDK_GoogleLib::g_isInit = false;
  ZQSDK_HuaweiLib::g_isInit = false;
}

}  // namespace ZQSDK_Package
