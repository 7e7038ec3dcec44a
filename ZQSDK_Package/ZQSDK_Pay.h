/*
 * Declares store purchases and product queries as static calls that answer through a success or a
 * failure callback instead of a return value. Each of the three store classes holds its own
 * version and readiness flag, so one store can be ready while another is not. ZQSDK_Mgr_Pay sits
 * above them and takes the store as an argument, so its callers see one product list type and one
 * verification result whichever store is used. The flags are the mutable state declared here, and
 * ZQSDK_PayState hands the engine the function that resets them.
 */
#pragma once
// In-app purchases: the three store libraries (each gated by its own readiness and version
// requirements) and the flow that chains product lookup, order creation, the store's
// purchase and the service's verification. The flow keeps no state; closing an Apple
// transaction and recovering unfinished purchases are the caller's.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "ZQSDK_Package/ZQSDK_ComponentLib.h"
#include "ZQSDK_Package/ZQSDK_EnumUtil.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib.h"

namespace ZQSDK_Package {

// Values are all text, price included, so arithmetic needs a conversion first. T7_ZQ_FIELDS
// repeats the member names by hand; a field added to the struct must be added there too.
struct ZQSDK_ThirdParty_local_product {
  std::string pay_product_id, price, currency, symbol, title, dec, formattedPrice, countryCode;
  T7_ZQ_FIELDS(ZQSDK_ThirdParty_local_product, pay_product_id, price, currency, symbol, title, dec, formattedPrice,
               countryCode)
};

// Shared result of all three product queries, so code that shows prices needs no case per store.
struct ZQSDK_2Engine_ThirdParty_localProduct_list {
  std::vector<ZQSDK_ThirdParty_local_product> product;
  T7_ZQ_FIELDS(ZQSDK_2Engine_ThirdParty_localProduct_list, product)
};

// Holds the same record a fresh apple_inAppPurchases yields, so a recovered purchase can go to
// orderVerify_apple as it is, provided its four required fields are filled.
struct ZQSDK_ApplePay_2Engine_applePay_leakOrder {
  std::vector<ZQSDK_PhpApiCommon_ApplePay_Purchases_Info> leakOrder;
  T7_ZQ_FIELDS(ZQSDK_ApplePay_2Engine_applePay_leakOrder, leakOrder)
};

// The entries have the type orderVerify_google takes, so recovery and a new purchase can share one
// verification step.
struct ZQSDK_Google_2Engine_google_queryPurchases {
  std::vector<ZQSDK_PhpApiCommon_GooglePay_Purchases_Info> purchases;
  T7_ZQ_FIELDS(ZQSDK_Google_2Engine_google_queryPurchases, purchases)
};

// Store failure codes, as the native side reports them.
struct ZQSDK_PayError {
  // Codes are grouped by store: 501xx for Apple, 502xx for Google, 503xx for Huawei, so 50203 is a
  // Google failure. The native side sends these numbers, so they cannot be renumbered here alone.
  static constexpr std::int32_t C_Engine_ApplePay_Device_NoSupport_Pay = 50101;
  static constexpr std::int32_t C_Engine_ApplePay_Search_Product_Error = 50102;
  static constexpr std::int32_t C_Engine_ApplePay_Pay_Fail = 50103;
  static constexpr std::int32_t C_Engine_ApplePay_Deferred = 50104;
  static constexpr std::int32_t C_Engine_ApplePay_Local_Price_Fail = 50105;
  static constexpr std::int32_t C_Engine_Google_Get_UserInfo_Fial = 50201;
  static constexpr std::int32_t C_Engine_Google_Search_Product_Error = 50202;
  static constexpr std::int32_t C_Engine_Google_Pay_Fail = 50203;
  static constexpr std::int32_t C_Engine_Google_Close_Pay_Transaction_fail = 50204;
  static constexpr std::int32_t C_Engine_Huawei_Search_Product_Error = 50301;
};

using ZQSDK_LocalProductCallback = ZQSDK_ModelCallback<ZQSDK_2Engine_ThirdParty_localProduct_list>;

class ZQSDK_ApplePayLib {
 public:
  static constexpr const char* g_tag = "ZQSDK_ApplePay";
  static const ZQSDK_Component_Version g_Version;
  static inline bool g_isInit = false;
  static void init(const std::optional<ZQSDK_Basic_ComponentInfo>& info);
  static void apple_inAppPurchases(const ZQSDK_PhpApiCommon_Order_Info& order,
                                   ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_ApplePay_Purchases_Info> success,
                                   ZQSDK_FailCallback failure);
  // Takes the verification result rather than the purchase, so it belongs after orderVerify_apple
  // has answered.
  static void apple_closeOrder(const ZQSDK_PhpApiCommon_2Engine_OrderVerify& verified, ZQSDK_TextCallback success,
                               ZQSDK_FailCallback failure);
  static void apple_leakOrder(ZQSDK_ModelCallback<ZQSDK_ApplePay_2Engine_applePay_leakOrder> success,
                              ZQSDK_FailCallback failure);
  static void apple_localProduct(const ZQSDK_PhpApiCommon_Product_List& list, ZQSDK_LocalProductCallback success,
                                 ZQSDK_FailCallback failure);
};

class ZQSDK_GoogleLib {
 public:
  static constexpr const char* g_tag = "ZQSDK_Google";
  static const ZQSDK_Component_Version g_Version;
  static inline bool g_isInit = false;
  static void init(const std::optional<ZQSDK_Basic_ComponentInfo>& info);
  static void google_inAppPurchases(const ZQSDK_PhpApiCommon_Order_Info& order,
                                    ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_GooglePay_Purchases_Info> success,
                                    ZQSDK_FailCallback failure);
  static void google_queryPurchases(ZQSDK_ModelCallback<ZQSDK_Google_2Engine_google_queryPurchases> success,
                                    ZQSDK_FailCallback failure);
  static void google_localProduct(const ZQSDK_PhpApiCommon_Product_List& list, ZQSDK_LocalProductCallback success,
                                  ZQSDK_FailCallback failure);
  // The account side, rows of the component table (ZQSDK_ComponentLibs.cpp).
  static const ZQSDK_LibOp<ZQSDK_NoArg, ZQSDK_PhpApiCommon_Google_UserInfo> google_userInfo;
  static const ZQSDK_LibOp<ZQSDK_NoArg, ZQSDK_Text> google_appReview;
};

// Offers no query for unfinished purchases, unlike the other two stores.
class ZQSDK_HuaweiLib {
 public:
  static constexpr const char* g_tag = "ZQSDK_Huawei";
  static const ZQSDK_Component_Version g_Version;
  static inline bool g_isInit = false;
  static void init(const std::optional<ZQSDK_Basic_ComponentInfo>& info);
  static void huawei_inAppPurchases(const ZQSDK_PhpApiCommon_Order_Info& order,
                                    ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_HuaweiPay_Purchases_Info> success,
                                    ZQSDK_FailCallback failure);
  static void huawei_localProduct(const ZQSDK_PhpApiCommon_Product_List& list, ZQSDK_LocalProductCallback success,
                                  ZQSDK_FailCallback failure);
};

// Success takes the record by reference, so a result exists whenever it runs, while the store
// classes' model callbacks may deliver an absent one.
class ZQSDK_Mgr_Pay {
 public:
  static void req_localProduct(E_ZQSDK_PayType store, const ZQSDK_PhpApiCommon_2SDK_get_product& request,
                               std::function<void(const ZQSDK_2Engine_ThirdParty_localProduct_list&)> success,
                               ZQSDK_FailCallback failure);
  // The order has its own pay_type besides the store argument, and order_createOrder refuses an
  // order where that text is empty.
  static void req_pay(E_ZQSDK_PayType store, const ZQSDK_PhpApiCommon_2SDK_create_order& order,
                      std::function<void(const ZQSDK_PhpApiCommon_2Engine_OrderVerify&)> success,
                      ZQSDK_FailCallback failure);
};

// The stores' readiness flags, cleared between runs of the process.
struct ZQSDK_PayState {
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

// Being inline, this is one object however many files include the header, so the reset is not
// registered once per file.
inline const Engine::ProcessStateReset ZQSDK_PayState::processReset_{"ZQSDK_Pay", Engine::ResetStage::Services,
                                                                    &ZQSDK_PayState::ResetState};

}  // namespace ZQSDK_Package
