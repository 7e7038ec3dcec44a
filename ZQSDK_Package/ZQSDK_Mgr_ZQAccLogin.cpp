/*
 * Drives one account-centre request as a chain of replies: auto login, a ZQ token fetch where
 * needed, the centre itself, then binding or switching. The steps share `_userInfo` and
 * `_loginParam`, which hold the current user and the caller's argument until the request ends. An
 * ending goes through dealSucData or dealFailData, which free the busy flag and call the caller
 * back. Replies are wrapped by Current, so one that arrives after its request has ended does
 * nothing.
 */
#include "ZQSDK_Package/ZQSDK_Mgr_ZQAccLogin.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "T7Framework/Utils/Log.h"
#include "ZQSDK_Package/ZQSDK.h"

namespace ZQSDK_Package {
namespace {

using T7Framework::Utils::Log;
using Kind = E_ZQSDK_ZQAcc_LoginFailType;
using UserOpt = std::optional<ZQSDK_PhpApiCommon_2Engine_user_login>;
using AccountOpt = std::optional<ZQSDK_PhpApiCommon_2Engine_account_login>;

constexpr std::int32_t Code(Kind k) { return static_cast<std::int32_t>(k); }

}  // namespace

// The instance is never deleted, so a reply that comes while the process is shutting down still
// finds a live object.
ZQSDK_Mgr_ZQAccLogin& ZQSDK_Mgr_ZQAccLogin::g_instance() {
  static ZQSDK_Mgr_ZQAccLogin* instance = new ZQSDK_Mgr_ZQAccLogin();
  return *instance;
}

template <class F>
auto ZQSDK_Mgr_ZQAccLogin::Current(F f) {
  // The number is copied when the handler is wrapped and compared when the reply comes. If a
  // request runs as number 1, its end raises `request_` to 2 and the next request makes it 3, so a
  // late reply still carrying 1 is dropped.
  return [this, id = request_, f = std::move(f)](const auto&... args) {
    if (id == request_) f(args...);
  };
}

// An empty result means that no token is held; saveZQToken refuses empty tokens, so the two cases
// cannot be confused.
std::string ZQSDK_Mgr_ZQAccLogin::getZQToken(const std::string& userId) const {
  auto it = _zqTokenDic.find(userId);
  return it == _zqTokenDic.end() ? std::string() : it->second;
}

void ZQSDK_Mgr_ZQAccLogin::saveZQToken(const std::string& userId, const std::string& zqToken) {
  // A refusal is only logged. The caller is not told, and a token already stored for the user
  // stays.
  if (userId.empty() || zqToken.empty()) {
    Log::E("{0}", ZQSDK::g_zqEngineSdk_error_logTag + " saveZQToken err,reason:userId or zqToken is null!");
    return;
  }
  _zqTokenDic[userId] = zqToken;
}

void ZQSDK_Mgr_ZQAccLogin::reqZQAccCenter(const ZQSDK_PhpApiCommon_2SDK_user_autoLogin& request,
                                          const std::string& game_lan, ZQSDK_ZQAccSuccess success,
                                          ZQSDK_FailCallback failure) {
  // The refusal answers the new caller directly and with plain text, not JSON. Going through
  // dealFailData would end the request that is still running.
  if (_isShowCenter) {
    if (failure) failure(Code(Kind::FrequentOperations), "正在处理上个业务请求，请勿重复操作");
    return;
  }
  _gameLan = game_lan;
  _loginParam = request;
  _sucDelegate = std::move(success);
  _failDelegate = std::move(failure);
  _isShowCenter = true;
  // Must come before the Current() calls below, which copy the number; handlers wrapped earlier
  // would carry the old one and be ignored.
  ++request_;
  try {
    state_ = State::AutoLogin;
    ZQSDK_PhpApiCommonLib_UserHandle::user_autoLogin(
        _loginParam, Current([this](const UserOpt& user) { dealUserInfo(user.value_or(ZQSDK_PhpApiCommon_2Engine_user_login{})); }),
        Current([this](std::int32_t code, const std::string& text) { dealFailData(Kind::GuestLoginFail, code, text); }));
  } catch (const std::exception& e) {
    dealFailData(Kind::Exception_Err, Code(Kind::Exception_Err), std::string("reqZQAccCenter 请求异常，reason：") + e.what());
  }
}

void ZQSDK_Mgr_ZQAccLogin::dealUserInfo(const ZQSDK_PhpApiCommon_2Engine_user_login& user) {
  try {
    _userInfo = user;
    bool linked = false;
    for (const auto& b : user.bind) linked = linked || b.type == "zq";
    // The token is fetched only for a user who has a "zq" binding but no stored token. An unbound
    // user, or one whose token is known, goes straight to the centre.
    if (!linked || !getZQToken(user.user_id).empty()) return showZQAccCenter();
    state_ = State::ZQTokenFetch;
    ZQSDK_PhpApiCommonLib_UserHandle::user_zqServiceLogin(
        user.token,
        Current([this, userId = user.user_id](const std::optional<ZQSDK_PhpApiCommon_ZQAcc_UserInfo>& zq) {
          // Without an answer the token is empty: saveZQToken logs that and stores nothing, and
          // the centre then opens with an empty token.
          saveZQToken(userId, zq ? zq->zq_token : std::string());
          showZQAccCenter();
        }),
        Current([this](std::int32_t code, const std::string& text) { dealFailData(Kind::GetZQTokenFail, code, text); }));
  } catch (const std::exception& e) {
    dealFailData(Kind::Exception_Err, Code(Kind::Exception_Err), std::string("dealUserInfo 请求异常，reason：") + e.what());
  }
}

void ZQSDK_Mgr_ZQAccLogin::showZQAccCenter() {
  try {
    state_ = State::Centre;
    // The std::any must hold exactly this record type, because req_thirdPartyUserInfo compares
    // types when the bound text names a record. It is a local, so its address is good only during
    // the call below.
    const std::any arg = ZQSDK_ZQAcc_2SDK_zqacc_userInfo{_gameLan, getZQToken(_userInfo.user_id)};
    ZQSDK_Mgr_AccountLogin::req_thirdPartyUserInfo(
        E_ZQSDK_AccountType::zqacc, Current([this](const std::any& answer) {
          const auto* zq = std::any_cast<ZQSDK_PhpApiCommon_ZQAcc_UserInfo>(&answer);
          if (!zq || zq->operate_type.empty() || zq->zq_token.empty())
            return dealFailData(Kind::Exception_Err, Code(Kind::Exception_Err),
                                "ZQ账号中心异常，返回对象为空/operate_type为空");
          // The choice is compared as text: "1" binds the chosen account to the current user, "2"
          // switches to the user that holds it.
          if (zq->operate_type == "1") return bindZQAccount(*zq);
          if (zq->operate_type == "2") return swicthLogin(*zq);
          // Any other choice would leave the centre busy for good; end it like a bad record.
          dealFailData(Kind::Exception_Err, Code(Kind::Exception_Err),
                       "ZQ账号中心异常，operate_type无效：" + zq->operate_type);
        }),
        Current([this](std::int32_t code, const std::string& text) {
          // Closing the centre counts as success with None: the caller gets the auto-login user,
          // and the stored tokens survive, which they would not after dealFailData.
          if (code == kCentreClosed) return dealSucData(E_ZQSDK_ZQAcc_LoginType::None);
          dealFailData(Kind::ZQCenterBusFail, code, text);
        }),
        &arg);
  } catch (const std::exception& e) {
    dealFailData(Kind::Exception_Err, Code(Kind::Exception_Err), std::string("showZQAccCenter 请求异常，reason：") + e.what());
  }
}

// Two calls in a row under one state. The failure kind tells them apart: 910004 for the account
// login, 910005 for the binding.
void ZQSDK_Mgr_ZQAccLogin::bindZQAccount(const ZQSDK_PhpApiCommon_ZQAcc_UserInfo& zq) {
  state_ = State::Bind;
  ZQSDK_PhpApiCommonLib_Account::accountLogin_zqacc(
      zq,
      Current([this](const AccountOpt& account) {
        const ZQSDK_PhpApiCommon_2SDK_user_accountBind req{account ? account->account_token : "", _userInfo.token};
        ZQSDK_PhpApiCommonLib_UserHandle::user_accountBind(
            req,
            Current([this](const std::optional<ZQSDK_PhpApiCommon_2Engine_user_accountBind>& r) {
              // The user stays the same and only the binding list is replaced by the one in the
              // answer, or emptied when there is none.
              _userInfo.bind = r ? r->bind : decltype(_userInfo.bind){};
              dealSucData(E_ZQSDK_ZQAcc_LoginType::BindAccount);
            }),
            Current([this](std::int32_t code, const std::string& text) { dealFailData(Kind::BindZQFail, code, text); }));
      }),
      Current([this](std::int32_t code, const std::string& text) {
        dealFailData(Kind::ZQAccAccountLoginFail, code, text);
      }));
}

void ZQSDK_Mgr_ZQAccLogin::swicthLogin(const ZQSDK_PhpApiCommon_ZQAcc_UserInfo& zq) {
  state_ = State::Switch;
  // `zqToken` is copied into the reply handler because it can be stored only once the user login
  // has told which user it belongs to.
  ZQSDK_PhpApiCommonLib_Account::accountLogin_zqacc(
      zq,
      Current([this, zqToken = zq.zq_token](const AccountOpt& account) {
        const ZQSDK_PhpApiCommon_2SDK_user_login req{account ? account->account_token : "", _loginParam.afid,
                                                     _loginParam.login_params, _loginParam.nation};
        ZQSDK_PhpApiCommonLib_UserHandle::user_login(
            req,
            Current([this, zqToken](const UserOpt& user) {
              _userInfo = user.value_or(ZQSDK_PhpApiCommon_2Engine_user_login{});
              // Kept under the new user's id, so the next visit to the centre can skip the token
              // fetch.
              saveZQToken(_userInfo.user_id, zqToken);
              dealSucData(E_ZQSDK_ZQAcc_LoginType::SwichAccount);
            }),
            Current([this](std::int32_t code, const std::string& text) { dealFailData(Kind::SwitchLogin, code, text); }));
      }),
      Current([this](std::int32_t code, const std::string& text) {
        dealFailData(Kind::ZQAccAccountLoginFail, code, text);
      }));
}

// Both ends clear the request before calling back, so a caller may start the next one
// from inside its callback.
void ZQSDK_Mgr_ZQAccLogin::dealSucData(E_ZQSDK_ZQAcc_LoginType kind) {
  // The delegate and the user are taken out first, since cleanData wipes both members.
  auto success = std::move(_sucDelegate);
  const auto user = _userInfo;
  cleanData();
  if (success)
    success(kind, user);
  else
    Log::E("{0}", ZQSDK::g_zqEngineSdk_error_logTag + "成功回执对象未赋值，请检查");
}

// The caller's code is the kind, and the cause goes into the text: GuestLoginFail with code 5 and
// message "x" arrives as 910002 and {"msg":"x","code":5}. The ordered JSON type keeps "msg" first,
// and the `replace` handler swaps invalid UTF-8 for a replacement character where dump would
// otherwise throw.
void ZQSDK_Mgr_ZQAccLogin::dealFailData(E_ZQSDK_ZQAcc_LoginFailType kind, std::int32_t code, const std::string& message) {
  auto failure = std::move(_failDelegate);
  _zqTokenDic.clear();
  cleanData();
  nlohmann::ordered_json text{{"msg", message}, {"code", code}};
  if (failure)
    failure(Code(kind), text.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  else
    Log::E("{0}", ZQSDK::g_zqEngineSdk_error_logTag + "失败回执对象未赋值，请检查");
}

// Leaves `_zqTokenDic` alone, so tokens outlast a successful request; the failure end and
// ResetState clear them separately.
void ZQSDK_Mgr_ZQAccLogin::cleanData() {
  _userInfo = {};
  _loginParam = {};
  _sucDelegate = nullptr;
  _failDelegate = nullptr;
  _isShowCenter = false;
  _gameLan = "";
  state_ = State::Idle;
  // Replies still on their way belong to the request that ended.
  ++request_;
}

// A request still running is dropped without calling either of its delegates.
void ZQSDK_Mgr_ZQAccLogin::ResetState() {
  auto& self = g_instance();
  self._zqTokenDic.clear();
  self.cleanData();
}

}  // namespace ZQSDK_Package
