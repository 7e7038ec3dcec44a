/*
 * Turns service requests into messages for the phone platform, each made of a main order, a sub
 * order and an argument text, with the callbacks packed into a dealer object. A request first
 * passes the readiness check, then the test of its required fields if it has any, and only then is
 * it sent. A refusal at either step returns early, so the success callback never runs. The state
 * is one flag, _g_isInit: init must set it before requests get through, and ResetState clears it.
 * The error parser and the language mapping do not depend on that flag.
 */
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib.h"

#include <memory>

#include "T7Framework/Utils/Log.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_CallbackMgr.h"
#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"

namespace ZQSDK_Package {

using T7Framework::Utils::Log;

// The component's own version, which init uses to judge the native component. The native version
// asked for is given in init, not here.
const ZQSDK_Component_Version ZQSDK_PhpApi_CommonLib::g_Version{"ZQSDK_PhpApi_Common", 0, 4, 15, 0};

namespace {

constexpr auto kParamMiss = ZQSDK_Error::C_Engine_Param_Miss;

// A missing field reaches only a failure callback; without one it is dropped.
bool Missing(bool missing, const ZQSDK_FailCallback& failure, const char* message) {
  // Runs before the request method returns, so a caller may get its failure callback while still
  // inside the call.
  if (missing && failure) failure(kParamMiss, message);
  // Returns the condition even when there is no callback, so the caller stops either way.
  return missing;
}

// T is deduced from the success callback, so the callback's type alone decides which record the
// dealer is built for.
template <class T>
void SendModel(const char* mainOrder, const char* subOrder, const std::string& args, ZQSDK_ModelCallback<T> success,
               ZQSDK_FailCallback failure) {
  // The dealer takes over both callbacks and is held by shared_ptr, so it can outlive this call.
  // Both were moved out, so neither may be used after this line.
  ZQSDK::sendMsgToPhonePlatform(mainOrder, subOrder, args,
                                std::make_shared<ZQSDK_CallbackDealer_Model<T>>(std::move(success), std::move(failure)));
}

// For replies that are plain text, such as a translation, instead of a record.
void SendText(const char* mainOrder, const char* subOrder, const std::string& args, ZQSDK_TextCallback success,
              ZQSDK_FailCallback failure) {
  ZQSDK::sendMsgToPhonePlatform(mainOrder, subOrder, args,
                                std::make_shared<ZQSDK_CallbackDealer_Action>(std::move(success), std::move(failure)));
}

// Must come before the callbacks are moved into a dealer, since failure is needed here to report
// that init has not succeeded.
bool Ready(const ZQSDK_FailCallback& failure) { return ZQSDK_PhpApi_CommonLib::checkInitState(failure); }

}  // namespace

// Gives the caller a value in each case: empty input, JSON that yields no record and a parser
// exception derived from std::exception all return the same fallback, whose number is 0.
ZQSDK_PhpErrInfo ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(const std::string& msg) {
  ZQSDK_PhpErrInfo fallback{0, "解析SDKPhp服务端错误信息失败"};
  if (msg.empty()) return fallback;
  try {
    if (auto info = FromJson<ZQSDK_PhpErrInfo>(msg)) return *info;
    return fallback;
  } catch (const std::exception& e) {
    // The text goes in as an argument to {0}, so braces in the exception message are not read as
    // placeholders.
    Log::E("{0}", std::string("【ZQSDK-Engine】php服务端错误信息解析失败,reason:") + e.what());
    return fallback;
  }
}

// Brings several spellings of Chinese down to two codes and passes other codes through: "zh-Hans"
// gives "zh-CN", "en" stays "en". A converted code is returned unchanged if converted again.
// Matching is exact, case included.
std::string ZQSDK_ZQUtil::convertZQLanType(const std::string& lan) {
  if (lan.empty()) {
    Log::E("{0}", ZQSDK::g_zqEngineSdk_error_logTag + " convertZQLanType err,reason:_lan is null");
    return "";
  }
  if (lan == "zh_CN" || lan == "zh-Hans") return "zh-CN";
  if (lan == "zh_TW" || lan == "zh_HK" || lan == "zh-Hant") return "zh-TW";
  return lan;
}

// The flag is set only by a successful run. A missing component or a failed version check leaves
// it false, so init can be called again; after success a repeat only logs a warning.
void ZQSDK_PhpApi_CommonLib::init(const std::optional<ZQSDK_Basic_ComponentInfo>& info) {
  if (_g_isInit) {
    Log::W("{0}", std::string(_g_ZQSDK_LibName) + " already init");
    return;
  }
  if (!info) {
    Log::E("{0}", std::string(_g_ZQSDK_LibName) + " _platform_ComponentInfo empty");
    return;
  }
  // Both checks are stored before they are combined, so the native one runs even when the bridge
  // one fails. Writing them in one && expression would skip it, along with anything it reports.
  const bool bridge = ZQSDK::g_Version.judgeVersionIsEnough(0, 1, 10, 0, g_tag);
  const bool native = g_Version.judgePlatformDependenceVersionIsEnough(info->version, 0, 1, 2, 3);
  _g_isInit = bridge && native;
}

bool ZQSDK_PhpApi_CommonLib::checkInitState(const ZQSDK_FailCallback& failure) {
  return ZQSDK_Tool_Lib::checkInitState(g_tag, _g_isInit, failure);
}

// Also makes a later init effective again, since init returns early while the flag is set.
void ZQSDK_PhpApi_CommonLib::ResetState() { _g_isInit = false; }

void ZQSDK_PhpApi_CommonLib::net_info(ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_net_info> success,
                                      ZQSDK_FailCallback failure) {
  if (!Ready(failure)) return;
  SendModel("net", "info", "", std::move(success), std::move(failure));
}

void ZQSDK_PhpApi_CommonLib::net_ip(ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_net_ip> success,
                                    ZQSDK_FailCallback failure) {
  if (!Ready(failure)) return;
  SendModel("net", "ip", "", std::move(success), std::move(failure));
}

// r is taken by value because target is rewritten below; the caller's request keeps its own
// spelling.
void ZQSDK_PhpApi_CommonLib::translation_google(ZQSDK_PhpApiCommon_2SDK_translation_google r, ZQSDK_TextCallback success,
                                                ZQSDK_FailCallback failure) {
  if (!Ready(failure)) return;
  if (Missing(r.content.empty() || r.target.empty(), failure,
              "translation_google --> Parameters are missing,content/target is null"))
    return;
  // Comes after the test for an empty target, which the conversion would only log and return
  // empty. A target of "zh_HK" is sent as "zh-TW".
  r.target = ZQSDK_ZQUtil::convertZQLanType(r.target);
  SendText("translation", "google", ToJson(r), std::move(success), std::move(failure));
}

// --- outside account logins -------------------------------------------------------------

using A = ZQSDK_PhpApiCommonLib_Account;

// Guest login needs no credentials. This and the logins below share the main order accountLogin
// and differ in the sub order, which names the provider and has to match what the platform
// expects.
void A::accountLogin_guest(ZQSDK_AccountLoginCallback s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  SendModel("accountLogin", "guest", "", std::move(s), std::move(f));
}

void A::accountLogin_gamecenter(const ZQSDK_PhpApiCommon_Gamecenter_UserInfo& i, ZQSDK_AccountLoginCallback s,
                                ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  // All five are needed together: Game Center signs the player id, timestamp and salt, and the key
  // at publicKeyUrl checks that signature.
  if (Missing(i.publicKeyUrl.empty() || i.playerID.empty() || i.signature.empty() || i.gc_timestamp.empty() ||
                  i.salt.empty(),
              f, "accountLogin_gamecenter --> Parameters are missing, publicKeyUrl/playerID/signature/gc_timestamp/salt is null"))
    return;
  SendModel("accountLogin", "gamecenter", ToJson(i), std::move(s), std::move(f));
}

void A::accountLogin_apple(const ZQSDK_PhpApiCommon_Apple_UserInfo& i, ZQSDK_AccountLoginCallback s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(i.identityToken.empty() || i.userID.empty(), f,
              "accountLogin_apple --> Parameters are missing,identityToken/userID is null"))
    return;
  SendModel("accountLogin", "apple", ToJson(i), std::move(s), std::move(f));
}

// Takes the record type that google_userInfo in ZQSDK_GoogleLib is declared to yield, so its
// result can be passed straight in.
void A::accountLogin_google(const ZQSDK_PhpApiCommon_Google_UserInfo& i, ZQSDK_AccountLoginCallback s,
                            ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(i.accessToken.empty() || i.userID.empty(), f,
              "accountLogin_google --> Parameters are missing,accessToken/userID is null"))
    return;
  SendModel("accountLogin", "google", ToJson(i), std::move(s), std::move(f));
}

void A::accountLogin_facebook(const ZQSDK_PhpApiCommon_Facebook_UserInfo& i, ZQSDK_AccountLoginCallback s,
                              ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(i.accessToken.empty() || i.userID.empty(), f,
              "accountLogin_facebook --> Parameters are missing,accessToken/userID is null"))
    return;
  SendModel("accountLogin", "facebook", ToJson(i), std::move(s), std::move(f));
}

void A::accountLogin_vk(const ZQSDK_PhpApiCommon_VK_UserInfo& i, ZQSDK_AccountLoginCallback s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(i.access_token.empty() || i.user_id.empty(), f,
              "accountLogin_vk--> Parameters are missing,access_token/user_id is null"))
    return;
  SendModel("accountLogin", "vk", ToJson(i), std::move(s), std::move(f));
}

void A::accountLogin_line(const ZQSDK_PhpApiCommon_Line_UserInfo& i, ZQSDK_AccountLoginCallback s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(i.access_token.empty() || i.user_id.empty(), f,
              "accountLogin_line --> Parameters are missing,access_token/user_id is null"))
    return;
  SendModel("accountLogin", "line", ToJson(i), std::move(s), std::move(f));
}

void A::accountLogin_twitter(const ZQSDK_PhpApiCommon_Twitter_UserInfo& i, ZQSDK_AccountLoginCallback s,
                             ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  // An OAuth 1.0a token is usable only with its secret, so both are required beside the user id.
  if (Missing(i.auth_token.empty() || i.token_secret.empty() || i.user_id.empty(), f,
              "accountLogin_twitter --> Parameters are missing,auth_token/user_id/token_secret is null"))
    return;
  SendModel("accountLogin", "twitter", ToJson(i), std::move(s), std::move(f));
}

void A::accountLogin_qq(const ZQSDK_PhpApiCommon_QQ_UserInfo& i, ZQSDK_AccountLoginCallback s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(i.access_token.empty() || i.open_id.empty(), f,
              "accountLogin_qq --> Parameters are missing,access_token/open_id is null"))
    return;
  SendModel("accountLogin", "qq", ToJson(i), std::move(s), std::move(f));
}

void A::accountLogin_wx(const ZQSDK_PhpApiCommon_WX_UserInfo& i, ZQSDK_AccountLoginCallback s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(i.code.empty(), f, "accountLogin_wx --> Parameters are missing,code is null")) return;
  SendModel("accountLogin", "wx", ToJson(i), std::move(s), std::move(f));
}

void A::accountLogin_mobile(const ZQSDK_PhpApiCommon_Mobile_Code& i, ZQSDK_AccountLoginCallback s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(i.mobile_code.empty() || i.mobile.empty(), f,
              "accountLogin_mobile --> Parameters are missing,mobile_code/mobile is null"))
    return;
  SendModel("accountLogin", "mobile", ToJson(i), std::move(s), std::move(f));
}

// Accepts the record type that user_zqServiceLogin yields, so the two can be chained when zq_token
// and user_id are both filled.
void A::accountLogin_zqacc(const ZQSDK_PhpApiCommon_ZQAcc_UserInfo& i, ZQSDK_AccountLoginCallback s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(i.zq_token.empty() || i.user_id.empty(), f,
              "accountLogin_zqacc --> Parameters are missing,zq_token/user_id is null"))
    return;
  SendModel("accountLogin", "zqacc", ToJson(i), std::move(s), std::move(f));
}

// --- users ------------------------------------------------------------------------------

using U = ZQSDK_PhpApiCommonLib_UserHandle;

// Logs in with an account_token, while user_autoLogin below wants the token field; each call tests
// its own and neither stands in for the other.
void U::user_login(const ZQSDK_PhpApiCommon_2SDK_user_login& r, ZQSDK_UserLoginCallback s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(r.account_token.empty(), f, "user_login --> Parameters are missing,account_token is null")) return;
  SendModel("user", "login", ToJson(r), std::move(s), std::move(f));
}

void U::user_autoLogin(const ZQSDK_PhpApiCommon_2SDK_user_autoLogin& r, ZQSDK_UserLoginCallback s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(r.token.empty(), f, "user_autoLogin --> Parameters are missing,token is null")) return;
  SendModel("user", "autoLogin", ToJson(r), std::move(s), std::move(f));
}

void U::user_tokenVerify(const ZQSDK_PhpApiCommon_2SDK_user_tokenVerfity& r, ZQSDK_TextCallback s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(r.user_id.empty() || r.token.empty(), f, "user_tokenVerfity --> Parameters are missing,token/user_id is null"))
    return;
  SendText("user", "tokenVerify", ToJson(r), std::move(s), std::move(f));
}

void U::user_accountBind(const ZQSDK_PhpApiCommon_2SDK_user_accountBind& r,
                         ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_user_accountBind> s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(r.token.empty() || r.account_token.empty(), f,
              "user_accountBind --> Parameters are missing,token/account_token is null"))
    return;
  SendModel("user", "accountBind", ToJson(r), std::move(s), std::move(f));
}

// Uses the same request, reply and field test as user_accountBind; only the sub order tells the
// platform to undo the link.
void U::user_accountUnBind(const ZQSDK_PhpApiCommon_2SDK_user_accountBind& r,
                           ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_user_accountBind> s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(r.token.empty() || r.account_token.empty(), f,
              "user_accountUnBind --> Parameters are missing,token/account_token is null"))
    return;
  SendModel("user", "accountUnBind", ToJson(r), std::move(s), std::move(f));
}

void U::user_del(const std::string& token, ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_user_del> s,
                 ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(token.empty(), f, "user_del --> Parameters are missing,_user_token is null")) return;
  // The bare token is wrapped by ArgsJson under a named key, so the token abc goes out as an
  // object whose token entry is abc.
  SendModel("user", "del", ArgsJson({{"token", token}}), std::move(s), std::move(f));
}

void U::user_closeDel(const std::string& token, ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_user_del> s,
                      ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(token.empty(), f, "user_closeDel --> Parameters are missing,_user_token is null")) return;
  SendModel("user", "closeDel", ArgsJson({{"token", token}}), std::move(s), std::move(f));
}

void U::user_zqServiceLogin(const std::string& token, ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_ZQAcc_UserInfo> s,
                            ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(token.empty(), f, "user_zqServiceLogin --> Parameters are missing,_user_token is null")) return;
  // The token itself is the whole argument text here, not a JSON object as in user_del.
  SendModel("user", "zqServiceLogin", token, std::move(s), std::move(f));
}

// --- mobile codes -----------------------------------------------------------------------

using M = ZQSDK_PhpApiCommonLib_Mobile;

void M::mobile_verifyCode(const std::string& mobile, ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_mobile_verifyCode> s,
                          ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(mobile.empty(), f, "mobile_verifyCode --> Parameters are missing,_moblieNum is null")) return;
  SendModel("mobile", "verifyCode", ArgsJson({{"mobile", mobile}}), std::move(s), std::move(f));
}

void M::mobile_imgCode(ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_mobile_imgCode> s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  SendModel("mobile", "imgCode", "", std::move(s), std::move(f));
}

// Replies with the same record type as mobile_verifyCode, so the handling after it can be shared.
// v_code and v_code_md5 are both required besides the number.
void M::mobile_verifyCodeByImgCode(const ZQSDK_PhpApiCommon_2SDK_mobile_verifyCodeByImgCode& r,
                                   ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_mobile_verifyCode> s,
                                   ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(r.mobile.empty() || r.v_code.empty() || r.v_code_md5.empty(), f,
              "mobile_verifyCodeByImgCode --> Parameters are missing,v_code/v_code_md5/mobile is null"))
    return;
  SendModel("mobile", "verifyCodeByImgCode", ToJson(r), std::move(s), std::move(f));
}

// --- orders -----------------------------------------------------------------------------

using O = ZQSDK_PhpApiCommonLib_Order;

// Starts the product lookup: its product list is the input the stores' localProduct calls take to
// find local prices.
void O::order_getProduct(const ZQSDK_PhpApiCommon_2SDK_get_product& r,
                         ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_Product_List> s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(r.token.empty() || r.pay_type.empty(), f, "order_getProduct --> Parameters are missing,token/pay_type is null"))
    return;
  SendModel("order", "getProduct", ToJson(r), std::move(s), std::move(f));
}

// Its order record is what the stores' purchase calls take, so an order must exist before a
// purchase can begin.
void O::order_createOrder(const ZQSDK_PhpApiCommon_2SDK_create_order& r,
                          ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_Order_Info> s, ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  // The message names three of the eight tested fields and ends in dots, so an empty server_id is
  // reported with the same text as an empty token.
  if (Missing(r.token.empty() || r.callback_id.empty() || r.product_id.empty() || r.app_order_id.empty() ||
                  r.pay_type.empty() || r.role_id.empty() || r.server_id.empty() || r.platfrom_region.empty(),
              f, "order_createOrder --> Parameters are missing,token/callback_id/product_id... is null"))
    return;
  SendModel("order", "createOrder", ToJson(r), std::move(s), std::move(f));
}

// Serves a new purchase and one recovered through apple_leakOrder alike, as both arrive in this
// record. A recovered receipt without an order_id is refused here, because nothing would tie it to
// an order.
void O::orderVerify_apple(const ZQSDK_PhpApiCommon_ApplePay_Purchases_Info& r, ZQSDK_OrderVerifyCallback s,
                          ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(r.order_id.empty() || r.receiptData.empty() || r.payment.empty() || r.payment_code.empty(), f,
              "orderVerify_apple --> Parameters are missing,order_id/receiptData/payment/payment_code/payment/payment_code is null"))
    return;
  SendModel("orderVerify", "apple", ToJson(r), std::move(s), std::move(f));
}

void O::orderVerify_google(const ZQSDK_PhpApiCommon_GooglePay_Purchases_Info& r, ZQSDK_OrderVerifyCallback s,
                           ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  if (Missing(r.json_data.empty() || r.signature.empty() || r.payment.empty() || r.payment_code.empty() ||
                  r.order_id.empty(),
              f, "orderVerify_google --> Parameters are missing,json_data/signature/payment/payment_code/payment is null"))
    return;
  SendModel("orderVerify", "google", ToJson(r), std::move(s), std::move(f));
}

void O::orderVerify_huawei(const ZQSDK_PhpApiCommon_HuaweiPay_Purchases_Info& r, ZQSDK_OrderVerifyCallback s,
                           ZQSDK_FailCallback f) {
  if (!Ready(f)) return;
  // No amount or currency is tested here, unlike for the other two stores; the purchase data, its
  // signature and the order id are enough to send the request.
  if (Missing(r.inAppDataSignature.empty() || r.inAppPurchaseData.empty() || r.order_id.empty(), f,
              "orderVerify_huawei --> Parameters are missing,inAppDataSignature/inAppPurchaseData/orderid is null"))
    return;
  SendModel("orderVerify", "huawei", ToJson(r), std::move(s), std::move(f));
}

}  // namespace ZQSDK_Package
