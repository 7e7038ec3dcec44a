/*
 * Gives names to the failure codes, one struct for each component library. A code divided by 100
 * gives the library and the remainder gives the failure: 60203 is 602, Firebase, and 3, its
 * purchase report. The remainder has a meaning only within its own struct, so compare whole codes.
 * The values are the native side's, so changing one here only changes what callers compare with.
 * All are compile-time constants and can serve as case labels.
 */
#pragma once
// The codes with which the native side fails the component libraries' operations. The
// shell sends none of them; callers compare a failure's code against them.
#include <cstdint>

namespace ZQSDK_Package {

// Reporting failures sit at 5 and 6 here, purchase at 60105 and custom event at 60106, while
// Firebase and the other analytics structs have them at 3 and 4.
struct ZQSDK_FacebookError {
  static constexpr std::int32_t C_Engine_Facebook_Error_config_info_null = 60101;
  static constexpr std::int32_t C_Engine_Facebook_Error_init_Fail = 60102;
  static constexpr std::int32_t C_Engine_Facebook_Error_Device_Facebook_UnInstall = 60103;
  static constexpr std::int32_t C_Engine_Facebook_Error_Get_UserInfo_Fail = 60104;
  static constexpr std::int32_t C_Engine_Facebook_Error_PurchaseEvent_Report_Fail = 60105;
  static constexpr std::int32_t C_Engine_Facebook_Error_CustomEvent_Report_Fail = 60106;
  static constexpr std::int32_t C_Engine_Facebook_Error_Share_Fail = 60107;
};
// There is no code for missing configuration, so 1 means that the login is not supported, where
// Line has 40201 for a missing configuration. The spelling Supportr is part of the name callers
// must write.
struct ZQSDK_AppleLoginError {
  static constexpr std::int32_t C_Engine_AppleLogin_Error_Get_UserInfo_No_Supportr = 40101;
  static constexpr std::int32_t C_Engine_AppleLogin_Error_Get_UserInfo_Fail = 40102;
};
// Same two failures in the same order as ZQSDK_AppleLoginError, 100 lower: 40001 against 40101.
// Failr is likewise part of the name.
struct ZQSDK_GamecenterError {
  static constexpr std::int32_t C_Engine_Gamecenter_Error_Get_UserInfo_No_Support = 40001;
  static constexpr std::int32_t C_Engine_Gamecenter_Error_Get_UserInfo_Failr = 40002;
};
// The only one of the login structs with a logout failure, 40204. That same last digit stands for
// an absent app in ZQSDK_TwitterError.
struct ZQSDK_LineError {
  static constexpr std::int32_t C_Engine_line_Error_config_info_null = 40201;
  static constexpr std::int32_t C_Engine_line_Error_No_Init = 40202;
  static constexpr std::int32_t C_Engine_line_Error_Get_UserInfo_Fail = 40203;
  static constexpr std::int32_t C_Engine_line_Error_Logout_Fail = 40204;
};
struct ZQSDK_TwitterError {
  static constexpr std::int32_t C_Engine_twitter_Error_config_info_null = 40301;
  static constexpr std::int32_t C_Engine_twitter_Error_No_Init = 40302;
  static constexpr std::int32_t C_Engine_twitter_Error_Get_UserInfo_Fail = 40303;
  static constexpr std::int32_t C_Engine_twitter_Error_Device_No_Exist_App = 40304;
};
// The absent app is 40403 and the failed user info 40404, the reverse of Twitter's 40303 and
// 40304. Code copied between the two has to swap them.
struct ZQSDK_VKError {
  static constexpr std::int32_t C_Engine_vk_Error_config_info_null = 40401;
  static constexpr std::int32_t C_Engine_vk_Error_No_Init = 40402;
  static constexpr std::int32_t C_Engine_vk_Error_Device_No_Exist_VKApp = 40403;
  static constexpr std::int32_t C_Engine_vk_Error_Get_UserInfo_Fail = 40404;
  static constexpr std::int32_t C_Engine_VK_Share_Fail = 40405;
};
// QQ and WX number the same four failures alike, 100 apart, so 40503 and 40603 both report that
// the app is not installed.
struct ZQSDK_QQError {
  static constexpr std::int32_t C_Engine_QQ_Configuration_Null = 40501;
  static constexpr std::int32_t C_Engine_QQ_No_Init = 40502;
  static constexpr std::int32_t C_Engine_QQ_device_no_install_App = 40503;
  static constexpr std::int32_t C_Engine_QQ_get_userinfo_Fail = 40504;
};
struct ZQSDK_WXError {
  static constexpr std::int32_t C_Engine_WX_Configuration_Null = 40601;
  static constexpr std::int32_t C_Engine_WX_No_Init = 40602;
  static constexpr std::int32_t C_Engine_WX_device_no_install_vkApp = 40603;
  static constexpr std::int32_t C_Engine_WX_get_userinfo_Fail = 40604;
};
// This login has no code for an absent app, so the failed user info follows directly as 40703.
struct ZQSDK_ZQAccError {
  static constexpr std::int32_t C_Engine_ZQAcc_Error_config_info_null = 40701;
  static constexpr std::int32_t C_Engine_ZQAcc_Error_No_Init = 40702;
  static constexpr std::int32_t C_Engine_ZQAcc_Error_Get_UserInfo_Fail = 40703;
};
// Firebase, Appsflyer, TrackingIO and Adjust share one order: configuration, not initialized,
// purchase report, custom event report. A failed purchase report is therefore 60203, 60303, 60403
// or 60503.
struct ZQSDK_FirebaseError {
  static constexpr std::int32_t C_Engine_Firebase_Error_ConfigInfo_Null = 60201;
  static constexpr std::int32_t C_Engine_Firebase_Error_no_init = 60202;
  static constexpr std::int32_t C_Engine_Firebase_Error_PurchaseEvent_Report_Fail = 60203;
  static constexpr std::int32_t C_Engine_Firebase_Error_CustomEvent_Report_Fail = 60204;
};
struct ZQSDK_AppsflyerError {
  static constexpr std::int32_t C_Engine_Appsflyer_Error_ConfigInfo_Null = 60301;
  static constexpr std::int32_t C_Engine_Appsflyer_Error_no_init = 60302;
  static constexpr std::int32_t C_Engine_Appsflyer_Error_PurchaseEvent_Report_Fail = 60303;
  static constexpr std::int32_t C_Engine_Appsflyer_Error_CustomEvent_Report_Fail = 60304;
};
struct ZQSDK_TrackingIOError {
  static constexpr std::int32_t C_Engine_TrackingIO_Error_ConfigInfo_Null = 60401;
  static constexpr std::int32_t C_Engine_TrackingIO_Error_no_init = 60402;
  static constexpr std::int32_t C_Engine_TrackingIO_Error_PurchaseEvent_Report_Fail = 60403;
  static constexpr std::int32_t C_Engine_TrackingIO_Error_CustomEvent_Report_Fail = 60404;
};
struct ZQSDK_AdjustError {
  static constexpr std::int32_t C_Engine_Adjust_Error_ConfigInfo_Null = 60501;
  static constexpr std::int32_t C_Engine_Adjust_Error_no_init = 60502;
  static constexpr std::int32_t C_Engine_Adjust_Error_PurchaseEvent_Report_Fail = 60503;
  static constexpr std::int32_t C_Engine_Adjust_Error_CustomEvent_Report_Fail = 60504;
};
// A failed init, 70102, and a use without init, 70105, are separate codes; a caller that handles
// both must test both.
struct ZQSDK_AppLovinError {
  static constexpr std::int32_t C_Engine_AppLovin_Error_config_info_null = 70101;
  static constexpr std::int32_t C_Engine_AppLovin_Error_init_fail = 70102;
  static constexpr std::int32_t C_Engine_AppLovin_Error_MAXAd_LoadFail = 70103;
  static constexpr std::int32_t C_Engine_AppLovin_Error_MAXAd_DisplayFail = 70104;
  static constexpr std::int32_t C_Engine_AppLovin_Error_MAXAd_No_Init = 70105;
};
// Here 2 means not initialized, whereas 70102 in ZQSDK_AppLovinError means that init failed.
struct ZQSDK_ToponError {
  static constexpr std::int32_t C_Engine_Topon_Configuration_Null = 70201;
  static constexpr std::int32_t C_Engine_Topon_No_Init = 70202;
  static constexpr std::int32_t C_Engine_Topon_ad_load_fail = 70203;
  static constexpr std::int32_t C_Engine_Topon_ad_play_fail = 70204;
};
// As with AppLovin, a failed init, 80102, is kept apart from a missing one, 80103.
struct ZQSDK_AIHelpError {
  static constexpr std::int32_t C_Engine_AIHelp_Error_config_info_null = 80101;
  static constexpr std::int32_t C_Engine_AIHelp_Error_init_fail = 80102;
  static constexpr std::int32_t C_Engine_AIHelp_Error_no_init = 80103;
};
struct ZQSDK_MobPushError {
  static constexpr std::int32_t C_Engine_mobpush_config_info_null = 80201;
  static constexpr std::int32_t C_Engine_mobpush_init_fail = 80202;
  static constexpr std::int32_t C_Engine_mobpush_add_noti_local_Fail = 80203;
  static constexpr std::int32_t C_Engine_mobpush_remove_noti_local_Fail = 80204;
  // Has the same value as the failed removal above, so the code alone does not tell the two apart,
  // and one switch cannot have a case for each. 80205 has no name here.
  static constexpr std::int32_t C_Engine_mobpush_get_rid_Fail = 80204;
  static constexpr std::int32_t C_Engine_mobpush_add_tag_Fail = 80206;
  static constexpr std::int32_t C_Engine_mobpush_del_tag_Fail = 80207;
};
// The numbers do not line up with ZQSDK_MobPushError: a failed local notification is 80403 here
// and 80203 there, but a failed init is 80404 against 80202.
struct ZQSDK_JGPushError {
  static constexpr std::int32_t C_Engine_jgPush_config_info_null = 80401;
  static constexpr std::int32_t C_Engine_jgPush_add_noti_local_Fail = 80403;
  static constexpr std::int32_t C_Engine_jgPush_init_fail = 80404;
  // Three names share 80404: init, removal of a local notification and the registration id. A
  // caller has to know from the operation it started which one is meant.
  static constexpr std::int32_t C_Engine_jgPush_remove_noti_local_Fail = 80404;
  static constexpr std::int32_t C_Engine_jgPush_get_rid_Fail = 80404;
  static constexpr std::int32_t C_Engine_jgPush_add_tag_Fail = 80406;
  static constexpr std::int32_t C_Engine_jgPush_del_tag_Fail = 80407;
  static constexpr std::int32_t C_Engine_jgPush_set_lan_fail = 80408;
  static constexpr std::int32_t C_Engine_jgPush_get_tags_fail = 80409;
};

}  // namespace ZQSDK_Package
