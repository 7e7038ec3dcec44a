/*
 * Defines plain value structs that carry arguments into, and results out of, the component
 * libraries. Each pairs its members with one T7_ZQ_FIELDS line, which generates the static Fields
 * visitor that both ToJson and FromJson walk. A member missing from that line still compiles but
 * is neither written nor read, so the two lists have to change together. A member's C++ type also
 * fixes the JSON kind accepted on reading, and a mismatch throws ZQSDK_JsonError.
 */
#pragma once
// The argument and result records of the component libraries. Member names are the JSON
// member names; fields are written in declaration order, a derived record's base fields
// first.
#include <cstdint>
#include <string>
#include <vector>

#include "ZQSDK_Package/ZQSDK_Json.h"

namespace ZQSDK_Package {

// payment is text here, so a JSON number for it is rejected. The macro turns each identifier into
// its key, so respelling platfrom_region would change the JSON.
struct ZQSDK_2SDK_ThirdParty_purchaseEvent_base {
  std::string app_order_id, payment, payment_code, platfrom_region, uid, ext;
  T7_ZQ_FIELDS(ZQSDK_2SDK_ThirdParty_purchaseEvent_base, app_order_id, payment, payment_code, platfrom_region, uid, ext)
};

struct ZQSDK_2SDK_ThirdParty_customEvent_base {
  std::string event_key, platfrom_region, uid, ext;
  T7_ZQ_FIELDS(ZQSDK_2SDK_ThirdParty_customEvent_base, event_key, platfrom_region, uid, ext)
};

struct ZQSDK_Facebook_2SDK_facebook_shareImg {
  std::string img_path;
  T7_ZQ_FIELDS(ZQSDK_Facebook_2SDK_facebook_shareImg, img_path)
};

struct ZQSDK_Facebook_2SDK_facebook_shareLink {
  std::string link, link_show;
  T7_ZQ_FIELDS(ZQSDK_Facebook_2SDK_facebook_shareLink, link, link_show)
};

struct ZQSDK_VK_2SDK_vk_share {
  std::string text, link_url, link_show, img_path;
  T7_ZQ_FIELDS(ZQSDK_VK_2SDK_vk_share, text, link_url, link_show, img_path)
};

struct ZQSDK_ZQAcc_2SDK_zqacc_userInfo {
  std::string lan, zq_token;
  T7_ZQ_FIELDS(ZQSDK_ZQAcc_2SDK_zqacc_userInfo, lan, zq_token)
};

// T7_ZQ_FIELDS_AFTER visits the base first, so ext is followed by event_key and then callbackId.
// Listing the inherited members here as well would visit them twice.
struct ZQSDK_Adjust_2SDK_adjust_purchaseEvent : ZQSDK_2SDK_ThirdParty_purchaseEvent_base {
  std::string event_key, callbackId;
  T7_ZQ_FIELDS_AFTER(ZQSDK_Adjust_2SDK_adjust_purchaseEvent, ZQSDK_2SDK_ThirdParty_purchaseEvent_base, event_key,
                     callbackId)
};

struct ZQSDK_Adjust_2SDK_adjust_customEvent : ZQSDK_2SDK_ThirdParty_customEvent_base {
  std::string callbackId;
  T7_ZQ_FIELDS_AFTER(ZQSDK_Adjust_2SDK_adjust_customEvent, ZQSDK_2SDK_ThirdParty_customEvent_base, callbackId)
};

// Stands apart from the purchase base because payment is a number and paymentType sits between
// platfrom_region and uid: 4.99f is written as 4.99, where the base carries the text "4.99".
struct ZQSDK_TrackingIO_2SDK_trackingIO_purchaseEvent {
  std::string app_order_id;
  float payment = 0;
  std::string payment_code, platfrom_region, paymentType, uid, ext;
  T7_ZQ_FIELDS(ZQSDK_TrackingIO_2SDK_trackingIO_purchaseEvent, app_order_id, payment, payment_code, platfrom_region,
               paymentType, uid, ext)
};

struct ZQSDK_TrackingIO_2SDK_trackingIO_customEvent {
  std::string event_key, platfrom_region, uid, ext;
  T7_ZQ_FIELDS(ZQSDK_TrackingIO_2SDK_trackingIO_customEvent, event_key, platfrom_region, uid, ext)
};

struct ZQSDK_AppLovin_2SDK_maxAd_interstitial {
  std::string adUnitId;
  std::int32_t retryNum = 0;
  T7_ZQ_FIELDS(ZQSDK_AppLovin_2SDK_maxAd_interstitial, adUnitId, retryNum)
};

struct ZQSDK_AppLovin_2SDK_maxAd_rewarded {
  std::string adUnitId;
  std::int32_t retryNum = 0;
  // Needs JSON true or false; 0 or 1 throws.
  bool preLoad = false;
  T7_ZQ_FIELDS(ZQSDK_AppLovin_2SDK_maxAd_rewarded, adUnitId, retryNum, preLoad)
};

struct ZQSDK_AppLovin_2SDK_maxAd_banner {
  std::string adUnitId;
  std::int32_t retryNum = 0;
  // Floats accept whole JSON numbers as well, so 320 reads as 320.0f, while retryNum rejects 2.0
  // because that is not an integer.
  float offx = 0, offy = 0, width = 0, height = 0;
  T7_ZQ_FIELDS(ZQSDK_AppLovin_2SDK_maxAd_banner, adUnitId, retryNum, offx, offy, width, height)
};

struct ZQSDK_AppLovin_2SDK_maxAd_mrec {
  std::string adUnitId;
  std::int32_t retryNum = 0;
  float offx = 0, offy = 0, width = 0, height = 0;
  T7_ZQ_FIELDS(ZQSDK_AppLovin_2SDK_maxAd_mrec, adUnitId, retryNum, offx, offy, width, height)
};

struct ZQSDK_AppLovin_2Engine_maxAd {
  std::int32_t status = 0;
  std::string networkName, msg;
  double revenue = 0;
  T7_ZQ_FIELDS(ZQSDK_AppLovin_2Engine_maxAd, status, networkName, msg, revenue)
};

struct ZQSDK_Topon_2SDK_topon_rewarded {
  std::string placementId;
  // An integer here, unlike the bool in the maxAd rewarded record, so JSON true throws.
  std::int32_t preLoad = 0;
  T7_ZQ_FIELDS(ZQSDK_Topon_2SDK_topon_rewarded, placementId, preLoad)
};

// Every member is text, including status and publisher_revenue, which ZQSDK_AppLovin_2Engine_maxAd
// holds as numbers.
struct ZQSDK_Topon_2Engine_topon_rewarded {
  std::string status, statusName, adunit_format, network_type, network_placement_id, publisher_revenue, currency,
      adsource_id, adunit_id;
  T7_ZQ_FIELDS(ZQSDK_Topon_2Engine_topon_rewarded, status, statusName, adunit_format, network_type, network_placement_id,
               publisher_revenue, currency, adsource_id, adunit_id)
};

struct ZQSDK_JGPush_2Engine_jgPush_local {
  // userInfo is a single text: structured data has to be serialized into a string first, since a
  // nested object throws.
  std::string title, subTitle, body, userInfo;
  std::int64_t timeInterval = 0;
  T7_ZQ_FIELDS(ZQSDK_JGPush_2Engine_jgPush_local, title, subTitle, body, userInfo, timeInterval)
};

struct ZQSDK_JGPush_2Engine_jgPush_tag {
  // Reading replaces the whole list. A null entry throws, unlike a null member, and a bad second
  // entry is reported as tags[1].
  std::vector<std::string> tags;
  T7_ZQ_FIELDS(ZQSDK_JGPush_2Engine_jgPush_tag, tags)
};

struct ZQSDK_MobPush_2SDK_noti_local {
  std::string title, subTitle, body, userInfo;
  std::int64_t timeInterval = 0;
  T7_ZQ_FIELDS(ZQSDK_MobPush_2SDK_noti_local, title, subTitle, body, userInfo, timeInterval)
};

struct ZQSDK_MobPush_2Engine_noti_local {
  std::string push_id;
  T7_ZQ_FIELDS(ZQSDK_MobPush_2Engine_noti_local, push_id)
};

struct ZQSDK_AIHelp_2SDK_aihelp_setUserInfo {
  std::string user_name, user_id, server_id, userTags, customData;
  T7_ZQ_FIELDS(ZQSDK_AIHelp_2SDK_aihelp_setUserInfo, user_name, user_id, server_id, userTags, customData)
};

struct ZQSDK_AIHelp_2SDK_aihelp_showRPA {
  std::string entranceId, welcomeMsg;
  T7_ZQ_FIELDS(ZQSDK_AIHelp_2SDK_aihelp_showRPA, entranceId, welcomeMsg)
};

struct ZQSDK_WebView_2SDK_webView_show {
  std::string title, url;
  bool isEncoding = false;
  std::int32_t orientation = 0;
  // The one default in these records that is not empty: JSON that omits isNavBar or gives null
  // keeps true, so turning it off takes an explicit false.
  bool isNavBar = true;
  T7_ZQ_FIELDS(ZQSDK_WebView_2SDK_webView_show, title, url, isEncoding, orientation, isNavBar)
};

}  // namespace ZQSDK_Package
