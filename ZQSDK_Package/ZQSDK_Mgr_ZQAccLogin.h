#pragma once
// The ZQ account centre: the player, logged in with the auto-login argument, opens the
// centre and either binds the ZQ account chosen there to the current user or switches to
// the user that holds it. One request runs at a time; a second one is refused with
// 910001 while the first goes on. A failure end reports its kind as the code and packs
// the underlying code and message into a JSON text {"msg","code"}; it also forgets every
// ZQ token, which otherwise live for the process.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Engine/Core/ProcessState.h"
#include "ZQSDK_Package/ZQSDK_Mgr_Login.h"

namespace ZQSDK_Package {

enum class E_ZQSDK_ZQAcc_LoginType : std::int32_t { None = 0, BindAccount = 1, SwichAccount = 2 };

enum class E_ZQSDK_ZQAcc_LoginFailType : std::int32_t {
  None = 910000,
  FrequentOperations = 910001,
  GuestLoginFail = 910002,
  GetZQTokenFail = 910003,
  ZQAccAccountLoginFail = 910004,
  BindZQFail = 910005,
  SwitchLogin = 910006,
  ZQCenterBusFail = 910007,
  Exception_Err = 911000,
};

using ZQSDK_ZQAccSuccess = std::function<void(E_ZQSDK_ZQAcc_LoginType, const ZQSDK_PhpApiCommon_2Engine_user_login&)>;

class ZQSDK_Mgr_ZQAccLogin {
 public:
  // The centre's code for "closed without a choice".
  static constexpr std::int32_t kCentreClosed = 40703;

  enum class State { Idle, AutoLogin, ZQTokenFetch, Centre, Bind, Switch };

  static ZQSDK_Mgr_ZQAccLogin& g_instance();

  void reqZQAccCenter(const ZQSDK_PhpApiCommon_2SDK_user_autoLogin& request, const std::string& game_lan,
                      ZQSDK_ZQAccSuccess success, ZQSDK_FailCallback failure);

  std::string getZQToken(const std::string& userId) const;
  void saveZQToken(const std::string& userId, const std::string& zqToken);

  State state() const { return state_; }
  bool isShowCenter() const { return _isShowCenter; }

 private:
  ZQSDK_Mgr_ZQAccLogin() = default;
  void dealUserInfo(const ZQSDK_PhpApiCommon_2Engine_user_login& user);
  void showZQAccCenter();
  void bindZQAccount(const ZQSDK_PhpApiCommon_ZQAcc_UserInfo& zq);
  void swicthLogin(const ZQSDK_PhpApiCommon_ZQAcc_UserInfo& zq);
  void dealSucData(E_ZQSDK_ZQAcc_LoginType kind);
  void dealFailData(E_ZQSDK_ZQAcc_LoginFailType kind, std::int32_t code, const std::string& message);
  void cleanData();
  // Wraps a reply handler so that it acts only for the request that sent it.
  template <class F>
  auto Current(F f);

  std::map<std::string, std::string> _zqTokenDic;
  std::string _gameLan;
  ZQSDK_PhpApiCommon_2Engine_user_login _userInfo;
  ZQSDK_PhpApiCommon_2SDK_user_autoLogin _loginParam;
  ZQSDK_ZQAccSuccess _sucDelegate;
  ZQSDK_FailCallback _failDelegate;
  bool _isShowCenter = false;
  State state_ = State::Idle;
  std::uint64_t request_ = 0;

  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset ZQSDK_Mgr_ZQAccLogin::processReset_{
    "ZQSDK_Mgr_ZQAccLogin", Engine::ResetStage::Services, &ZQSDK_Mgr_ZQAccLogin::ResetState};

}  // namespace ZQSDK_Package
