/*
 * Gives the engine typed entry points to the account web API. Every function is static, so callers
 * hold no object, and the state they share is the readiness flag in ZQSDK_PhpApi_CommonLib, a
 * class that also registers a reset with the process. Call init first, since the operations depend
 * on readiness. A call hands over a record or a plain string with two callbacks, and results come
 * back through those callbacks as a typed model or as text, not as a return value. When the
 * service itself refuses, parsePhpErrorMsg turns the failure text into one of its codes.
 */
#pragma once
// The account web API as bridge requests: the library's readiness and tools, and the
// operation classes for outside account logins, user handling, mobile codes and orders.
// Each operation checks readiness (10002), then its required fields (10102 with its own
// message, given only to a failure callback), then sends its record; hosts, paths and
// signing are the native layer's.
#include <cstdint>
#include <string>

#include "Engine/Core/ProcessState.h"
#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_Error.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommon_Records.h"
#include "ZQSDK_Package/ZQSDK_Version.h"

namespace ZQSDK_Package {

// Failure codes of the web API path, as the native layer reports them.
struct ZQSDK_PhpApiCommonError {
  static constexpr std::int32_t C_Engine_PhpApi_Error_NetError = 30001;
  static constexpr std::int32_t C_Engine_PhpApi_Reponse_Parse_Fail = 30002;
  // This code alone does not say what went wrong: the reason is in the failure text, so pass that
  // text to parsePhpErrorMsg and compare the result with ZQSDK_PhpApi_LoginOrPay_ErrorCode.
  static constexpr std::int32_t C_Engine_PhpApi_LoginOrPay_Msg_DealFail = 30301;
  // Separate from the 10101 and 10102 that ZQSDK_PhpApiCommonLib_Trace reports, which mean the
  // record was refused before anything was sent.
  static constexpr std::int32_t C_Engine_PhpApi_Trace_Msg_DealFail = 30302;
  static constexpr std::int32_t C_Engine_PhpApi_Tool_Msg_DealFail = 30303;
  static constexpr std::int32_t C_Engine_PhpApi_Mobile_GetCodeFail = 30304;
};

// The service's own codes inside a 30301 error object.
struct ZQSDK_PhpApi_LoginOrPay_ErrorCode {
  // Success is in this list too, so a parsed code is not a failure merely because it has a name
  // here. The parser's fallback code 0 matches no constant below and means that no service code
  // could be read.
  static constexpr std::int32_t C_Engine_Php_SUCC = 200;
  static constexpr std::int32_t C_Engine_Php_SERVER_ERR = 500;
  static constexpr std::int32_t C_Engine_Php_ParameterIncomplete = 10000;
  static constexpr std::int32_t C_Engine_Php_SignError = 10001;
  // The same number as the SDK's own readiness failure. Inside a 30301 error object 10002 concerns
  // the token; as the code given straight to a failure callback it means the library is not ready.
  // Check the outer code before comparing.
  static constexpr std::int32_t C_Engine_Php_TokenErrorOrTimeout = 10002;
  static constexpr std::int32_t C_Engine_Php_AccountAlreadyExists = 10003;
  static constexpr std::int32_t C_Engine_Php_TheUserDoesNotExist = 10004;
  static constexpr std::int32_t C_Engine_Php_UserStatusException = 10005;
  static constexpr std::int32_t C_Engine_Php_App_idIsNotExists = 10006;
  static constexpr std::int32_t C_Engine_Php_App_idHasNoPermissionToLogin = 10007;
  static constexpr std::int32_t C_Engine_Php_App_idHasNoPermissionToRecharge = 10008;
  static constexpr std::int32_t C_Engine_Php_TheProductIdIsNotConfigured = 10009;
  static constexpr std::int32_t C_Engine_Php_OrderMarkPaymentFailed = 10010;
  static constexpr std::int32_t C_Engine_Php_AbnormalProductId = 10011;
  static constexpr std::int32_t C_Engine_Php_UidDoesNotMatch = 10012;
  static constexpr std::int32_t C_Engine_Php_AccountTokenErrorOrTimeout = 10013;
  static constexpr std::int32_t C_Engine_Php_AccountDoesNotExist = 10014;
  static constexpr std::int32_t C_Engine_Php_TheAccountDoesNotExistOrHasBeenBoundByAnotherUser = 10015;
  static constexpr std::int32_t C_Engine_Php_TheAccountHasBeenBound = 10016;
  // This name and the next differ by a single letter but hold different values, 10017 and 10018.
  // Code that handles one does not catch the other, so list both where they should be treated
  // alike.
  static constexpr std::int32_t C_Engine_Php_TheUserHasAlreadyBoundOtherAccountsOfTheSameType = 10017;
  static constexpr std::int32_t C_Engine_Php_TheUserHasAlreadyBoundOtherAccountsOfTheAameType = 10018;
  static constexpr std::int32_t C_Engine_Php_TheTradeIdRepeatability = 10019;
  static constexpr std::int32_t C_Engine_Php_PaymentNoteTimeout = 10020;
  static constexpr std::int32_t C_Engine_Php_TheCallbackProtocolIsNotValid = 10021;
  static constexpr std::int32_t C_Engine_Php_SignTimeout = 10022;
  static constexpr std::int32_t C_Engine_Php_OrderHasBeenPaid = 10023;
  // The values run without a gap from 10000 to 10023 and then jump to 10040, so a range test
  // ending at 10023 would miss this one.
  static constexpr std::int32_t C_Engine_Php_UserDelStatusException = 10040;

  // The service's error object in a failure text; code 0 and a fixed message when the
  // text is empty or does not read.
  static ZQSDK_PhpErrInfo parsePhpErrorMsg(const std::string& msg);
};

// The numbers are not in order of severity: info (3) stands above warn (2), so a test such as
// "level >= warn" also takes in info. trace_gameErr accepts these names or the numbers 0 to 4 as
// text, from its own list of names and its own upper limit; a new level has to be added there as
// well.
enum class E_Err_level { none = 0, debug = 1, warn = 2, info = 3, error = 4 };

// Several inputs share one result, zh_HK and zh-Hant both giving zh-TW, so the original code
// cannot be recovered from the converted one; keep it if it is still needed.
struct ZQSDK_ZQUtil {
  // The service's language codes: zh_CN/zh-Hans -> zh-CN, zh_TW/zh_HK/zh-Hant -> zh-TW.
  static std::string convertZQLanType(const std::string& _lan);
};

class ZQSDK_PhpApi_CommonLib {
 public:
  static constexpr const char* _g_ZQSDK_LibName = "ZQSDK_PhpApi_Common";
  static constexpr const char* g_tag = "ZQSDK_PhpApi_Common";
  // Declared here without a value, so exactly one source file has to define it.
  static const ZQSDK_Component_Version g_Version;
  // Only reads the flag and reports nothing. Where a caller should be told about a failure, use
  // checkInitState, which takes the failure callback.
  static bool g_isInit() { return _g_isInit; }

  static void init(const std::optional<ZQSDK_Basic_ComponentInfo>& info);
  // Takes the callback by reference, which leaves the caller's copy usable: an operation can test
  // readiness first and still move the same callback into its request afterwards.
  static bool checkInitState(const ZQSDK_FailCallback& failure);

  static void net_info(ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_net_info> success, ZQSDK_FailCallback failure);
  static void net_ip(ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_net_ip> success, ZQSDK_FailCallback failure);
  // Succeeds with plain text, unlike the two calls above, which deliver a typed model.
  static void translation_google(ZQSDK_PhpApiCommon_2SDK_translation_google record, ZQSDK_TextCallback success,
                                 ZQSDK_FailCallback failure);

 private:
  // Being inline, this is one flag for the whole program however many sources include the header.
  // It starts false, and being private it can be changed only from within the class.
  static inline bool _g_isInit = false;
  // Has to stay static and without parameters, because its address is handed to processReset_
  // below as a plain function pointer.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

// The inline keyword lets this definition sit in a header: all including sources share one object,
// so the reset is registered once. Without it each source would define the member and linking
// would fail. The initializer may name the private ResetState because it counts as part of the
// class.
inline const Engine::ProcessStateReset ZQSDK_PhpApi_CommonLib::processReset_{
    "ZQSDK_PhpApi_CommonLib", Engine::ResetStage::Services, &ZQSDK_PhpApi_CommonLib::ResetState};

using ZQSDK_AccountLoginCallback = ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_account_login>;

// The twelve logins differ in the record they take but share one callback type, so a caller can
// handle the result the same way whichever provider was used.
struct ZQSDK_PhpApiCommonLib_Account {
  // Takes no record, so there are no required fields to fail on.
  static void accountLogin_guest(ZQSDK_AccountLoginCallback success, ZQSDK_FailCallback failure);
  static void accountLogin_gamecenter(const ZQSDK_PhpApiCommon_Gamecenter_UserInfo& info, ZQSDK_AccountLoginCallback success,
                                      ZQSDK_FailCallback failure);
  static void accountLogin_apple(const ZQSDK_PhpApiCommon_Apple_UserInfo& info, ZQSDK_AccountLoginCallback success,
                                 ZQSDK_FailCallback failure);
  static void accountLogin_google(const ZQSDK_PhpApiCommon_Google_UserInfo& info, ZQSDK_AccountLoginCallback success,
                                  ZQSDK_FailCallback failure);
  static void accountLogin_facebook(const ZQSDK_PhpApiCommon_Facebook_UserInfo& info, ZQSDK_AccountLoginCallback success,
                                    ZQSDK_FailCallback failure);
  static void accountLogin_vk(const ZQSDK_PhpApiCommon_VK_UserInfo& info, ZQSDK_AccountLoginCallback success,
                              ZQSDK_FailCallback failure);
  static void accountLogin_line(const ZQSDK_PhpApiCommon_Line_UserInfo& info, ZQSDK_AccountLoginCallback success,
                                ZQSDK_FailCallback failure);
  static void accountLogin_twitter(const ZQSDK_PhpApiCommon_Twitter_UserInfo& info, ZQSDK_AccountLoginCallback success,
                                   ZQSDK_FailCallback failure);
  static void accountLogin_qq(const ZQSDK_PhpApiCommon_QQ_UserInfo& info, ZQSDK_AccountLoginCallback success,
                              ZQSDK_FailCallback failure);
  static void accountLogin_wx(const ZQSDK_PhpApiCommon_WX_UserInfo& info, ZQSDK_AccountLoginCallback success,
                              ZQSDK_FailCallback failure);
  static void accountLogin_mobile(const ZQSDK_PhpApiCommon_Mobile_Code& info, ZQSDK_AccountLoginCallback success,
                                  ZQSDK_FailCallback failure);
  // Takes the same record type that user_zqServiceLogin delivers, so that result can be passed on
  // here without conversion.
  static void accountLogin_zqacc(const ZQSDK_PhpApiCommon_ZQAcc_UserInfo& info, ZQSDK_AccountLoginCallback success,
                                 ZQSDK_FailCallback failure);
};

using ZQSDK_UserLoginCallback = ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_user_login>;

// Operations on a user of the service. Related calls share their types: both logins give the same
// model, bind and unbind take the same record, and the two deletion calls take the same token
// string.
struct ZQSDK_PhpApiCommonLib_UserHandle {
  static void user_login(const ZQSDK_PhpApiCommon_2SDK_user_login& r, ZQSDK_UserLoginCallback success,
                         ZQSDK_FailCallback failure);
  static void user_autoLogin(const ZQSDK_PhpApiCommon_2SDK_user_autoLogin& r, ZQSDK_UserLoginCallback success,
                             ZQSDK_FailCallback failure);
  static void user_tokenVerify(const ZQSDK_PhpApiCommon_2SDK_user_tokenVerfity& r, ZQSDK_TextCallback success,
                               ZQSDK_FailCallback failure);
  static void user_accountBind(const ZQSDK_PhpApiCommon_2SDK_user_accountBind& r,
                               ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_user_accountBind> success,
                               ZQSDK_FailCallback failure);
  // Its signature is identical to that of user_accountBind, so the compiler will not notice if the
  // two are swapped; the same holds for user_del and user_closeDel.
  static void user_accountUnBind(const ZQSDK_PhpApiCommon_2SDK_user_accountBind& r,
                                 ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_user_accountBind> success,
                                 ZQSDK_FailCallback failure);
  static void user_del(const std::string& _user_token, ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_user_del> success,
                       ZQSDK_FailCallback failure);
  static void user_closeDel(const std::string& _user_token,
                            ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_user_del> success, ZQSDK_FailCallback failure);
  static void user_zqServiceLogin(const std::string& _user_token,
                                  ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_ZQAcc_UserInfo> success,
                                  ZQSDK_FailCallback failure);
};

// Two routes end in the same verifyCode model: one needs just the number, the other a record that
// goes with the image code from mobile_imgCode.
struct ZQSDK_PhpApiCommonLib_Mobile {
  static void mobile_verifyCode(const std::string& _moblieNum,
                                ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_mobile_verifyCode> success,
                                ZQSDK_FailCallback failure);
  static void mobile_imgCode(ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_mobile_imgCode> success,
                             ZQSDK_FailCallback failure);
  static void mobile_verifyCodeByImgCode(const ZQSDK_PhpApiCommon_2SDK_mobile_verifyCodeByImgCode& r,
                                         ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_mobile_verifyCode> success,
                                         ZQSDK_FailCallback failure);
};

using ZQSDK_OrderVerifyCallback = ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_2Engine_OrderVerify>;

// Each store's purchase has its own record type, while the three verifications share one callback
// type, so code that handles a verified order need not know the store.
struct ZQSDK_PhpApiCommonLib_Order {
  static void order_getProduct(const ZQSDK_PhpApiCommon_2SDK_get_product& r,
                               ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_Product_List> success, ZQSDK_FailCallback failure);
  static void order_createOrder(const ZQSDK_PhpApiCommon_2SDK_create_order& r,
                                ZQSDK_ModelCallback<ZQSDK_PhpApiCommon_Order_Info> success, ZQSDK_FailCallback failure);
  static void orderVerify_apple(const ZQSDK_PhpApiCommon_ApplePay_Purchases_Info& r, ZQSDK_OrderVerifyCallback success,
                                ZQSDK_FailCallback failure);
  static void orderVerify_google(const ZQSDK_PhpApiCommon_GooglePay_Purchases_Info& r, ZQSDK_OrderVerifyCallback success,
                                 ZQSDK_FailCallback failure);
  static void orderVerify_huawei(const ZQSDK_PhpApiCommon_HuaweiPay_Purchases_Info& r, ZQSDK_OrderVerifyCallback success,
                                 ZQSDK_FailCallback failure);
};

}  // namespace ZQSDK_Package
