#pragma once
// The records of the account web API, shell to native and native to shell. Their JSON
// writes every field in this order under its own name (ZQSDK_Json.h).
#include <cstdint>
#include <string>
#include <vector>

#include "ZQSDK_Package/ZQSDK_Json.h"

namespace ZQSDK_Package {

struct ZQSDK_PhpApiCommon_2SDK_user_login {
  std::string account_token;
  std::string afid;
  std::string login_params;
  std::string nation;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_user_login, account_token, afid, login_params, nation)
};

struct ZQSDK_PhpApiCommon_2SDK_user_autoLogin {
  std::string token;
  std::string afid;
  std::string login_params;
  std::string nation;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_user_autoLogin, token, afid, login_params, nation)
};

struct ZQSDK_PhpApiCommon_2SDK_user_tokenVerfity {
  std::string token;
  std::string user_id;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_user_tokenVerfity, token, user_id)
};

struct ZQSDK_PhpApiCommon_2SDK_user_accountBind {
  std::string account_token;
  std::string token;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_user_accountBind, account_token, token)
};

struct ZQSDK_PhpApiCommon_Apple_UserInfo {
  std::string identityToken;
  std::string userID;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_Apple_UserInfo, identityToken, userID)
};

struct ZQSDK_PhpApiCommon_Facebook_UserInfo {
  std::string accessToken;
  std::string userID;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_Facebook_UserInfo, accessToken, userID)
};

struct ZQSDK_PhpApiCommon_Gamecenter_UserInfo {
  std::string publicKeyUrl;
  std::string playerID;
  std::string signature;
  std::string gc_timestamp;
  std::string salt;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_Gamecenter_UserInfo, publicKeyUrl, playerID, signature, gc_timestamp, salt)
};

struct ZQSDK_PhpApiCommon_Google_UserInfo {
  std::string accessToken;
  std::string userID;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_Google_UserInfo, accessToken, userID)
};

struct ZQSDK_PhpApiCommon_Line_UserInfo {
  std::string access_token;
  std::string user_id;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_Line_UserInfo, access_token, user_id)
};

struct ZQSDK_PhpApiCommon_ZQAcc_UserInfo {
  std::string zq_token;
  std::string zq_token_expiry;
  std::string zq_token_sign;
  std::string user_id;
  std::string operate_type;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_ZQAcc_UserInfo, zq_token, zq_token_expiry, zq_token_sign, user_id, operate_type)
};

struct ZQSDK_PhpApiCommon_Mobile_Code {
  std::string mobile;
  std::string mobile_code;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_Mobile_Code, mobile, mobile_code)
};

struct ZQSDK_PhpApiCommon_QQ_UserInfo {
  std::string access_token;
  std::string open_id;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_QQ_UserInfo, access_token, open_id)
};

struct ZQSDK_PhpApiCommon_Twitter_UserInfo {
  std::string auth_token;
  std::string token_secret;
  std::string user_id;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_Twitter_UserInfo, auth_token, token_secret, user_id)
};

struct ZQSDK_PhpApiCommon_VK_UserInfo {
  std::string access_token;
  std::string user_id;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_VK_UserInfo, access_token, user_id)
};

struct ZQSDK_PhpApiCommon_WX_UserInfo {
  std::string code;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_WX_UserInfo, code)
};

struct ZQSDK_PhpApiCommon_2SDK_mobile_verifyCodeByImgCode {
  std::string v_code;
  std::string v_code_md5;
  std::string mobile;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_mobile_verifyCodeByImgCode, v_code, v_code_md5, mobile)
};

struct ZQSDK_PhpApiCommon_2SDK_get_product {
  std::string token;
  std::string pay_type;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_get_product, token, pay_type)
};

struct ZQSDK_PhpApiCommon_2SDK_create_order {
  std::string token;
  std::string platfrom_region;
  std::string server_id;
  std::string role_id;
  std::string extension;
  std::string pay_type;
  std::string product_id;
  std::string app_order_id;
  std::string product_name;
  std::string sdk_pay_id;
  std::string callback_id;
  std::string callback_url;
  std::string amount;
  std::string amount_type;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_create_order, token, platfrom_region, server_id, role_id, extension, pay_type,
               product_id, app_order_id, product_name, sdk_pay_id, callback_id, callback_url, amount, amount_type)
};

struct ZQSDK_PhpApiCommon_ApplePay_Purchases_Info {
  std::string receiptData;
  std::string order_id;
  std::string payment;
  std::string payment_code;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_ApplePay_Purchases_Info, receiptData, order_id, payment, payment_code)
};

struct ZQSDK_PhpApiCommon_GooglePay_Purchases_Info {
  std::string json_data;
  std::string signature;
  std::string payment;
  std::string payment_code;
  std::string order_id;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_GooglePay_Purchases_Info, json_data, signature, payment, payment_code, order_id)
};

struct ZQSDK_PhpApiCommon_HuaweiPay_Purchases_Info {
  std::string inAppDataSignature;
  std::string inAppPurchaseData;
  std::string order_id;
  std::string sku_id;
  std::string payment;
  std::string payment_code;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_HuaweiPay_Purchases_Info, inAppDataSignature, inAppPurchaseData, order_id, sku_id,
               payment, payment_code)
};

struct ZQSDK_PhpApiCommon_2SDK_trace_gameActivty {
  std::string platform_id;
  std::string uid;
  std::string cid;
  std::string sdkId;
  std::string extend;
  std::string login_tag;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_trace_gameActivty, platform_id, uid, cid, sdkId, extend, login_tag)
};

struct ZQSDK_PhpApiCommon_2SDK_trace_gameErr {
  std::string err_level;
  std::string step;
  std::string content;
  std::string mark1;
  std::string login_tag;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_trace_gameErr, err_level, step, content, mark1, login_tag)
};

struct ZQSDK_PhpApiCommon_2SDK_trace_gameAd {
  std::string platform_id;
  std::string area_id;
  std::string server_id;
  std::string event_id;
  std::string uid;
  std::string cid;
  std::string level;
  std::string vip_level;
  std::string source;
  std::string ad_type;
  std::string role_ct;
  std::string ar_version;
  std::string ar_adfrom2;
  std::string ar_nation;
  std::string login_tag;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_trace_gameAd, platform_id, area_id, server_id, event_id, uid, cid, level,
               vip_level, source, ad_type, role_ct, ar_version, ar_adfrom2, ar_nation, login_tag)
};

struct ZQSDK_PhpApiCommon_2SDK_translation_google {
  std::string content;
  std::string target;
  std::string source;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_translation_google, content, target, source)
};

struct ZQSDK_PhpApiCommon_2Engine_account_login {
  std::string account_token;
  std::string account_type;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2Engine_account_login, account_token, account_type)
};

struct ZQSDK_Login_2Engine_account_bind_info {
  std::string type;
  std::string value;
  T7_ZQ_FIELDS(ZQSDK_Login_2Engine_account_bind_info, type, value)
};

struct ZQSDK_Login_2Engine_user_info_user {
  std::string uid;
  std::string nick_name;
  std::string create_ip;
  std::int64_t create_time = 0;
  std::string last_login_ip;
  std::int64_t last_login_time = 0;
  std::int64_t is_guest = 0;
  std::string app_id;
  std::string version;
  std::string adid;
  std::string nation;
  std::string adfrom;
  std::string adfrom2;
  std::string afid;
  std::int32_t status = 0;
  std::int64_t del_time = 0;
  T7_ZQ_FIELDS(ZQSDK_Login_2Engine_user_info_user, uid, nick_name, create_ip, create_time, last_login_ip,
               last_login_time, is_guest, app_id, version, adid, nation, adfrom, adfrom2, afid, status, del_time)
};

struct ZQSDK_PhpApiCommon_2Engine_user_login {
  std::string user_id;
  std::string token;
  std::int64_t token_expiry = 0;
  std::vector<ZQSDK_Login_2Engine_account_bind_info> bind;
  float user_pay = 0;
  ZQSDK_Login_2Engine_user_info_user user;
  std::string token_sign;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2Engine_user_login, user_id, token, token_expiry, bind, user_pay, user, token_sign)
};

struct ZQSDK_PhpApiCommon_2Engine_user_accountBind {
  std::vector<ZQSDK_Login_2Engine_account_bind_info> bind;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2Engine_user_accountBind, bind)
};

struct ZQSDK_PhpApiCommon_2Engine_user_del {
  std::int32_t status = 0;
  std::int64_t del_time = 0;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2Engine_user_del, status, del_time)
};

struct ZQSDK_PhpApiCommon_2Engine_mobile_verifyCode {
  std::string next_time;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2Engine_mobile_verifyCode, next_time)
};

struct ZQSDK_PhpApiCommon_2Engine_mobile_imgCode {
  std::string img_base64;
  std::string v_code_md5;
  std::string expiry_time;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2Engine_mobile_imgCode, img_base64, v_code_md5, expiry_time)
};

struct ZQSDK_PhpApiCommon_product {
  std::string app_product_id;
  std::string pay_product_id;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_product, app_product_id, pay_product_id)
};

struct ZQSDK_PhpApiCommon_Product_List {
  std::vector<ZQSDK_PhpApiCommon_product> product;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_Product_List, product)
};

struct ZQSDK_PhpApiCommon_Order_Info {
  std::string pay_sign;
  std::string order_id;
  std::string sku_id;
  std::string extension;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_Order_Info, pay_sign, order_id, sku_id, extension)
};

struct ZQSDK_PhpApiCommon_2Engine_OrderVerify {
  std::string verify_result;
  std::string order_id;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2Engine_OrderVerify, verify_result, order_id)
};

struct ZQSDK_PhpApiCommon_2Engine_net_info {
  std::string type;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2Engine_net_info, type)
};

struct ZQSDK_PhpApiCommon_2Engine_net_ip {
  std::string ip;
  std::string city;
  std::string region;
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2Engine_net_ip, ip, city, region)
};

struct ZQSDK_PhpErrInfo {
  std::int32_t code = 0;
  std::string msg;
  T7_ZQ_FIELDS(ZQSDK_PhpErrInfo, code, msg)
};
}  // namespace ZQSDK_Package
