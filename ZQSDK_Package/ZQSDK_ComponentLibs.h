/*
 * Declares one class of typed operations per outside service and gathers the classes into a list,
 * so that code can walk them without naming them. Each operation is a static constant whose
 * template arguments fix what it takes and what it hands back; it is called with its argument, if
 * it has one, and two callbacks. Ops shows a table's operations one by one to a visitor, and the
 * script binding uses it to learn where records are used first and to bind second. A new operation
 * therefore needs a declaration, a definition with its row and a place in Ops; a new class also
 * needs a place in ZQSDK_ComponentLibraries.
 */
#pragma once
// The component libraries: one class per outside service the native side drives, each a
// table of operations over the shared pattern of ZQSDK_ComponentLib.h. The rows (requests,
// required fields, messages, versions) are in ZQSDK_ComponentLibs.cpp.
#include <optional>
#include <string>

#include "ZQSDK_Package/ZQSDK_ComponentErrors.h"
#include "ZQSDK_Package/ZQSDK_ComponentLib.h"
#include "ZQSDK_Package/ZQSDK_ComponentRecords.h"
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"
#include "ZQSDK_Package/ZQSDK_Pay.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommon_Records.h"

// What every library class holds besides its operations.
#define T7_ZQ_LIBRARY(TAG)                                                                            \
  static constexpr const char* _g_ZQSDK_LibName = TAG;                                                \
  static inline bool _g_isInit = false;                                                               \
  static const ZQSDK_ComponentLibrary library;                                                        \
  static bool g_isInit() { return _g_isInit; }                                                        \
  static const ZQSDK_Component_Version& g_Version() { return library.version(); }                    \
  static void init(const std::optional<ZQSDK_Basic_ComponentInfo>& info) { library.init(info); }

namespace ZQSDK_Package {

// Shorthand for an operation without an argument. ZQSDK_OpTo<ZQSDK_Text>, for instance, is called
// with just the success and failure callbacks and hands back a text.
template <class R>
using ZQSDK_OpTo = ZQSDK_LibOp<ZQSDK_NoArg, R>;
using ZQSDK_PurchaseBase = ZQSDK_2SDK_ThirdParty_purchaseEvent_base;
using ZQSDK_CustomBase = ZQSDK_2SDK_ThirdParty_customEvent_base;

// The two event operations take base records that the Firebase and Appsflyer tables use as well,
// so a field changed in them for this service changes what those two take too.
class ZQSDK_FacebookLib {
 public:
  // The macro only declares `library`, so each class that uses it needs a definition of that
  // constant in a source file. `_g_isInit` is inline and needs none, and each class gets its own.
  T7_ZQ_LIBRARY("ZQSDK_Facebook")
  static const ZQSDK_OpTo<ZQSDK_PhpApiCommon_Facebook_UserInfo> facebook_userInfo;
  // A ZQSDK_Text result reaches the script's success function as a plain string, whereas
  // facebook_userInfo delivers an optional record that may be absent.
  static const ZQSDK_LibOp<ZQSDK_PurchaseBase, ZQSDK_Text> facebook_purchaseEvent;
  static const ZQSDK_LibOp<ZQSDK_CustomBase, ZQSDK_Text> facebook_customEvent;
  static const ZQSDK_LibOp<ZQSDK_Facebook_2SDK_facebook_shareImg, ZQSDK_Text> facebook_shareImg;
  static const ZQSDK_LibOp<ZQSDK_Facebook_2SDK_facebook_shareLink, ZQSDK_Text> facebook_shareLink;
  // Calls the visitor once per operation. The operations differ in type, so the visitor needs a
  // templated call operator, as UseCollector and OpBinder have. Those return void, which leaves
  // the comma its built-in meaning and fixes the order from left to right. An operation left out
  // here can still be called from C++ but is not bound for scripts.
  template <class V>
  static void Ops(V& v) {
    v(facebook_userInfo), v(facebook_purchaseEvent), v(facebook_customEvent), v(facebook_shareImg), v(facebook_shareLink);
  }
};

// The account side of the Google library, and the versions its init checks; the store
// library (ZQSDK_GoogleLib) declares these two operations and enters its init by name.
struct ZQSDK_GoogleAccountTable {
  // Declared by hand instead of through the macro, so this struct has no init and no flag of its
  // own. It gives the two operations a table that ZQSDK_ComponentLibraries can visit.
  static const ZQSDK_ComponentLibrary library;
  template <class V>
  static void Ops(V& v) {
    // The visitor receives references to the static members of ZQSDK_GoogleLib themselves, so
    // there is no second copy to keep in step.
    v(ZQSDK_GoogleLib::google_userInfo), v(ZQSDK_GoogleLib::google_appReview);
  }
};

// Like the Game Center, Line and Twitter tables below, this one has a single operation with no
// argument and a user record of its own type as the result. Separate types let one service's
// fields change without touching the others.
class ZQSDK_AppleLoginLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_AppleLogin")
  static const ZQSDK_OpTo<ZQSDK_PhpApiCommon_Apple_UserInfo> apple_userInfo;
  // Needed even for a single operation, because the script binding calls Lib::Ops on each
  // script-visible library in the list.
  template <class V>
  static void Ops(V& v) {
    v(apple_userInfo);
  }
};

class ZQSDK_GameCenterLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_GameCenter")
  static const ZQSDK_OpTo<ZQSDK_PhpApiCommon_Gamecenter_UserInfo> gamecenter_userInfo;
  template <class V>
  static void Ops(V& v) {
    v(gamecenter_userInfo);
  }
};

class ZQSDK_LineLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_Line")
  static const ZQSDK_OpTo<ZQSDK_PhpApiCommon_Line_UserInfo> line_userInfo;
  template <class V>
  static void Ops(V& v) {
    v(line_userInfo);
  }
};

class ZQSDK_TwitterLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_Twitter")
  static const ZQSDK_OpTo<ZQSDK_PhpApiCommon_Twitter_UserInfo> twitter_userInfo;
  template <class V>
  static void Ops(V& v) {
    v(twitter_userInfo);
  }
};

class ZQSDK_VKLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_VK")
  static const ZQSDK_OpTo<ZQSDK_PhpApiCommon_VK_UserInfo> vk_userInfo;
  static const ZQSDK_LibOp<ZQSDK_VK_2SDK_vk_share, ZQSDK_Text> vk_share;
  template <class V>
  static void Ops(V& v) {
    v(vk_userInfo), v(vk_share);
  }
};

class ZQSDK_QQLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_QQ")
  static const ZQSDK_OpTo<ZQSDK_PhpApiCommon_QQ_UserInfo> qq_userInfo;
  // The answer is a text and not a bool, so the caller has to interpret the reply string;
  // wx_install has the same shape.
  static const ZQSDK_OpTo<ZQSDK_Text> qq_install;
  template <class V>
  static void Ops(V& v) {
    v(qq_userInfo), v(qq_install);
  }
};

class ZQSDK_WXLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_WX")
  static const ZQSDK_OpTo<ZQSDK_PhpApiCommon_WX_UserInfo> wx_userInfo;
  static const ZQSDK_OpTo<ZQSDK_Text> wx_install;
  template <class V>
  static void Ops(V& v) {
    v(wx_userInfo), v(wx_install);
  }
};

// Unlike the Apple, Line or VK user-info operations, this one takes a record, so a script passes
// three arguments: the record, then success, then failure.
class ZQSDK_ZQAccLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_ZQAcc")
  // `lan` goes out as the service's language code.
  static const ZQSDK_LibOp<ZQSDK_ZQAcc_2SDK_zqacc_userInfo, ZQSDK_PhpApiCommon_ZQAcc_UserInfo> zqacc_userInfo;
  template <class V>
  static void Ops(V& v) {
    v(zqacc_userInfo);
  }
};

class ZQSDK_FirebaseLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_Firebase")
  static const ZQSDK_LibOp<ZQSDK_PurchaseBase, ZQSDK_Text> firebase_purchaseEvent;
  static const ZQSDK_LibOp<ZQSDK_CustomBase, ZQSDK_Text> firebase_customEvent;
  template <class V>
  static void Ops(V& v) {
    v(firebase_purchaseEvent), v(firebase_customEvent);
  }
};

class ZQSDK_AppsflyerLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_Appsflyer")
  static const ZQSDK_OpTo<ZQSDK_Text> appsflyer_uid;
  static const ZQSDK_LibOp<ZQSDK_PurchaseBase, ZQSDK_Text> appsflyer_purchaseEvent;
  static const ZQSDK_LibOp<ZQSDK_CustomBase, ZQSDK_Text> appsflyer_customEvent;
  template <class V>
  static void Ops(V& v) {
    v(appsflyer_uid), v(appsflyer_purchaseEvent), v(appsflyer_customEvent);
  }
};

// Sent whether or not the library is ready.
class ZQSDK_AdjustLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_Adjust")
  static const ZQSDK_OpTo<ZQSDK_Text> adjust_adid;
  // The event records are Adjust's own types, as TrackingIO's are its own, so a script cannot
  // reuse the shared purchase or custom event object here.
  static const ZQSDK_LibOp<ZQSDK_Adjust_2SDK_adjust_purchaseEvent, ZQSDK_Text> adjust_purchaseEvent;
  static const ZQSDK_LibOp<ZQSDK_Adjust_2SDK_adjust_customEvent, ZQSDK_Text> adjust_customEvent;
  template <class V>
  static void Ops(V& v) {
    v(adjust_adid), v(adjust_purchaseEvent), v(adjust_customEvent);
  }
};

class ZQSDK_TrackingIOLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_TrackingIO")
  static const ZQSDK_LibOp<ZQSDK_TrackingIO_2SDK_trackingIO_purchaseEvent, ZQSDK_Text> trackingIO_purchaseEvent;
  static const ZQSDK_LibOp<ZQSDK_TrackingIO_2SDK_trackingIO_customEvent, ZQSDK_Text> trackingIO_customEvent;
  template <class V>
  static void Ops(V& v) {
    v(trackingIO_purchaseEvent), v(trackingIO_customEvent);
  }
};

// The four ad formats have separate request types but share one result type. A change to
// ZQSDK_AppLovin_2Engine_maxAd therefore reaches four operations.
class ZQSDK_AppLovinLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_AppLovin")
  static const ZQSDK_LibOp<ZQSDK_AppLovin_2SDK_maxAd_interstitial, ZQSDK_AppLovin_2Engine_maxAd> maxAd_interstitial;
  static const ZQSDK_LibOp<ZQSDK_AppLovin_2SDK_maxAd_rewarded, ZQSDK_AppLovin_2Engine_maxAd> maxAd_rewarded;
  static const ZQSDK_LibOp<ZQSDK_AppLovin_2SDK_maxAd_banner, ZQSDK_AppLovin_2Engine_maxAd> maxAd_banner;
  static const ZQSDK_LibOp<ZQSDK_AppLovin_2SDK_maxAd_mrec, ZQSDK_AppLovin_2Engine_maxAd> maxAd_mrec;
  // The two close operations take no argument, so a caller cannot say which ad is meant.
  static const ZQSDK_OpTo<ZQSDK_Text> maxAd_closeBanner;
  static const ZQSDK_OpTo<ZQSDK_Text> maxAd_closeMREC;
  static const ZQSDK_OpTo<ZQSDK_Text> maxAd_mediationDebugger;
  template <class V>
  static void Ops(V& v) {
    v(maxAd_interstitial), v(maxAd_rewarded), v(maxAd_banner), v(maxAd_mrec), v(maxAd_closeBanner),
        v(maxAd_closeMREC), v(maxAd_mediationDebugger);
  }
};

// topon_init is an operation with callbacks. It is separate from the static init added by the
// macro, which takes component info and reports nothing back; aihelp_init and init differ in the
// same way.
class ZQSDK_ToponLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_Topon")
  static const ZQSDK_OpTo<ZQSDK_Text> topon_init;
  static const ZQSDK_LibOp<ZQSDK_Topon_2SDK_topon_rewarded, ZQSDK_Topon_2Engine_topon_rewarded> topon_rewarded;
  template <class V>
  static void Ops(V& v) {
    v(topon_init), v(topon_rewarded);
  }
};

class ZQSDK_UMPLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_UMP")
  static const ZQSDK_OpTo<ZQSDK_Text> ump_show;
  static const ZQSDK_OpTo<ZQSDK_Text> ump_isPrivacy;
  template <class V>
  static void Ops(V& v) {
    v(ump_show), v(ump_isPrivacy);
  }
};

class ZQSDK_WebViewLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_WebView")
  static const ZQSDK_LibOp<ZQSDK_WebView_2SDK_webView_show, ZQSDK_Text> webView_show;
  // Shares its record type with webView_show, so a change to that record affects both operations,
  // though each has its own row and may require different fields.
  static const ZQSDK_LibOp<ZQSDK_WebView_2SDK_webView_show, ZQSDK_Text> webView_browserShow;
  template <class V>
  static void Ops(V& v) {
    v(webView_show), v(webView_browserShow);
  }
};

class ZQSDK_AIHelpLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_AIHelp")
  static const ZQSDK_OpTo<ZQSDK_Text> aihelp_init;
  static const ZQSDK_LibOp<ZQSDK_AIHelp_2SDK_aihelp_setUserInfo, ZQSDK_Text> aihelp_setUserInfo;
  static const ZQSDK_OpTo<ZQSDK_Text> aihelp_cleanUserInfo;
  // The language goes out as the service's code, {"lan": code}.
  static const ZQSDK_LibOp<std::string, ZQSDK_Text> aihelp_updateLan;
  static const ZQSDK_LibOp<ZQSDK_AIHelp_2SDK_aihelp_showRPA, ZQSDK_Text> aihelp_showRPA;
  template <class V>
  static void Ops(V& v) {
    v(aihelp_init), v(aihelp_setUserInfo), v(aihelp_cleanUserInfo), v(aihelp_updateLan), v(aihelp_showRPA);
  }
};

class ZQSDK_JGPushLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_JGPush")
  static const ZQSDK_OpTo<ZQSDK_Text> jgPush_regid;
  // Plain text; the Chinese codes go out as the push service's script names.
  static const ZQSDK_LibOp<std::string, ZQSDK_Text> jgPush_setUserLan;
  // The record goes outward here as the argument, although its name says 2Engine.
  static const ZQSDK_LibOp<ZQSDK_JGPush_2Engine_jgPush_local, ZQSDK_Text> jgPush_local;
  static const ZQSDK_LibOp<std::string, ZQSDK_Text> jgPush_removeLocal;
  static const ZQSDK_LibOp<ZQSDK_JGPush_2Engine_jgPush_tag, ZQSDK_Text> jgPush_addTags;
  static const ZQSDK_LibOp<ZQSDK_JGPush_2Engine_jgPush_tag, ZQSDK_Text> jgPush_deleteTags;
  static const ZQSDK_OpTo<ZQSDK_Text> jgPush_cleanTags;
  // Hands back the record type that jgPush_addTags and jgPush_deleteTags take, so a reply can be
  // passed straight to either of them.
  static const ZQSDK_OpTo<ZQSDK_JGPush_2Engine_jgPush_tag> jgPush_getTags;
  template <class V>
  static void Ops(V& v) {
    v(jgPush_regid), v(jgPush_setUserLan), v(jgPush_local), v(jgPush_removeLocal), v(jgPush_addTags),
        v(jgPush_deleteTags), v(jgPush_cleanTags), v(jgPush_getTags);
  }
};

// The result type of noti_local is the argument type of noti_removeLocal, so a script can keep the
// object it received and pass it on. The argument of noti_local is a different type with a similar
// name, 2SDK instead of 2Engine.
class ZQSDK_MobPushLib {
 public:
  T7_ZQ_LIBRARY("ZQSDK_MobPush")
  static const ZQSDK_LibOp<ZQSDK_MobPush_2SDK_noti_local, ZQSDK_MobPush_2Engine_noti_local> noti_local;
  // An absent record goes out as one with an empty push_id.
  static const ZQSDK_LibOp<ZQSDK_MobPush_2Engine_noti_local, ZQSDK_Text> noti_removeLocal;
  static const ZQSDK_OpTo<ZQSDK_Text> noti_regid;
  // Tags travel as one plain text here, not as a record as in jgPush_addTags.
  static const ZQSDK_LibOp<std::string, ZQSDK_Text> noti_addTags;
  static const ZQSDK_LibOp<std::string, ZQSDK_Text> noti_deleteTags;
  template <class V>
  static void Ops(V& v) {
    v(noti_local), v(noti_removeLocal), v(noti_regid), v(noti_addTags), v(noti_deleteTags);
  }
};

// Every library, in the order of the component table.
using ZQSDK_ComponentLibraries =
    ZQSDK_LibraryList<ZQSDK_FacebookLib, ZQSDK_GoogleAccountTable, ZQSDK_AppleLoginLib, ZQSDK_GameCenterLib, ZQSDK_LineLib,
                      ZQSDK_TwitterLib, ZQSDK_VKLib, ZQSDK_QQLib, ZQSDK_WXLib, ZQSDK_ZQAccLib, ZQSDK_FirebaseLib,
                      ZQSDK_AppsflyerLib, ZQSDK_AdjustLib, ZQSDK_TrackingIOLib, ZQSDK_AppLovinLib, ZQSDK_ToponLib,
                      ZQSDK_UMPLib, ZQSDK_WebViewLib, ZQSDK_AIHelpLib, ZQSDK_JGPushLib, ZQSDK_MobPushLib>;

// Enters every library's class, its init and its operations.
void ZQSDK_RegisterComponentLibraries(ZQSDK_MethodRegistry& registry);

}  // namespace ZQSDK_Package
