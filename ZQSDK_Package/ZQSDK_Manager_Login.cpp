/*
 * Runs login as a chain in which each stage starts the next from its success callback: an outside
 * account's info, then an account login that yields an account token, then a user login or a bind
 * that sends it. A guest has no info stage. The user token is kept in the settings store, where
 * auto login, bind and deletion read it before sending anything. Both managers have an init flag
 * that must be set first; without it a request logs a line and returns, running neither callback.
 */
#include "ZQSDK_Package/ZQSDK_Manager_Login.h"

#include <memory>

#include "Engine/Storage/Settings.h"
#include "T7Framework/Utils/Log.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_CallbackMgr.h"
#include "ZQSDK_Package/ZQSDK_ComponentLibs.h"

using namespace ZQSDK_Package;
using T7Framework::Utils::Log;

namespace {

// Goes out with C_Engine_Param_Miss from the requests that need the kept token, when there is
// none.
constexpr const char* kNoToken = "用户未登录，token为空";

// The outside account's user info from its component library, which checks that the
// component is ready before anything is sent.
template <class Info>
void UserInfo(const ZQSDK_OpTo<Info>& op, std::function<void(const Info&)> done, ZQSDK_FailCallback failure) {
  // An op that succeeds without info still goes on, with a default Info. `done` is called
  // untested, so it must not be empty.
  op([done](const std::optional<Info>& info) { done(info.value_or(Info{})); }, std::move(failure));
}

// The two stages shared by the outside account types. `op` fetches the info and `login` sends it,
// started only from the op's success callback. Info is named by the caller, while Login is deduced
// from the function passed in.
template <class Info, class Login>
void InfoThenLogin(E_ZQSDK_AccountLoginType type, const ZQSDK_OpTo<Info>& op, Login login,
                   std::function<void(const ZQSDK_PhpApiCommon_2Engine_account_login&)> success,
                   ZQSDK_FailCallback failure) {
  // Each stage wraps the caller's failure with its own prefix, so the text tells which one failed.
  // The code passes through unchanged. `type` and `failure` are captured by value, as the
  // callbacks may outlive this call.
  auto infoFail = [type, failure](std::int32_t code, const std::string& text) {
    if (failure) failure(code, ZQSDK_Manager_AccountLogin::getAccountInfoFailMsg(type, text));
  };
  auto loginFail = [type, failure](std::int32_t code, const std::string& text) {
    if (failure) failure(code, ZQSDK_Manager_AccountLogin::getAccountLoginFailMsg(type, text));
  };
  UserInfo<Info>(
      op,
      [login, success, loginFail](const Info& info) {
        login(
            info,
            [success](const std::optional<ZQSDK_PhpApiCommon_2Engine_account_login>& r) {
              if (success) success(r.value_or(ZQSDK_PhpApiCommon_2Engine_account_login{}));
            },
            loginFail);
      },
      infoFail);
}

}  // namespace

// Used for the failure prefixes, so a value outside the enum must give text too and not fail.
std::string ZQSDK_Manager_AccountLogin::TypeName(E_ZQSDK_AccountLoginType type) {
  // Indexed by the enum's value, so the order must follow the enum and the bound below must equal
  // the number of names: wx is 9 and gives "wx", while 10 gives "10".
  static constexpr const char* kNames[] = {"Guest", "Gamecenter", "Apple", "Google", "Facebook",
                                           "vk",    "line",       "twitter", "qq",   "wx"};
  const int v = static_cast<int>(type);
  return v >= 0 && v < 10 ? kNames[v] : std::to_string(v);
}

std::string ZQSDK_Manager_AccountLogin::getAccountInfoFailMsg(E_ZQSDK_AccountLoginType type, const std::string& text) {
  return "【" + TypeName(type) + "-账号信息获取失败】" + text;
}

std::string ZQSDK_Manager_AccountLogin::getAccountLoginFailMsg(E_ZQSDK_AccountLoginType type, const std::string& text) {
  return "【" + TypeName(type) + "-账号登录失败】" + text;
}

// Picks the account login for a type and hands on its result. The callbacks may be empty, as they
// are tested before each call.
void ZQSDK_Manager_AccountLogin::req_thridAccountLogin(
    E_ZQSDK_AccountLoginType type, std::function<void(const ZQSDK_PhpApiCommon_2Engine_account_login&)> success,
    ZQSDK_FailCallback failure) {
  if (!_g_isInit) {
    Log::E("{0}", "ZQSDK_Manager_AccountLogin 未初始化，请检查");
    return;
  }
  using A = ZQSDK_PhpApiCommonLib_Account;
  using T = E_ZQSDK_AccountLoginType;
  // Each case returns, so the code after the switch is reached only by a value that is no named
  // type.
  switch (type) {
    case T::Guest:
      // A guest has no outside account to ask, so the login is sent at once and only the login
      // prefix can appear.
      return A::accountLogin_guest(
          [success](const std::optional<ZQSDK_PhpApiCommon_2Engine_account_login>& r) {
            if (success) success(r.value_or(ZQSDK_PhpApiCommon_2Engine_account_login{}));
          },
          [type, failure](std::int32_t code, const std::string& text) {
            if (failure) failure(code, getAccountLoginFailMsg(type, text));
          });
    case T::Gamecenter:
      return InfoThenLogin<ZQSDK_PhpApiCommon_Gamecenter_UserInfo>(
          type, ZQSDK_GameCenterLib::gamecenter_userInfo, &A::accountLogin_gamecenter, success, failure);
    case T::Apple:
      return InfoThenLogin<ZQSDK_PhpApiCommon_Apple_UserInfo>(
          type, ZQSDK_AppleLoginLib::apple_userInfo, &A::accountLogin_apple, success, failure);
    case T::Google:
      return InfoThenLogin<ZQSDK_PhpApiCommon_Google_UserInfo>(
          type, ZQSDK_GoogleLib::google_userInfo, &A::accountLogin_google, success, failure);
    case T::Facebook:
      return InfoThenLogin<ZQSDK_PhpApiCommon_Facebook_UserInfo>(
          type, ZQSDK_FacebookLib::facebook_userInfo, &A::accountLogin_facebook, success, failure);
    case T::vk:
      return InfoThenLogin<ZQSDK_PhpApiCommon_VK_UserInfo>(
          type, ZQSDK_VKLib::vk_userInfo, &A::accountLogin_vk, success, failure);
    case T::line:
      return InfoThenLogin<ZQSDK_PhpApiCommon_Line_UserInfo>(
          type, ZQSDK_LineLib::line_userInfo, &A::accountLogin_line, success, failure);
    case T::twitter:
      return InfoThenLogin<ZQSDK_PhpApiCommon_Twitter_UserInfo>(
          type, ZQSDK_TwitterLib::twitter_userInfo, &A::accountLogin_twitter, success, failure);
    case T::qq:
      return InfoThenLogin<ZQSDK_PhpApiCommon_QQ_UserInfo>(
          type, ZQSDK_QQLib::qq_userInfo, &A::accountLogin_qq, success, failure);
    case T::wx:
      return InfoThenLogin<ZQSDK_PhpApiCommon_WX_UserInfo>(
          type, ZQSDK_WXLib::wx_userInfo, &A::accountLogin_wx, success, failure);
  }
  // For a value such as 12 the text begins with "【12-账号信息获取失败】", since TypeName falls back to the
  // number.
  if (failure) failure(ZQSDK_Error::C_Engine_Param_Miss, getAccountInfoFailMsg(type, "请输入正确的第三方登录账号类型"));
}

// Sets both managers' flags. A repeated call changes nothing until ResetState has cleared them.
void ZQSDK_Manager_Login::init() {
  if (_g_isInit) return;
  _g_isInit = true;
  ZQSDK_Manager_AccountLogin::init();
}

bool ZQSDK_Manager_Login::checkInitState() {
  if (!_g_isInit) Log::E("{0}", "ZQSDK_Manager_Login 未初始化，请检查");
  return _g_isInit;
}

// Gives an empty string both when no token was stored and after a logout, which stores "". Callers
// take empty as not logged in.
std::string ZQSDK_Manager_Login::getUserToken() { return Engine::Settings::GetString(_g_zqsdk_user_token_cacheKey, ""); }

void ZQSDK_Manager_Login::saveUserToken(const std::string& token) {
  Engine::Settings::SetString(_g_zqsdk_user_token_cacheKey, token);
}

// Two codes must match: the outer one first, then the service's own, parsed out of the message.
// The message is parsed only when the outer code says it is of that kind; other failures leave the
// token alone.
void ZQSDK_Manager_Login::tokenVerify(std::int32_t code, const std::string& message) {
  if (code != ZQSDK_PhpApiCommonError::C_Engine_PhpApi_LoginOrPay_Msg_DealFail) return;
  if (ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(message).code ==
      ZQSDK_PhpApi_LoginOrPay_ErrorCode::C_Engine_Php_TokenErrorOrTimeout)
    saveUserToken("");
}

// Account login by type, then user login with the account token it gave. A failure of the first
// stage reaches `failure` already prefixed; one of the second gets its prefix here.
void ZQSDK_Manager_Login::req_userLogin(E_ZQSDK_AccountLoginType type, ZQSDK_UserCallback success,
                                        ZQSDK_FailCallback failure, const std::string& nation, const std::string& afid,
                                        const std::string& login_params) {
  if (!checkInitState()) return;
  try {
    // The capture by value copies the strings behind the reference parameters, which may be gone
    // by the time the reply comes.
    ZQSDK_Manager_AccountLogin::req_thridAccountLogin(
        type,
        [=](const ZQSDK_PhpApiCommon_2Engine_account_login& account) {
          // The fields are filled by position, in another order than this method's parameters:
          // afid, login_params, nation. Mixing up these strings would still compile.
          ZQSDK_PhpApiCommon_2SDK_user_login req{account.account_token, afid, login_params, nation};
          ZQSDK_PhpApiCommonLib_UserHandle::user_login(
              req,
              [success](const std::optional<ZQSDK_PhpApiCommon_2Engine_user_login>& r) {
                const auto user = r.value_or(ZQSDK_PhpApiCommon_2Engine_user_login{});
                // Stored before `success` runs, so a callback that calls getUserToken gets the new
                // token.
                saveUserToken(user.token);
                if (success) success(user);
              },
              [type, failure](std::int32_t code, const std::string& text) {
                // tokenVerify is not called here: this request carried the account token, so its
                // failure says nothing about the kept user token.
                if (failure) failure(code, "【" + ZQSDK_Manager_AccountLogin::TypeName(type) + "-用户登录失败】" + text);
              });
        },
        failure);
  } catch (const std::exception& e) {
    // Catches what is thrown while this call runs, not what a callback throws after it has
    // returned. Neither callback is told of it.
    Log::E("{0}", std::string("req_userLogin 请求异常，reason：") + e.what());
  }
}

// Logs in with the kept token alone, with no outside account stage. The token in the reply
// replaces the kept one.
void ZQSDK_Manager_Login::req_userAutoLogin(ZQSDK_UserCallback success, ZQSDK_FailCallback failure,
                                            const std::string& nation, const std::string& afid,
                                            const std::string& login_params) {
  if (!checkInitState()) return;
  try {
    const std::string token = getUserToken();
    if (token.empty()) {
      if (failure) failure(ZQSDK_Error::C_Engine_Param_Miss, kNoToken);
      return;
    }
    ZQSDK_PhpApiCommon_2SDK_user_autoLogin req{token, afid, login_params, nation};
    ZQSDK_PhpApiCommonLib_UserHandle::user_autoLogin(
        req,
        [success](const std::optional<ZQSDK_PhpApiCommon_2Engine_user_login>& r) {
          const auto user = r.value_or(ZQSDK_PhpApiCommon_2Engine_user_login{});
          // A rule of 42 equal signs frames the bound account types and the account's status in
          // the log.
          const std::string line(42, '=');
          Log::W("{0}", line);
          for (const auto& b : user.bind) Log::W("{0}", b.type);
          Log::W("{0}", std::to_string(user.user.status));
          Log::W("{0}", line);
          saveUserToken(user.token);
          if (success) success(user);
        },
        [failure](std::int32_t code, const std::string& text) {
          // Comes before the callback, so a script that reacts to the failure already finds a
          // refused token cleared.
          tokenVerify(code, text);
          if (failure) failure(code, text);
        });
  } catch (const std::exception& e) {
    Log::E("{0}", std::string("req_userAutoLogin 请求异常，reason：") + e.what());
  }
}

// Needs both a kept user token and a fresh account token. The user token is checked first, so that
// nobody is sent through an outside login for a request that could not be made.
void ZQSDK_Manager_Login::req_userAccountBind(bool isBind, E_ZQSDK_AccountLoginType type, ZQSDK_TextCallback success,
                                              ZQSDK_FailCallback failure) {
  if (!checkInitState()) return;
  try {
    const std::string token = getUserToken();
    if (token.empty()) {
      if (failure) failure(ZQSDK_Error::C_Engine_Param_Miss, kNoToken);
      return;
    }
    ZQSDK_Manager_AccountLogin::req_thridAccountLogin(
        type,
        [=](const ZQSDK_PhpApiCommon_2Engine_account_login& account) {
          // Sends the user token read at the start, captured by value, even if the stored one has
          // changed during the outside login.
          ZQSDK_PhpApiCommon_2SDK_user_accountBind req{account.account_token, token};
          auto done = [success](const std::optional<ZQSDK_PhpApiCommon_2Engine_user_accountBind>& r) {
            if (success) success(ToJson(r.value_or(ZQSDK_PhpApiCommon_2Engine_user_accountBind{})));
          };
          // Only the bind request's failures go through tokenVerify. The outside login before it
          // gets the plain `failure`, as it does not send the user token.
          auto fail = [failure](std::int32_t code, const std::string& text) {
            tokenVerify(code, text);
            if (failure) failure(code, text);
          };
          if (isBind)
            ZQSDK_PhpApiCommonLib_UserHandle::user_accountBind(req, done, fail);
          else
            ZQSDK_PhpApiCommonLib_UserHandle::user_accountUnBind(req, done, fail);
        },
        failure);
  } catch (const std::exception& e) {
    Log::E("{0}", std::string("req_userAccountBind 请求异常，reason：") + e.what());
  }
}

// One pair of callbacks serves both directions: `isdel` true calls user_del, false calls
// user_closeDel.
void ZQSDK_Manager_Login::req_userDel(bool isdel, std::function<void(const ZQSDK_PhpApiCommon_2Engine_user_del&)> success,
                                      ZQSDK_FailCallback failure) {
  if (!checkInitState()) return;
  try {
    const std::string token = getUserToken();
    if (token.empty()) {
      if (failure) failure(ZQSDK_Error::C_Engine_Param_Miss, kNoToken);
      return;
    }
    auto done = [success](const std::optional<ZQSDK_PhpApiCommon_2Engine_user_del>& r) {
      if (success) success(r.value_or(ZQSDK_PhpApiCommon_2Engine_user_del{}));
    };
    auto fail = [failure](std::int32_t code, const std::string& text) {
      tokenVerify(code, text);
      if (failure) failure(code, text);
    };
    if (isdel)
      ZQSDK_PhpApiCommonLib_UserHandle::user_del(token, done, fail);
    else
      ZQSDK_PhpApiCommonLib_UserHandle::user_closeDel(token, done, fail);
  } catch (const std::exception& e) {
    Log::E("{0}", std::string("req_userDel 请求异常，reason：") + e.what());
  }
}

// Only the local store changes: no request is sent, and the managers stay initialised.
void ZQSDK_Manager_Login::req_userLogOut() {
  if (!checkInitState()) return;
  saveUserToken("");
}

// Run through the ProcessStateReset registered in the header. Both flags must go together, because
// init returns early while this class's own is set. The stored token is left as it is.
void ZQSDK_Manager_Login::ResetState() {
  _g_isInit = false;
  ZQSDK_Manager_AccountLogin::_g_isInit = false;
}
