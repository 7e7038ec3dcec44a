#pragma once
// The scripts' login flows: outside account login by type, user login, auto login with
// the user token kept in the settings store, bind and unbind, deletion and logging out.
// The cached token is cleared by logging out and by an auto login, bind or deletion that
// the service refuses with "token wrong or expired" (30301 with service code 10002) —
// never by other failures.
#include <cstdint>
#include <functional>
#include <string>

#include "Engine/Core/ProcessState.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib.h"

enum class E_ZQSDK_AccountLoginType { Guest = 0, Gamecenter, Apple, Google, Facebook, vk, line, twitter, qq, wx };

using ZQSDK_UserCallback = std::function<void(const ZQSDK_Package::ZQSDK_PhpApiCommon_2Engine_user_login&)>;

class ZQSDK_Manager_AccountLogin {
 public:
  static void init() { _g_isInit = true; }
  static void req_thridAccountLogin(
      E_ZQSDK_AccountLoginType type,
      std::function<void(const ZQSDK_Package::ZQSDK_PhpApiCommon_2Engine_account_login&)> success,
      ZQSDK_Package::ZQSDK_FailCallback failure);
  // "【" + type name + "-账号信息获取失败】" + text, and "-账号登录失败】" for the login.
  static std::string getAccountInfoFailMsg(E_ZQSDK_AccountLoginType type, const std::string& text);
  static std::string getAccountLoginFailMsg(E_ZQSDK_AccountLoginType type, const std::string& text);
  // The value's name, or its number when it has none.
  static std::string TypeName(E_ZQSDK_AccountLoginType type);

 private:
  friend class ZQSDK_Manager_Login;
  static inline bool _g_isInit = false;
};

class ZQSDK_Manager_Login {
 public:
  static constexpr const char* _g_zqsdk_user_token_cacheKey = "zqsdk_user_token_cacheKey";

  static void init();
  static bool checkInitState();
  static void req_userLogin(E_ZQSDK_AccountLoginType type, ZQSDK_UserCallback success,
                            ZQSDK_Package::ZQSDK_FailCallback failure, const std::string& nation, const std::string& afid,
                            const std::string& login_params);
  static void req_userAutoLogin(ZQSDK_UserCallback success, ZQSDK_Package::ZQSDK_FailCallback failure,
                                const std::string& nation, const std::string& afid, const std::string& login_params);
  static void req_userAccountBind(bool isBind, E_ZQSDK_AccountLoginType type, ZQSDK_Package::ZQSDK_TextCallback success,
                                  ZQSDK_Package::ZQSDK_FailCallback failure);
  static void req_userDel(bool isdel,
                          std::function<void(const ZQSDK_Package::ZQSDK_PhpApiCommon_2Engine_user_del&)> success,
                          ZQSDK_Package::ZQSDK_FailCallback failure);
  static void req_userLogOut();
  static std::string getUserToken();

  static void saveUserToken(const std::string& token);
  static void tokenVerify(std::int32_t code, const std::string& message);

 private:
  static inline bool _g_isInit = false;
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset ZQSDK_Manager_Login::processReset_{"ZQSDK_Manager_Login",
                                                                         Engine::ResetStage::Services,
                                                                         &ZQSDK_Manager_Login::ResetState};
