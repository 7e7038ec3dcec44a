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
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_user_login& r) {
    v("account_token", r.account_token);
    v("afid", r.afid);
    v("login_params", r.login_params);
    v("nation", r.nation);
  }
};

struct ZQSDK_PhpApiCommon_2SDK_user_autoLogin {
  std::string token;
  std::string afid;
  std::string login_params;
  std::string nation;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_user_autoLogin& r) {
    v("token", r.token);
    v("afid", r.afid);
    v("login_params", r.login_params);
    v("nation", r.nation);
  }
};

struct ZQSDK_PhpApiCommon_2SDK_user_tokenVerfity {
  std::string token;
  std::string user_id;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_user_tokenVerfity& r) {
    v("token", r.token);
    v("user_id", r.user_id);
  }
};

struct ZQSDK_PhpApiCommon_2SDK_user_accountBind {
  std::string account_token;
  std::string token;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_user_accountBind& r) {
    v("account_token", r.account_token);
    v("token", r.token);
  }
};

struct ZQSDK_PhpApiCommon_Apple_UserInfo {
  std::string identityToken;
  std::string userID;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_Apple_UserInfo& r) {
    v("identityToken", r.identityToken);
    v("userID", r.userID);
  }
};

struct ZQSDK_PhpApiCommon_Facebook_UserInfo {
  std::string accessToken;
  std::string userID;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_Facebook_UserInfo& r) {
    v("accessToken", r.accessToken);
    v("userID", r.userID);
  }
};

struct ZQSDK_PhpApiCommon_Gamecenter_UserInfo {
  std::string publicKeyUrl;
  std::string playerID;
  std::string signature;
  std::string gc_timestamp;
  std::string salt;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_Gamecenter_UserInfo& r) {
    v("publicKeyUrl", r.publicKeyUrl);
    v("playerID", r.playerID);
    v("signature", r.signature);
    v("gc_timestamp", r.gc_timestamp);
    v("salt", r.salt);
  }
};

struct ZQSDK_PhpApiCommon_Google_UserInfo {
  std::string accessToken;
  std::string userID;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_Google_UserInfo& r) {
    v("accessToken", r.accessToken);
    v("userID", r.userID);
  }
};

struct ZQSDK_PhpApiCommon_Line_UserInfo {
  std::string access_token;
  std::string user_id;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_Line_UserInfo& r) {
    v("access_token", r.access_token);
    v("user_id", r.user_id);
  }
};

struct ZQSDK_PhpApiCommon_ZQAcc_UserInfo {
  std::string zq_token;
  std::string zq_token_expiry;
  std::string zq_token_sign;
  std::string user_id;
  std::string operate_type;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_ZQAcc_UserInfo& r) {
    v("zq_token", r.zq_token);
    v("zq_token_expiry", r.zq_token_expiry);
    v("zq_token_sign", r.zq_token_sign);
    v("user_id", r.user_id);
    v("operate_type", r.operate_type);
  }
};

struct ZQSDK_PhpApiCommon_Mobile_Code {
  std::string mobile;
  std::string mobile_code;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_Mobile_Code& r) {
    v("mobile", r.mobile);
    v("mobile_code", r.mobile_code);
  }
};

struct ZQSDK_PhpApiCommon_QQ_UserInfo {
  std::string access_token;
  std::string open_id;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_QQ_UserInfo& r) {
    v("access_token", r.access_token);
    v("open_id", r.open_id);
  }
};

struct ZQSDK_PhpApiCommon_Twitter_UserInfo {
  std::string auth_token;
  std::string token_secret;
  std::string user_id;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_Twitter_UserInfo& r) {
    v("auth_token", r.auth_token);
    v("token_secret", r.token_secret);
    v("user_id", r.user_id);
  }
};

struct ZQSDK_PhpApiCommon_VK_UserInfo {
  std::string access_token;
  std::string user_id;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_VK_UserInfo& r) {
    v("access_token", r.access_token);
    v("user_id", r.user_id);
  }
};

struct ZQSDK_PhpApiCommon_WX_UserInfo {
  std::string code;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_WX_UserInfo& r) {
    v("code", r.code);
  }
};

struct ZQSDK_PhpApiCommon_2SDK_mobile_verifyCodeByImgCode {
  std::string v_code;
  std::string v_code_md5;
  std::string mobile;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_mobile_verifyCodeByImgCode& r) {
    v("v_code", r.v_code);
    v("v_code_md5", r.v_code_md5);
    v("mobile", r.mobile);
  }
};

struct ZQSDK_PhpApiCommon_2SDK_get_product {
  std::string token;
  std::string pay_type;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_get_product& r) {
    v("token", r.token);
    v("pay_type", r.pay_type);
  }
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
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_create_order& r) {
    v("token", r.token);
    v("platfrom_region", r.platfrom_region);
    v("server_id", r.server_id);
    v("role_id", r.role_id);
    v("extension", r.extension);
    v("pay_type", r.pay_type);
    v("product_id", r.product_id);
    v("app_order_id", r.app_order_id);
    v("product_name", r.product_name);
    v("sdk_pay_id", r.sdk_pay_id);
    v("callback_id", r.callback_id);
    v("callback_url", r.callback_url);
    v("amount", r.amount);
    v("amount_type", r.amount_type);
  }
};

struct ZQSDK_PhpApiCommon_ApplePay_Purchases_Info {
  std::string receiptData;
  std::string order_id;
  std::string payment;
  std::string payment_code;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_ApplePay_Purchases_Info& r) {
    v("receiptData", r.receiptData);
    v("order_id", r.order_id);
    v("payment", r.payment);
    v("payment_code", r.payment_code);
  }
};

struct ZQSDK_PhpApiCommon_GooglePay_Purchases_Info {
  std::string json_data;
  std::string signature;
  std::string payment;
  std::string payment_code;
  std::string order_id;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_GooglePay_Purchases_Info& r) {
    v("json_data", r.json_data);
    v("signature", r.signature);
    v("payment", r.payment);
    v("payment_code", r.payment_code);
    v("order_id", r.order_id);
  }
};

struct ZQSDK_PhpApiCommon_HuaweiPay_Purchases_Info {
  std::string inAppDataSignature;
  std::string inAppPurchaseData;
  std::string order_id;
  std::string sku_id;
  std::string payment;
  std::string payment_code;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_HuaweiPay_Purchases_Info& r) {
    v("inAppDataSignature", r.inAppDataSignature);
    v("inAppPurchaseData", r.inAppPurchaseData);
    v("order_id", r.order_id);
    v("sku_id", r.sku_id);
    v("payment", r.payment);
    v("payment_code", r.payment_code);
  }
};

struct ZQSDK_PhpApiCommon_2SDK_trace_gameActivty {
  std::string platform_id;
  std::string uid;
  std::string cid;
  std::string sdkId;
  std::string extend;
  std::string login_tag;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_trace_gameActivty& r) {
    v("platform_id", r.platform_id);
    v("uid", r.uid);
    v("cid", r.cid);
    v("sdkId", r.sdkId);
    v("extend", r.extend);
    v("login_tag", r.login_tag);
  }
};

struct ZQSDK_PhpApiCommon_2SDK_trace_gameErr {
  std::string err_level;
  std::string step;
  std::string content;
  std::string mark1;
  std::string login_tag;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_trace_gameErr& r) {
    v("err_level", r.err_level);
    v("step", r.step);
    v("content", r.content);
    v("mark1", r.mark1);
    v("login_tag", r.login_tag);
  }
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
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_trace_gameAd& r) {
    v("platform_id", r.platform_id);
    v("area_id", r.area_id);
    v("server_id", r.server_id);
    v("event_id", r.event_id);
    v("uid", r.uid);
    v("cid", r.cid);
    v("level", r.level);
    v("vip_level", r.vip_level);
    v("source", r.source);
    v("ad_type", r.ad_type);
    v("role_ct", r.role_ct);
    v("ar_version", r.ar_version);
    v("ar_adfrom2", r.ar_adfrom2);
    v("ar_nation", r.ar_nation);
    v("login_tag", r.login_tag);
  }
};

struct ZQSDK_PhpApiCommon_2SDK_translation_google {
  std::string content;
  std::string target;
  std::string source;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_translation_google& r) {
    v("content", r.content);
    v("target", r.target);
    v("source", r.source);
  }
};

struct ZQSDK_PhpApiCommon_2Engine_account_login {
  std::string account_token;
  std::string account_type;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2Engine_account_login& r) {
    v("account_token", r.account_token);
    v("account_type", r.account_type);
  }
};

struct ZQSDK_Login_2Engine_account_bind_info {
  std::string type;
  std::string value;
  template <class V>
  static void Fields(V& v, ZQSDK_Login_2Engine_account_bind_info& r) {
    v("type", r.type);
    v("value", r.value);
  }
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
  template <class V>
  static void Fields(V& v, ZQSDK_Login_2Engine_user_info_user& r) {
    v("uid", r.uid);
    v("nick_name", r.nick_name);
    v("create_ip", r.create_ip);
    v("create_time", r.create_time);
    v("last_login_ip", r.last_login_ip);
    v("last_login_time", r.last_login_time);
    v("is_guest", r.is_guest);
    v("app_id", r.app_id);
    v("version", r.version);
    v("adid", r.adid);
    v("nation", r.nation);
    v("adfrom", r.adfrom);
    v("adfrom2", r.adfrom2);
    v("afid", r.afid);
    v("status", r.status);
    v("del_time", r.del_time);
  }
};

struct ZQSDK_PhpApiCommon_2Engine_user_login {
  std::string user_id;
  std::string token;
  std::int64_t token_expiry = 0;
  std::vector<ZQSDK_Login_2Engine_account_bind_info> bind;
  float user_pay = 0;
  ZQSDK_Login_2Engine_user_info_user user;
  std::string token_sign;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2Engine_user_login& r) {
    v("user_id", r.user_id);
    v("token", r.token);
    v("token_expiry", r.token_expiry);
    v("bind", r.bind);
    v("user_pay", r.user_pay);
    v("user", r.user);
    v("token_sign", r.token_sign);
  }
};

struct ZQSDK_PhpApiCommon_2Engine_user_accountBind {
  std::vector<ZQSDK_Login_2Engine_account_bind_info> bind;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2Engine_user_accountBind& r) {
    v("bind", r.bind);
  }
};

struct ZQSDK_PhpApiCommon_2Engine_user_del {
  std::int32_t status = 0;
  std::int64_t del_time = 0;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2Engine_user_del& r) {
    v("status", r.status);
    v("del_time", r.del_time);
  }
};

struct ZQSDK_PhpApiCommon_2Engine_mobile_verifyCode {
  std::string next_time;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2Engine_mobile_verifyCode& r) {
    v("next_time", r.next_time);
  }
};

struct ZQSDK_PhpApiCommon_2Engine_mobile_imgCode {
  std::string img_base64;
  std::string v_code_md5;
  std::string expiry_time;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2Engine_mobile_imgCode& r) {
    v("img_base64", r.img_base64);
    v("v_code_md5", r.v_code_md5);
    v("expiry_time", r.expiry_time);
  }
};

struct ZQSDK_PhpApiCommon_product {
  std::string app_product_id;
  std::string pay_product_id;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_product& r) {
    v("app_product_id", r.app_product_id);
    v("pay_product_id", r.pay_product_id);
  }
};

struct ZQSDK_PhpApiCommon_Product_List {
  std::vector<ZQSDK_PhpApiCommon_product> product;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_Product_List& r) {
    v("product", r.product);
  }
};

struct ZQSDK_PhpApiCommon_Order_Info {
  std::string pay_sign;
  std::string order_id;
  std::string sku_id;
  std::string extension;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_Order_Info& r) {
    v("pay_sign", r.pay_sign);
    v("order_id", r.order_id);
    v("sku_id", r.sku_id);
    v("extension", r.extension);
  }
};

struct ZQSDK_PhpApiCommon_2Engine_OrderVerify {
  std::string verify_result;
  std::string order_id;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2Engine_OrderVerify& r) {
    v("verify_result", r.verify_result);
    v("order_id", r.order_id);
  }
};

struct ZQSDK_PhpApiCommon_2Engine_net_info {
  std::string type;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2Engine_net_info& r) {
    v("type", r.type);
  }
};

struct ZQSDK_PhpApiCommon_2Engine_net_ip {
  std::string ip;
  std::string city;
  std::string region;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2Engine_net_ip& r) {
    v("ip", r.ip);
    v("city", r.city);
    v("region", r.region);
  }
};

struct ZQSDK_PhpErrInfo {
  std::int32_t code = 0;
  std::string msg;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpErrInfo& r) {
    v("code", r.code);
    v("msg", r.msg);
  }
};
}  // namespace ZQSDK_Package
