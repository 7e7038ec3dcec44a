/*
 * Defines the component libraries as tables and makes them callable by name. For each class a
 * ZQSDK_ComponentLibrary holds the tag, versions and ready flag, and the operation objects that
 * follow point to it and carry one request row each. init must pass before a checked operation
 * sends anything. ZQSDK_RegisterComponentLibraries walks the same tables and wraps each operation
 * in an entry that takes its argument and result as std::any. The tables are built during static
 * initialization in the order written, so the values they copy stand above them.
 */
#include "ZQSDK_Package/ZQSDK_ComponentLibs.h"

#include <any>
#include <stdexcept>

#include "Engine/Core/ProcessState.h"
#include "T7Framework/Utils/Log.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib.h"

namespace ZQSDK_Package {

using T7Framework::Utils::Log;

// Works out readiness in one pass and stores it in the flag that checkInitState reads. After a
// success, a further call only warns; after a failure the flag is still false, so init can be
// tried again with new information.
void ZQSDK_ComponentLibrary::init(const std::optional<ZQSDK_Basic_ComponentInfo>& info) const {
  if (*ready_) {
    Log::W("{0}", std::string(def_.tag) + " already init");
    return;
  }
  // Applies even to a library without a native minimum: with no component information it does not
  // become ready, whatever its other versions are.
  if (!info) {
    Log::E("{0}", std::string(def_.tag) + " _platform_ComponentInfo empty");
    return;
  }
  // Every check runs, so that each failure is reported and stored.
  bool ok = true;
  // The judging call stands left of && ok, since the other way round an earlier failure would skip
  // it. If the bridge is too old and the web API library is new enough, ok goes from true to
  // false, and then true && false keeps it false.
  if (const auto& m = def_.bridge) ok = ZQSDK::g_Version.judgeVersionIsEnough((*m)[0], (*m)[1], (*m)[2], (*m)[3], def_.tag) && ok;
  // An absent minimum skips its check and leaves ok as it was, so a row with kNone here asks
  // nothing of the web API library.
  if (const auto& m = def_.webApi)
    ok = ZQSDK_PhpApi_CommonLib::g_Version.judgeVersionIsEnough((*m)[0], (*m)[1], (*m)[2], (*m)[3], def_.tag) && ok;
  // Judges the version text that the native side sent in info. For Facebook, for example, it is
  // held against 0, 1, 1, 5.
  if (const auto& m = def_.native)
    ok = version_.judgePlatformDependenceVersionIsEnough(info->version, (*m)[0], (*m)[1], (*m)[2], (*m)[3]) && ok;
  *ready_ = ok;
}

namespace {

using Mins = std::optional<ZQSDK_VersionNumbers>;
// Makes a minimum that is present, so that a table row can have either V(...) or kNone in the same
// place.
Mins V(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) { return ZQSDK_VersionNumbers{a, b, c, d}; }
const Mins kNone;
constexpr bool kScript = true;
constexpr bool kHidden = false;
// Goes in the checked place of a row, whose default is true, and lets the operation be sent before
// init has passed.
constexpr bool kUnchecked = false;

// These are JSON member names, compared as text with the names the record lists. A name that
// matches no member is ignored without notice, so the spelling "platfrom_region" must stay the
// same as the record's. The rows below copy this list, which is why it is defined before them.
const std::vector<std::string_view> kPurchaseFields = {"uid", "platfrom_region", "app_order_id", "payment",
                                                       "payment_code"};

// Works on a copy because the caller's record is const, and changes only lan. The check for an
// empty lan has already run on the value before conversion.
std::string ZQAccArgs(const ZQSDK_ZQAcc_2SDK_zqacc_userInfo& r) {
  ZQSDK_ZQAcc_2SDK_zqacc_userInfo sent = r;
  sent.lan = ZQSDK_ZQUtil::convertZQLanType(r.lan);
  return ToJson(sent);
}
// Turns a bare text argument into a JSON object, which the request needs because the default for a
// text is to send it as it is.
std::string LanArgs(const std::string& lan) { return ArgsJson({{"lan", ZQSDK_ZQUtil::convertZQLanType(lan)}}); }
// The whole text becomes one JSON string; a text with several tags in it is not split here.
std::string TagArgs(const std::string& tags) { return ArgsJson({{"tag", tags}}); }
// Maps the region form of Chinese to the script form: "zh_CN" gives "zh-Hans" and "zh-TW" gives
// "zh-Hant". The comparison is exact, so "zh-cn" or "en" comes back unchanged. The result is sent
// as bare text, not as JSON as with LanArgs.
std::string PushLanguage(const std::string& lan) {
  if (lan == "zh-CN" || lan == "zh_CN") return "zh-Hans";
  if (lan == "zh-TW" || lan == "zh_TW") return "zh-Hant";
  return lan;
}
// A number needs its own check, because the required-field test only looks at texts and lists. A
// payment of 0 gives the message and 1 gives null, which lets the request go on.
const char* PaymentAboveZero(const ZQSDK_TrackingIO_2SDK_trackingIO_purchaseEvent& r) {
  return r.payment > 0 ? nullptr : "trackingIO_purchaseEvent --> Parameters are missing,payment must >0";
}

}  // namespace

// ---- Facebook ----
const ZQSDK_ComponentLibrary ZQSDK_FacebookLib::library{
    {"ZQSDK_FacebookLib", _g_ZQSDK_LibName, {0, 2, 11, 0}, V(0, 1, 10, 0), V(0, 4, 10, 0), V(0, 1, 1, 5), kScript},
    &_g_isInit};
// In the initializer of a static member, plain names are looked up in its class first, so library
// means ZQSDK_FacebookLib::library here and another class's table further down. The row stops
// after the request names, which leaves the readiness check on and requires nothing.
const ZQSDK_OpTo<ZQSDK_PhpApiCommon_Facebook_UserInfo> ZQSDK_FacebookLib::facebook_userInfo{
    library, {"facebook_userInfo", "facebook", "userInfo"}};
// Success hands on the reply text. If one of the listed fields is empty, or the record is absent,
// the one message is reported with C_Engine_Param_Miss and nothing is sent.
const ZQSDK_LibOp<ZQSDK_PurchaseBase, ZQSDK_Text> ZQSDK_FacebookLib::facebook_purchaseEvent{
    library,
    {"facebook_purchaseEvent", "facebook", "purchaseEvent", true, kPurchaseFields,
     "facebook_purchaseEvent --> Parameters are missing,uid/platfrom_region/app_order_id/payment/payment_code is null"}};
const ZQSDK_LibOp<ZQSDK_CustomBase, ZQSDK_Text> ZQSDK_FacebookLib::facebook_customEvent{
    library,
    {"facebook_customEvent", "facebook", "customEvent", true, {"event_key"},
     "facebook_customEvent --> Parameters are missing, event_key is null"}};
const ZQSDK_LibOp<ZQSDK_Facebook_2SDK_facebook_shareImg, ZQSDK_Text> ZQSDK_FacebookLib::facebook_shareImg{
    library,
    {"facebook_shareImg", "facebook", "shareImg", true, {"img_path"},
     "facebook_shareImg --> Parameters are missing, img_path is null"}};
const ZQSDK_LibOp<ZQSDK_Facebook_2SDK_facebook_shareLink, ZQSDK_Text> ZQSDK_FacebookLib::facebook_shareLink{
    library,
    {"facebook_shareLink", "facebook", "shareLink", true, {"link"},
     "facebook_shareLink --> Parameters are missing, link is null"}};

// ---- Google (account side) ----
const ZQSDK_ComponentLibrary ZQSDK_GoogleAccountTable::library{
    {"ZQSDK_GoogleLib", ZQSDK_GoogleLib::g_tag, {0, 2, 11, 0}, V(0, 1, 11, 0), V(0, 4, 10, 0), V(0, 1, 2, 0), kScript,
     /*ownsInit=*/false},
    &ZQSDK_GoogleLib::g_isInit};
// The operation belongs to ZQSDK_GoogleLib but its library sits in ZQSDK_GoogleAccountTable. They
// meet in ZQSDK_GoogleLib::g_isInit, the flag that this table's init sets and the readiness check
// reads.
const ZQSDK_LibOp<ZQSDK_NoArg, ZQSDK_PhpApiCommon_Google_UserInfo> ZQSDK_GoogleLib::google_userInfo{
    ZQSDK_GoogleAccountTable::library, {"google_userInfo", "google", "userInfo"}};
// Unchecked, so a review can be requested even when the Google library's init has not passed.
const ZQSDK_LibOp<ZQSDK_NoArg, ZQSDK_Text> ZQSDK_GoogleLib::google_appReview{
    ZQSDK_GoogleAccountTable::library, {"google_appReview", "google", "appReview", kUnchecked}};

// ---- Outside account logins ----
const ZQSDK_ComponentLibrary ZQSDK_AppleLoginLib::library{
    {"ZQSDK_AppleLoginLib", _g_ZQSDK_LibName, {0, 2, 8, 0}, V(0, 1, 10, 0), V(0, 4, 10, 0), kNone, kHidden}, &_g_isInit};
const ZQSDK_OpTo<ZQSDK_PhpApiCommon_Apple_UserInfo> ZQSDK_AppleLoginLib::apple_userInfo{
    library, {"apple_userInfo", "apple", "userInfo"}};

// Has no native minimum, so only the bridge and web API versions decide, though init still wants
// component information to be present.
const ZQSDK_ComponentLibrary ZQSDK_GameCenterLib::library{
    {"ZQSDK_GameCenterLib", _g_ZQSDK_LibName, {0, 2, 9, 0}, V(0, 1, 10, 0), V(0, 4, 10, 0), kNone, kHidden}, &_g_isInit};
const ZQSDK_OpTo<ZQSDK_PhpApiCommon_Gamecenter_UserInfo> ZQSDK_GameCenterLib::gamecenter_userInfo{
    library, {"gamecenter_userInfo", "gamecenter", "userInfo"}};

const ZQSDK_ComponentLibrary ZQSDK_LineLib::library{
    {"ZQSDK_LineLib", _g_ZQSDK_LibName, {0, 10, 6, 0}, V(0, 1, 10, 0), V(0, 4, 10, 0), V(0, 1, 0, 3), kHidden},
    &_g_isInit};
const ZQSDK_OpTo<ZQSDK_PhpApiCommon_Line_UserInfo> ZQSDK_LineLib::line_userInfo{library,
                                                                                 {"line_userInfo", "line", "userInfo"}};

const ZQSDK_ComponentLibrary ZQSDK_TwitterLib::library{
    {"ZQSDK_TwitterLib", _g_ZQSDK_LibName, {0, 11, 5, 0}, V(0, 1, 10, 0), V(0, 4, 10, 0), V(0, 1, 0, 3), kHidden},
    &_g_isInit};
const ZQSDK_OpTo<ZQSDK_PhpApiCommon_Twitter_UserInfo> ZQSDK_TwitterLib::twitter_userInfo{
    library, {"twitter_userInfo", "twitter", "userInfo"}};

const ZQSDK_ComponentLibrary ZQSDK_VKLib::library{
    {"ZQSDK_VKLib", _g_ZQSDK_LibName, {0, 4, 9, 0}, V(0, 1, 10, 0), V(0, 4, 10, 0), V(0, 1, 0, 3), kScript}, &_g_isInit};
const ZQSDK_OpTo<ZQSDK_PhpApiCommon_VK_UserInfo> ZQSDK_VKLib::vk_userInfo{library, {"vk_userInfo", "vk", "userInfo"}};
const ZQSDK_LibOp<ZQSDK_VK_2SDK_vk_share, ZQSDK_Text> ZQSDK_VKLib::vk_share{
    library, {"vk_share", "vk", "share", true, {"text"}, "vk_share --> Parameters are missing, text is null"}};

const ZQSDK_ComponentLibrary ZQSDK_QQLib::library{
    {"ZQSDK_QQLib", _g_ZQSDK_LibName, {0, 1, 2, 0}, V(0, 1, 10, 0), V(0, 4, 10, 0), V(0, 1, 0, 0), kHidden}, &_g_isInit};
const ZQSDK_OpTo<ZQSDK_PhpApiCommon_QQ_UserInfo> ZQSDK_QQLib::qq_userInfo{library, {"qq_userInfo", "qq", "userInfo"}};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_QQLib::qq_install{library, {"qq_install", "qq", "install"}};

const ZQSDK_ComponentLibrary ZQSDK_WXLib::library{
    {"ZQSDK_WXLib", _g_ZQSDK_LibName, {0, 1, 2, 0}, V(0, 1, 10, 0), V(0, 4, 10, 0), V(0, 1, 0, 0), kHidden}, &_g_isInit};
const ZQSDK_OpTo<ZQSDK_PhpApiCommon_WX_UserInfo> ZQSDK_WXLib::wx_userInfo{library, {"wx_userInfo", "wx", "userInfo"}};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_WXLib::wx_install{library, {"wx_install", "wx", "install"}};

const ZQSDK_ComponentLibrary ZQSDK_ZQAccLib::library{
    {"ZQSDK_ZQAccLib", _g_ZQSDK_LibName, {0, 1, 2, 0}, V(0, 1, 12, 0), V(0, 4, 14, 0), V(0, 1, 0, 0), kHidden},
    &_g_isInit};
// The required check sees lan as the caller gave it, and only then does ZQAccArgs convert it and
// write the JSON.
const ZQSDK_LibOp<ZQSDK_ZQAcc_2SDK_zqacc_userInfo, ZQSDK_PhpApiCommon_ZQAcc_UserInfo> ZQSDK_ZQAccLib::zqacc_userInfo{
    library,
    {"zqacc_userInfo", "zqacc", "userInfo", true, {"lan"}, "zqacc_userInfo --> Parameters are missing,_lan is null",
     &ZQAccArgs}};

// ---- Attribution and analytics ----
const ZQSDK_ComponentLibrary ZQSDK_FirebaseLib::library{
    {"ZQSDK_FirebaseLib", _g_ZQSDK_LibName, {0, 6, 7, 0}, V(0, 1, 10, 0), kNone, V(0, 1, 0, 3), kScript}, &_g_isInit};
const ZQSDK_LibOp<ZQSDK_PurchaseBase, ZQSDK_Text> ZQSDK_FirebaseLib::firebase_purchaseEvent{
    library,
    {"firebase_purchaseEvent", "firebase", "purchaseEvent", true, kPurchaseFields,
     "firebase_purchaseEvent --> Parameters are missing,uid/platfrom_region/app_order_id/payment/payment_code is null"}};
const ZQSDK_LibOp<ZQSDK_CustomBase, ZQSDK_Text> ZQSDK_FirebaseLib::firebase_customEvent{
    library,
    {"firebase_customEvent", "firebase", "customEvent", true, {"event_key"},
     "firebase_customEvent --> Parameters are missing,event_key is null"}};

const ZQSDK_ComponentLibrary ZQSDK_AppsflyerLib::library{
    {"ZQSDK_AppsflyerLib", _g_ZQSDK_LibName, {0, 6, 7, 0}, V(0, 1, 10, 0), kNone, V(0, 1, 0, 3), kScript}, &_g_isInit};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_AppsflyerLib::appsflyer_uid{library, {"appsflyer_uid", "appsflyer", "uid"}};
const ZQSDK_LibOp<ZQSDK_PurchaseBase, ZQSDK_Text> ZQSDK_AppsflyerLib::appsflyer_purchaseEvent{
    library,
    {"appsflyer_purchaseEvent", "appsflyer", "purchaseEvent", true, kPurchaseFields,
     "appsflyer_purchaseEvent --> Parameters are missing,uid/platfrom_region/app_order_id/payment/payment_code is null"}};
const ZQSDK_LibOp<ZQSDK_CustomBase, ZQSDK_Text> ZQSDK_AppsflyerLib::appsflyer_customEvent{
    library,
    {"appsflyer_customEvent", "appsflyer", "customEvent", true, {"event_key"},
     "appsflyer_customEvent --> Parameters are missing,event_key is null"}};

// The adjust messages name appsflyer: that is what the native side's logs are matched on.
const ZQSDK_ComponentLibrary ZQSDK_AdjustLib::library{
    {"ZQSDK_AdjustLib", _g_ZQSDK_LibName, {0, 1, 2, 0}, V(0, 1, 10, 0), kNone, V(0, 1, 0, 0), kScript}, &_g_isInit};
// Unchecked like the other two adjust operations, so none of them waits for this library's init.
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_AdjustLib::adjust_adid{library, {"adjust_adid", "adjust", "adid", kUnchecked}};
// Writes out its own list, since this record also needs event_key, which kPurchaseFields does not
// have.
const ZQSDK_LibOp<ZQSDK_Adjust_2SDK_adjust_purchaseEvent, ZQSDK_Text> ZQSDK_AdjustLib::adjust_purchaseEvent{
    library,
    {"adjust_purchaseEvent", "adjust", "purchaseEvent", kUnchecked,
     {"event_key", "uid", "platfrom_region", "app_order_id", "payment", "payment_code"},
     "appsflyer_purchaseEvent --> Parameters are missing,uid/platfrom_region/app_order_id/payment/payment_code/event_key "
     "is null"}};
const ZQSDK_LibOp<ZQSDK_Adjust_2SDK_adjust_customEvent, ZQSDK_Text> ZQSDK_AdjustLib::adjust_customEvent{
    library,
    {"adjust_customEvent", "adjust", "customEvent", kUnchecked, {"event_key"},
     "appsflyer_customEvent --> Parameters are missing,event_key is null"}};

const ZQSDK_ComponentLibrary ZQSDK_TrackingIOLib::library{
    {"ZQSDK_TrackingIOLib", _g_ZQSDK_LibName, {0, 1, 2, 0}, V(0, 1, 10, 0), kNone, V(0, 1, 0, 0), kHidden}, &_g_isInit};
// payment is left out of the required names because it is a number, and PaymentAboveZero tests it
// afterwards. The nullptr fills the encode place, so the record goes out as its plain JSON.
const ZQSDK_LibOp<ZQSDK_TrackingIO_2SDK_trackingIO_purchaseEvent, ZQSDK_Text> ZQSDK_TrackingIOLib::trackingIO_purchaseEvent{
    library,
    {"trackingIO_purchaseEvent", "trackingIO", "purchaseEvent", true,
     {"uid", "platfrom_region", "app_order_id", "payment_code", "paymentType"},
     "trackingIO_purchaseEvent --> Parameters are missing,uid/platfrom_region/app_order_id/payment/payment_code/"
     "paymentType is null",
     nullptr, &PaymentAboveZero}};
const ZQSDK_LibOp<ZQSDK_TrackingIO_2SDK_trackingIO_customEvent, ZQSDK_Text> ZQSDK_TrackingIOLib::trackingIO_customEvent{
    library,
    {"trackingIO_customEvent", "trackingIO", "customEvent", true, {"event_key"},
     "trackingIO_customEvent --> Parameters are missing,event_key is null"}};

// ---- Adverts and consent ----
const ZQSDK_ComponentLibrary ZQSDK_AppLovinLib::library{
    {"ZQSDK_AppLovinLib", _g_ZQSDK_LibName, {0, 7, 11, 0}, V(0, 1, 10, 0), kNone, V(0, 1, 0, 3), kScript}, &_g_isInit};
// The reply is parsed into ZQSDK_AppLovin_2Engine_maxAd, which the other three advert formats
// share, so one consumer can read them all. The callback gets nullopt when the reply is not such a
// record.
const ZQSDK_LibOp<ZQSDK_AppLovin_2SDK_maxAd_interstitial, ZQSDK_AppLovin_2Engine_maxAd> ZQSDK_AppLovinLib::maxAd_interstitial{
    library,
    {"maxAd_interstitial", "maxAd", "interstitial", true, {"adUnitId"},
     "maxAd_interstitial --> Parameters are missing,adUnitId is null"}};
const ZQSDK_LibOp<ZQSDK_AppLovin_2SDK_maxAd_rewarded, ZQSDK_AppLovin_2Engine_maxAd> ZQSDK_AppLovinLib::maxAd_rewarded{
    library,
    {"maxAd_rewarded", "maxAd", "rewarded", true, {"adUnitId"},
     "maxAd_rewarded --> Parameters are missing,adUnitId is null"}};
const ZQSDK_LibOp<ZQSDK_AppLovin_2SDK_maxAd_banner, ZQSDK_AppLovin_2Engine_maxAd> ZQSDK_AppLovinLib::maxAd_banner{
    library,
    {"maxAd_banner", "maxAd", "banner", true, {"adUnitId"}, "maxAd_banner --> Parameters are missing,adUnitId is null"}};
const ZQSDK_LibOp<ZQSDK_AppLovin_2SDK_maxAd_mrec, ZQSDK_AppLovin_2Engine_maxAd> ZQSDK_AppLovinLib::maxAd_mrec{
    library,
    {"maxAd_mrec", "maxAd", "mrec", true, {"adUnitId"}, "maxAd_mrec --> Parameters are missing,adUnitId is null"}};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_AppLovinLib::maxAd_closeBanner{library, {"maxAd_closeBanner", "maxAd", "closeBanner"}};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_AppLovinLib::maxAd_closeMREC{library, {"maxAd_closeMREC", "maxAd", "closeMREC"}};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_AppLovinLib::maxAd_mediationDebugger{
    library, {"maxAd_mediationDebugger", "maxAd", "mediationDebugger"}};

const ZQSDK_ComponentLibrary ZQSDK_ToponLib::library{
    {"ZQSDK_ToponLib", _g_ZQSDK_LibName, {0, 1, 2, 0}, V(0, 1, 10, 0), kNone, V(0, 1, 0, 0), kHidden}, &_g_isInit};
// A request to the native side, not the version check: that is library.init. As the row is
// checked, library.init must have passed before this can be sent.
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_ToponLib::topon_init{library, {"topon_init", "topon", "init"}};
const ZQSDK_LibOp<ZQSDK_Topon_2SDK_topon_rewarded, ZQSDK_Topon_2Engine_topon_rewarded> ZQSDK_ToponLib::topon_rewarded{
    library,
    {"topon_rewarded", "topon", "rewarded", true, {"placementId"},
     "topon_rewarded --> Parameters are missing,placementId is null"}};

const ZQSDK_ComponentLibrary ZQSDK_UMPLib::library{
    {"ZQSDK_UMPLib", _g_ZQSDK_LibName, {0, 1, 0, 0}, V(0, 1, 15, 0), kNone, V(0, 1, 0, 0), kScript}, &_g_isInit};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_UMPLib::ump_show{library, {"ump_show", "ump", "show"}};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_UMPLib::ump_isPrivacy{library, {"ump_isPrivacy", "ump", "isPrivacy"}};

// ---- Customer service and web views ----
const ZQSDK_ComponentLibrary ZQSDK_WebViewLib::library{
    {"ZQSDK_WebViewLib", _g_ZQSDK_LibName, {0, 1, 2, 0}, V(0, 1, 10, 0), kNone, V(0, 1, 3, 0), kScript}, &_g_isInit};
const ZQSDK_LibOp<ZQSDK_WebView_2SDK_webView_show, ZQSDK_Text> ZQSDK_WebViewLib::webView_show{
    library, {"webView_show", "webView", "show", true, {"url"}, "webView_show --> Parameters are missing, url is null"}};
// Takes the same record as webView_show and differs only in the sub order, so a change to that
// record affects both.
const ZQSDK_LibOp<ZQSDK_WebView_2SDK_webView_show, ZQSDK_Text> ZQSDK_WebViewLib::webView_browserShow{
    library,
    {"webView_browserShow", "webView", "browserShow", true, {"url"},
     "webView_browserShow --> Parameters are missing, url is null"}};

const ZQSDK_ComponentLibrary ZQSDK_AIHelpLib::library{
    {"ZQSDK_AIHelpLib", _g_ZQSDK_LibName, {0, 5, 9, 0}, V(0, 1, 12, 0), kNone, V(0, 1, 0, 6), kScript}, &_g_isInit};
// As with topon_init, library.init has to pass first; otherwise the readiness check stops this
// request.
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_AIHelpLib::aihelp_init{library, {"aihelp_init", "aihelp", "init"}};
const ZQSDK_LibOp<ZQSDK_AIHelp_2SDK_aihelp_setUserInfo, ZQSDK_Text> ZQSDK_AIHelpLib::aihelp_setUserInfo{
    library,
    {"aihelp_setUserInfo", "aihelp", "setUserInfo", true, {"user_id", "user_name", "server_id"},
     "aihelp_setUserInfo --> Parameters are missing,user_id/user_name/server_id is null"}};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_AIHelpLib::aihelp_cleanUserInfo{library,
                                                                  {"aihelp_cleanUserInfo", "aihelp", "cleanUserInfo"}};
// The required list stays empty because a text argument has no members. The message alone makes an
// empty text fail, and LanArgs then builds the JSON.
const ZQSDK_LibOp<std::string, ZQSDK_Text> ZQSDK_AIHelpLib::aihelp_updateLan{
    library,
    {"aihelp_updateLan", "aihelp", "updateLan", true, {}, "aihelp_updateLan --> Parameters are missing,_lan is null",
     &LanArgs}};
// One message covers two cases, an absent record and an empty entranceId, so the caller cannot
// tell them apart by it.
const ZQSDK_LibOp<ZQSDK_AIHelp_2SDK_aihelp_showRPA, ZQSDK_Text> ZQSDK_AIHelpLib::aihelp_showRPA{
    library,
    {"aihelp_showRPA", "aihelp", "showRPA", true, {"entranceId"},
     "aihelp_showRPA --> Parameters are missing,_2SDK_Aihelp_ShowAllFAQ is null or entranceId is null"}};

// ---- Push notifications ----
const ZQSDK_ComponentLibrary ZQSDK_JGPushLib::library{
    {"ZQSDK_JGPushLib", _g_ZQSDK_LibName, {0, 1, 1, 0}, V(0, 1, 10, 0), kNone, V(0, 1, 0, 0), kScript}, &_g_isInit};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_JGPushLib::jgPush_regid{library, {"jgPush_regid", "jgPush", "regid"}};
// An empty language is refused before PushLanguage runs, so the mapping is applied only to real
// text.
const ZQSDK_LibOp<std::string, ZQSDK_Text> ZQSDK_JGPushLib::jgPush_setUserLan{
    library,
    {"jgPush_setUserLan", "jgPush", "setUserLan", true, {}, "jgPush_setUserLan --> Parameters are missing,_lan is null",
     &PushLanguage}};
const ZQSDK_LibOp<ZQSDK_JGPush_2Engine_jgPush_local, ZQSDK_Text> ZQSDK_JGPushLib::jgPush_local{
    library,
    {"jgPush_local", "jgPush", "local", true, {"title", "body"},
     "jgPush_local --> Parameters are missing, title/body is null"}};
// Has no message, so nothing is required: an empty text is sent too, and without an encoder the
// text goes out exactly as given.
const ZQSDK_LibOp<std::string, ZQSDK_Text> ZQSDK_JGPushLib::jgPush_removeLocal{
    library, {"jgPush_removeLocal", "jgPush", "removeLocal"}};
// An empty tags member is refused, so clearing the tags goes through jgPush_cleanTags and not
// through an empty list.
const ZQSDK_LibOp<ZQSDK_JGPush_2Engine_jgPush_tag, ZQSDK_Text> ZQSDK_JGPushLib::jgPush_addTags{
    library,
    {"jgPush_addTags", "jgPush", "addTags", true, {"tags"}, "jgPush_addTags --> Parameters are missing,tags is null"}};
const ZQSDK_LibOp<ZQSDK_JGPush_2Engine_jgPush_tag, ZQSDK_Text> ZQSDK_JGPushLib::jgPush_deleteTags{
    library,
    {"jgPush_deleteTags", "jgPush", "deleteTags", true, {"tags"},
     "jgPush_deleteTags --> Parameters are missing,tags is null"}};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_JGPushLib::jgPush_cleanTags{library, {"jgPush_cleanTags", "jgPush", "cleanTags"}};
// The reply has the same record type that jgPush_addTags and jgPush_deleteTags take, so a result
// can be passed back to them.
const ZQSDK_OpTo<ZQSDK_JGPush_2Engine_jgPush_tag> ZQSDK_JGPushLib::jgPush_getTags{library,
                                                                                 {"jgPush_getTags", "jgPush", "getTags"}};

const ZQSDK_ComponentLibrary ZQSDK_MobPushLib::library{
    {"ZQSDK_MobPushLib", _g_ZQSDK_LibName, {0, 11, 6, 0}, V(0, 1, 10, 0), kNone, V(0, 1, 0, 4), kScript}, &_g_isInit};
// Its result is the record that noti_removeLocal takes, so a caller that wants to remove the
// notification later should keep it.
const ZQSDK_LibOp<ZQSDK_MobPush_2SDK_noti_local, ZQSDK_MobPush_2Engine_noti_local> ZQSDK_MobPushLib::noti_local{
    library,
    {"noti_local", "noti", "local", true, {"title", "body"}, "noti_local --> Parameters are missing, title/body is null"}};
// With no message in the row, an absent record is not refused; it is sent as the JSON of an empty
// record.
const ZQSDK_LibOp<ZQSDK_MobPush_2Engine_noti_local, ZQSDK_Text> ZQSDK_MobPushLib::noti_removeLocal{
    library, {"noti_removeLocal", "noti", "removeLocal"}};
const ZQSDK_OpTo<ZQSDK_Text> ZQSDK_MobPushLib::noti_regid{library, {"noti_regid", "noti", "regid"}};
// Takes a text and wraps it under "tag", while jgPush_addTags takes a record with a tags member.
const ZQSDK_LibOp<std::string, ZQSDK_Text> ZQSDK_MobPushLib::noti_addTags{
    library,
    {"noti_addTags", "noti", "addTags", true, {}, "noti_addTags --> Parameters are missing,_tags is null", &TagArgs}};
const ZQSDK_LibOp<std::string, ZQSDK_Text> ZQSDK_MobPushLib::noti_deleteTags{
    library,
    {"noti_deleteTags", "noti", "deleteTags", true, {}, "noti_deleteTags --> Parameters are missing,_tags is null",
     &TagArgs}};

// ---- The name registry, filled from the same tables ----
namespace {

// Unpacks the argument of a call by name. No argument, whether a null pointer or an empty any,
// becomes an empty text or nullopt, and the operation's own check then decides whether that is
// allowed.
template <class Arg>
std::conditional_t<std::is_same_v<Arg, std::string>, std::string, std::optional<Arg>> ArgFrom(const std::any* a,
                                                                                              const char* op) {
  if constexpr (std::is_same_v<Arg, std::string>) {
    if (!a || !a->has_value()) return {};
    // The pointer form of any_cast gives null for another type instead of throwing. The match is
    // exact: an any made from a string literal holds a const char* and is not accepted as a
    // std::string.
    if (const auto* v = std::any_cast<std::string>(a)) return *v;
  } else {
    if (!a || !a->has_value()) return std::nullopt;
    if (const auto* v = std::any_cast<Arg>(a)) return *v;
    // A caller may store either the record or an optional of it. The optional may be empty, which
    // counts as no argument.
    if (const auto* v = std::any_cast<std::optional<Arg>>(a)) return *v;
  }
  // Thrown while the operation's arguments are still being built, so nothing has been sent and the
  // failure callback is not called.
  throw std::invalid_argument(std::string(op) + ": the argument is of the wrong type");
}

// Adapts the one callback type of the registry to the type an operation expects. The returned
// function is never empty itself, so done is tested inside it, and a reply with no callback is
// dropped here without the handler's log line.
template <class Result>
ZQSDK_ResultCallback<Result> SuccessTo(ZQSDK_AnyCallback done) {
  if constexpr (std::is_same_v<Result, ZQSDK_Text>) {
    return [done](const std::string& text) {
      if (done) done(std::any(text));
    };
  } else {
    return [done](const std::optional<Result>& r) {
      // An unreadable reply becomes a default Result. The any therefore holds a Result in every
      // case, and the receiver casts to that and not to an optional.
      if (done) done(std::any(r.value_or(Result{})));
    };
  }
}

// Visitor for a class's Ops: it adds one entry for each operation, under the name in its row. A
// name that is already in the map is replaced. The entry keeps a reference to the operation, which
// works because the operations are static objects.
struct RegistryFiller {
  std::map<std::string, ZQSDK_Operation>* ops;
  template <class Op>
  void operator()(const Op& op) {
    using Arg = typename Op::ArgType;
    using Result = typename Op::ResultType;
    (*ops)[op.row().name] = [&op](const std::any* a, ZQSDK_AnyCallback s, ZQSDK_FailCallback f) {
      // An operation without an argument ignores whatever was passed in a.
      if constexpr (Op::kTakesArg)
        op(ArgFrom<Arg>(a, op.row().name), SuccessTo<Result>(std::move(s)), std::move(f));
      else
        op(SuccessTo<Result>(std::move(s)), std::move(f));
    };
  }
};

// A process reset makes the libraries unready, so init has to run again before checked operations
// are sent. Only the flags change; the tables and registered names stay.
const Engine::ProcessStateReset g_reset{"ZQSDK_ComponentLibs", Engine::ResetStage::Services, [] {
                                          ZQSDK_ComponentLibraries::ForEach(
                                              []<class Lib>() { Lib::library.reset(); });
                                        }};

}  // namespace

// Enters each listed library under the namespace prefix plus its className, then fills that
// class's map from its table. Hidden libraries are entered as well, since scriptVisible is not
// looked at here.
void ZQSDK_RegisterComponentLibraries(ZQSDK_MethodRegistry& registry) {
  ZQSDK_ComponentLibraries::ForEach([&registry]<class Lib>() {
    const ZQSDK_ComponentLibrary& lib = Lib::library;
    auto& ops = registry.Class(std::string(ZQSDK_Mgr_Mark::ZQSDK_Namespace) + lib.def().className);
    // False for the Google account table, so that its class name gets no init entry from here.
    if (lib.def().ownsInit) {
      // Both callbacks are ignored, so a caller learns the outcome from the library's ready flag
      // or the log. The lambda captures nothing, because Lib is a type and its library is static.
      ops["init"] = [](const std::any* a, ZQSDK_AnyCallback, ZQSDK_FailCallback) {
        Lib::library.init(ArgFrom<ZQSDK_Basic_ComponentInfo>(a, "init"));
      };
    }
    // The filler holds only a pointer to the map, so it can be a local; the entries it leaves
    // behind do not refer to it.
    RegistryFiller filler{&ops};
    Lib::Ops(filler);
  });
}

}  // namespace ZQSDK_Package
