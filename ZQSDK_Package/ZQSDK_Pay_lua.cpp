// Payments as the scripts see them: the purchase flow, store products with local prices,
// and closing and recovering store purchases. Record results arrive as objects of their
// class, an absent one as nil.
#include <optional>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Function.h"
#include "ZQSDK_Package/ZQSDK_LuaCallbacks.h"
#include "ZQSDK_Package/ZQSDK_Pay.h"

namespace ZQSDK_Package {
namespace {

using namespace ZQSDK_Lua;

// Records are bound first, then the static classes that use them. The quoted names are what
// scripts write, so renaming one breaks scripts even when the C++ still builds. Nothing is
// validated here; required fields are tested when a request is made.
void BindPay(lua_State* L) {
  // The eight fields marked required are the ones order_createOrder tests. An order with an empty
  // role_id, for instance, is refused with C_Engine_Param_Miss and never sent, whereas an empty
  // extension or amount does not stop it.
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2SDK_create_order>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2SDK_create_order")
      .Factory([] { return ZQSDK_PhpApiCommon_2SDK_create_order{}; }, "() -- an empty order request, for `req_pay`")
      .Property("token", &ZQSDK_PhpApiCommon_2SDK_create_order::token, "the player's login token (required)")
      .Property("platfrom_region", &ZQSDK_PhpApiCommon_2SDK_create_order::platfrom_region, "the game region (required)")
      .Property("server_id", &ZQSDK_PhpApiCommon_2SDK_create_order::server_id, "the game server (required)")
      .Property("role_id", &ZQSDK_PhpApiCommon_2SDK_create_order::role_id, "the buying character (required)")
      .Property("extension", &ZQSDK_PhpApiCommon_2SDK_create_order::extension, "extra text kept with the order")
      .Property("pay_type", &ZQSDK_PhpApiCommon_2SDK_create_order::pay_type, "the store's bound text (required)")
      .Property("product_id", &ZQSDK_PhpApiCommon_2SDK_create_order::product_id, "the game's product id (required)")
      .Property("app_order_id", &ZQSDK_PhpApiCommon_2SDK_create_order::app_order_id, "the game's own order id (required)")
      .Property("product_name", &ZQSDK_PhpApiCommon_2SDK_create_order::product_name, "shown name of the product")
      .Property("sdk_pay_id", &ZQSDK_PhpApiCommon_2SDK_create_order::sdk_pay_id, "payment id, sent with the order")
      .Property("callback_id", &ZQSDK_PhpApiCommon_2SDK_create_order::callback_id, "callback id (required)")
      .Property("callback_url", &ZQSDK_PhpApiCommon_2SDK_create_order::callback_url, "callback address, sent with the order")
      .Property("amount", &ZQSDK_PhpApiCommon_2SDK_create_order::amount, "the price, as text")
      .Property("amount_type", &ZQSDK_PhpApiCommon_2SDK_create_order::amount_type, "kind of amount, sent with the order");
  // Both fields are tested by order_getProduct, so a request fresh from the factory is refused
  // until they are filled.
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2SDK_get_product>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2SDK_get_product")
      .Factory([] { return ZQSDK_PhpApiCommon_2SDK_get_product{}; }, "() -- an empty product-list request")
      .Property("token", &ZQSDK_PhpApiCommon_2SDK_get_product::token, "the player's login token (required)")
      .Property("pay_type", &ZQSDK_PhpApiCommon_2SDK_get_product::pay_type, "the store's bound text (required)");
  // verify_result is text, and in Lua every string counts as true, even "0" or an empty one.
  // Scripts have to compare it with the string "1", since the number 1 is not equal to it.
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2Engine_OrderVerify>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2Engine_OrderVerify")
      .Factory([] { return ZQSDK_PhpApiCommon_2Engine_OrderVerify{}; }, "() -- an empty verification result")
      .Property("verify_result", &ZQSDK_PhpApiCommon_2Engine_OrderVerify::verify_result, "\"1\" when the purchase was verified")
      .Property("order_id", &ZQSDK_PhpApiCommon_2Engine_OrderVerify::order_id, "the order verified; `apple_closeOrder` needs it");
  // Prices are strings, and Lua compares strings as text: "9.99" < "10.00" is false because 9
  // sorts after 1. Convert price with tonumber before comparing, and keep formattedPrice for
  // display.
  Engine::Lua::Class<ZQSDK_ThirdParty_local_product>(L, "ZQSDK_Package.ZQSDK_ThirdParty_local_product")
      .Factory([] { return ZQSDK_ThirdParty_local_product{}; }, "() -- an empty store product")
      .Property("pay_product_id", &ZQSDK_ThirdParty_local_product::pay_product_id, "store's product id")
      .Property("price", &ZQSDK_ThirdParty_local_product::price, "price, as text")
      .Property("currency", &ZQSDK_ThirdParty_local_product::currency, "currency code")
      .Property("symbol", &ZQSDK_ThirdParty_local_product::symbol, "currency symbol")
      .Property("title", &ZQSDK_ThirdParty_local_product::title, "store's product title")
      .Property("dec", &ZQSDK_ThirdParty_local_product::dec, "store's product description")
      .Property("formattedPrice", &ZQSDK_ThirdParty_local_product::formattedPrice, "price as the store shows it")
      .Property("countryCode", &ZQSDK_ThirdParty_local_product::countryCode, "store's country");
  // A product the store does not know has no entry, so scripts should match on pay_product_id
  // instead of relying on the order or length of what was asked for.
  Engine::Lua::Class<ZQSDK_2Engine_ThirdParty_localProduct_list>(L, "ZQSDK_Package.ZQSDK_2Engine_ThirdParty_localProduct_list")
      .Factory([] { return ZQSDK_2Engine_ThirdParty_localProduct_list{}; }, "() -- an empty product list")
      .Property("product", &ZQSDK_2Engine_ThirdParty_localProduct_list::product, "one entry per product the store knows");
  // All four fields are tested by orderVerify_apple, so a receipt with an empty payment is refused
  // even when receiptData is present.
  Engine::Lua::Class<ZQSDK_PhpApiCommon_ApplePay_Purchases_Info>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_ApplePay_Purchases_Info")
      .Factory([] { return ZQSDK_PhpApiCommon_ApplePay_Purchases_Info{}; }, "() -- an empty store receipt")
      .Property("receiptData", &ZQSDK_PhpApiCommon_ApplePay_Purchases_Info::receiptData, "store receipt (required to verify)")
      .Property("order_id", &ZQSDK_PhpApiCommon_ApplePay_Purchases_Info::order_id, "the order it pays (required to verify)")
      .Property("payment", &ZQSDK_PhpApiCommon_ApplePay_Purchases_Info::payment, "amount paid, as text (required to verify)")
      .Property("payment_code", &ZQSDK_PhpApiCommon_ApplePay_Purchases_Info::payment_code, "currency paid in (required to verify)");
  Engine::Lua::Class<ZQSDK_ApplePay_2Engine_applePay_leakOrder>(L, "ZQSDK_Package.ZQSDK_ApplePay_2Engine_applePay_leakOrder")
      .Factory([] { return ZQSDK_ApplePay_2Engine_applePay_leakOrder{}; }, "() -- an empty list of unfinished purchases")
      .Property("leakOrder", &ZQSDK_ApplePay_2Engine_applePay_leakOrder::leakOrder, "the store's unfinished purchases");
  // All five fields are tested by orderVerify_google. The signature covers the exact text of
  // json_data, so that text must be kept character for character; parsing it and writing it again
  // could make the check fail.
  Engine::Lua::Class<ZQSDK_PhpApiCommon_GooglePay_Purchases_Info>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_GooglePay_Purchases_Info")
      .Factory([] { return ZQSDK_PhpApiCommon_GooglePay_Purchases_Info{}; }, "() -- an empty store purchase")
      .Property("json_data", &ZQSDK_PhpApiCommon_GooglePay_Purchases_Info::json_data, "store's purchase data (required to verify)")
      .Property("signature", &ZQSDK_PhpApiCommon_GooglePay_Purchases_Info::signature, "store's signature of json_data (required to verify)")
      .Property("payment", &ZQSDK_PhpApiCommon_GooglePay_Purchases_Info::payment, "amount paid, as text (required to verify)")
      .Property("payment_code", &ZQSDK_PhpApiCommon_GooglePay_Purchases_Info::payment_code, "currency paid in (required to verify)")
      .Property("order_id", &ZQSDK_PhpApiCommon_GooglePay_Purchases_Info::order_id, "the order it pays (required to verify)");
  Engine::Lua::Class<ZQSDK_Google_2Engine_google_queryPurchases>(L, "ZQSDK_Package.ZQSDK_Google_2Engine_google_queryPurchases")
      .Factory([] { return ZQSDK_Google_2Engine_google_queryPurchases{}; }, "() -- an empty list of unfinished purchases")
      .Property("purchases", &ZQSDK_Google_2Engine_google_queryPurchases::purchases, "the store's unfinished purchases");

  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_Mgr_Pay")
      .Static("req_localProduct",
              [](E_ZQSDK_PayType store, std::optional<ZQSDK_PhpApiCommon_2SDK_get_product> request,
                 std::function<void(ZQSDK_2Engine_ThirdParty_localProduct_list)> s, LuaFail f) {
                // Stays empty when the script passed no function. A lambda around an empty s would
                // itself count as set, so code testing the callback would call it and
                // std::function would throw.
                std::function<void(const ZQSDK_2Engine_ThirdParty_localProduct_list&)> done;
                // Bridges a const reference to the by-value signature the script side uses. The
                // lambda holds its own copy of s, so the callback stays usable after this binding
                // call has returned.
                if (s) done = [s](const ZQSDK_2Engine_ThirdParty_localProduct_list& r) { s(r); };
                // value_or avoids reading an absent optional. The empty request that replaces it
                // has no token, so order_getProduct refuses it as missing parameters.
                ZQSDK_Mgr_Pay::req_localProduct(store, request.value_or(ZQSDK_PhpApiCommon_2SDK_get_product{}), done,
                                                Fail(f));
              }, "(store, request?, done?, fail?) -- `done(ZQSDK_2Engine_ThirdParty_localProduct_list)`")
      .Static("req_pay", [](E_ZQSDK_PayType store, std::optional<ZQSDK_PhpApiCommon_2SDK_create_order> order,
                            std::function<void(ZQSDK_PhpApiCommon_2Engine_OrderVerify)> s, LuaFail f) {
        std::function<void(const ZQSDK_PhpApiCommon_2Engine_OrderVerify&)> done;
        if (s) done = [s](const ZQSDK_PhpApiCommon_2Engine_OrderVerify& r) { s(r); };
        // With no order given, all eight required fields are empty, which order_createOrder
        // refuses.
        ZQSDK_Mgr_Pay::req_pay(store, order.value_or(ZQSDK_PhpApiCommon_2SDK_create_order{}), done, Fail(f));
      },
          "(store, order?, done?, fail?) -- order, store purchase, verification; "
          "`done(ZQSDK_PhpApiCommon_2Engine_OrderVerify)`");

  // The getter runs on each read, so scripts see g_isInit as init or a reset last left it, not a
  // value copied at binding time.
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_ApplePayLib")
      .StaticProperty("g_isInit", [] { return ZQSDK_ApplePayLib::g_isInit; },
          "ready: the store component was listed and every version check passed")
      .Static("apple_closeOrder",
              [](std::optional<ZQSDK_PhpApiCommon_2Engine_OrderVerify> v, LuaText s, LuaFail f) {
                ZQSDK_TextCallback done;
                if (s) done = [s](const std::string& t) { s(t); };
                // An absent result turns into one with an empty order_id, the field
                // apple_closeOrder needs, so scripts should pass on the record they got from
                // verification.
                ZQSDK_ApplePayLib::apple_closeOrder(v.value_or(ZQSDK_PhpApiCommon_2Engine_OrderVerify{}), done, Fail(f));
              }, "(verified?, done?, fail?) -- closes a verified transaction; `done(text)`")
      .Static("apple_leakOrder", [](LuaModel<ZQSDK_ApplePay_2Engine_applePay_leakOrder> s, LuaFail f) {
        // s is a by-value parameter that is not used again, so it is moved. The result may be nil,
        // which scripts must test before reading leakOrder.
        ZQSDK_ApplePayLib::apple_leakOrder(Model(std::move(s)), Fail(f));
      }, "(done?, fail?) -- `done(ZQSDK_ApplePay_2Engine_applePay_leakOrder or nil)`");
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_GoogleLib")
      .StaticProperty("g_isInit", [] { return ZQSDK_GoogleLib::g_isInit; },
          "ready: the store component was listed and every version check passed")
      .Static("google_queryPurchases", [](LuaModel<ZQSDK_Google_2Engine_google_queryPurchases> s, LuaFail f) {
        ZQSDK_GoogleLib::google_queryPurchases(Model(std::move(s)), Fail(f));
      }, "(done?, fail?) -- `done(ZQSDK_Google_2Engine_google_queryPurchases or nil)`");
  // Only readiness is bound for this store; scripts buy and look up prices through ZQSDK_Mgr_Pay.
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_HuaweiLib")
      .StaticProperty("g_isInit", [] { return ZQSDK_HuaweiLib::g_isInit; },
          "ready: the store component was listed and every version check passed");
}

// BindPay is in an unnamed namespace, so no other file can call it by name. Constructing this
// object hands it to the Lua layer; without it scripts would see none of these classes.
const Engine::Lua::AutoBind g_bind("ZQSDK_Pay", &BindPay);

}  // namespace
}  // namespace ZQSDK_Package
