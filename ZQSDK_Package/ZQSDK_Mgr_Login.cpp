/*
 * Chains the login steps through nested callbacks: third-party user info, then account login, then
 * user login or binding, with the account token carried from one step into the next. Each step is
 * handed the caller's own `failure`, so the first step that fails ends the chain. Deletion stands
 * apart and goes straight to the user handle with the user's token. Captures are by value, because
 * a reply may come after the starting method has returned.
 */
#include "ZQSDK_Package/ZQSDK_Mgr_Login.h"

#include <typeinfo>
#include <utility>

#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"

namespace ZQSDK_Package {
namespace {

constexpr const char* kAccountClass = "ZQSDK_PhpApiCommonLib_Account";

// The argument records that a bound text may name after its bar, by full name.
const std::type_info* RecordType(const std::string& fullName) {
  // The text must match a row exactly. A record that a bound text names but that has no row here
  // yields null, which req_thirdPartyUserInfo reports as a type mismatch, so a new record needs a
  // row.
  static const std::pair<const char*, const std::type_info*> kRecords[] = {
      {"ZQSDK_Package.ZQSDK_ZQAcc_2SDK_zqacc_userInfo", &typeid(ZQSDK_ZQAcc_2SDK_zqacc_userInfo)}};
  for (const auto& [name, type] : kRecords)
    if (fullName == name) return type;
  return nullptr;
}

void Fail(const ZQSDK_FailCallback& failure, const std::string& text) {
  if (failure) failure(ZQSDK_Error::C_Engine_Exception_Err, text);
}

}  // namespace

void ZQSDK_Mgr_AccountLogin::req_thirdPartyUserInfo(E_ZQSDK_AccountType type, ZQSDK_AnyCallback success,
                                                    ZQSDK_FailCallback failure, const std::any* thirdSDK_arg) {
  constexpr const char* kFail = "req_thirdPartyUserInfo 请求异常，reason：";
  try {
    const std::string bound = ZQSDK_EnumUtil::GetBindString(type);
    std::string library = bound;
    const std::any* arg = nullptr;
    // With "Lib|Record" the bar is at index 3: substr(0, 3) gives the library "Lib" and substr(4)
    // the record "Record". Without a bar the whole text is the library and `arg` stays null.
    if (auto bar = bound.find('|'); bar != std::string::npos) {
      library = bound.substr(0, bar);
      const std::string record = bound.substr(bar + 1);
      // An empty std::any is refused just like a null pointer.
      if (!thirdSDK_arg || !thirdSDK_arg->has_value())
        return Fail(failure, std::string(kFail) + "参数为空，请传入类型/对象：" + record);
      const std::type_info* want = RecordType(record);
      // The comparison is for the exact type; a class derived from the record would be refused
      // too.
      if (!want || thirdSDK_arg->type() != *want)
        return Fail(failure, std::string(kFail) + "参数类型/对象不一致，请传入类型/对象：" + record);
      arg = thirdSDK_arg;
    }
    ZQSDK_MethodUtil::Invoke_ZQSDKMethod(library + "Lib", std::string(EnumName(type)) + "_userInfo", std::move(success),
                                         failure, arg);
  } catch (const std::exception& e) {
    Fail(failure, kFail + std::string(e.what()));
  }
}

void ZQSDK_Mgr_AccountLogin::req_accountLogin(E_ZQSDK_AccountType type, ZQSDK_AccountRecordCallback success,
                                              ZQSDK_FailCallback failure, const std::any* thirdSDK_arg) {
  // The pointer form of any_cast gives null for another type instead of throwing, so an unexpected
  // answer reaches the caller as a default record.
  auto done = [success](const std::any& r) {
    if (!success) return;
    const auto* record = std::any_cast<ZQSDK_PhpApiCommon_2Engine_account_login>(&r);
    success(record ? *record : ZQSDK_PhpApiCommon_2Engine_account_login{});
  };
  // A guest has no third-party account, so the user-info step is skipped and `thirdSDK_arg` is not
  // used.
  if (type == E_ZQSDK_AccountType::guest) {
    ZQSDK_MethodUtil::Invoke_ZQSDKMethod(kAccountClass, "accountLogin_guest", done, failure);
    return;
  }
  const std::string op = std::string("accountLogin_") + EnumName(type);
  req_thirdPartyUserInfo(
      type,
      [op, done, failure](const std::any& info) {
        // `&info` points at this callback's parameter and is good only while the callback runs; an
        // operation that answers later has to copy what it needs.
        ZQSDK_MethodUtil::Invoke_ZQSDKMethod(kAccountClass, op, done, failure, &info);
      },
      failure, thirdSDK_arg);
}

void ZQSDK_Mgr_UserLogin::req_userLogin(E_ZQSDK_AccountType type, ZQSDK_PhpApiCommon_2SDK_user_login request,
                                        ZQSDK_UserRecordCallback success, ZQSDK_FailCallback failure,
                                        const std::any* thirdSDK_arg) {
  if (!ZQSDK_BusinessLib::checkInitState(failure)) return;
  try {
    ZQSDK_Mgr_AccountLogin::req_accountLogin(
        type,
        [request, success, failure](const ZQSDK_PhpApiCommon_2Engine_account_login& account) mutable {
          // `request` is the lambda's own copy, hence `mutable`. A token the caller had put there
          // is overwritten.
          request.account_token = account.account_token;
          ZQSDK_PhpApiCommonLib_UserHandle::user_login(
              request,
              [success](const std::optional<ZQSDK_PhpApiCommon_2Engine_user_login>& r) {
                // An absent answer becomes a default record, so `success` is called either way.
                if (success) success(r.value_or(ZQSDK_PhpApiCommon_2Engine_user_login{}));
              },
              failure);
        },
        failure, thirdSDK_arg);
  } catch (const std::exception& e) {
    Fail(failure, std::string("req_userLogin 请求异常，reason：") + e.what());
  }
}

void ZQSDK_Mgr_UserLogin::req_userAccountBind(
    E_ZQSDK_AccountType type, const std::string& userToken, bool isBind,
    std::function<void(const ZQSDK_PhpApiCommon_2Engine_user_accountBind&)> success, ZQSDK_FailCallback failure) {
  // Checked before the account login, so a closed gate stops the chain before its first request.
  if (!ZQSDK_BusinessLib::checkInitState(failure)) return;
  try {
    ZQSDK_Mgr_AccountLogin::req_accountLogin(
        type,
        [userToken, isBind, success, failure](const ZQSDK_PhpApiCommon_2Engine_account_login& account) {
          // Filled by position: the token of the account just logged in comes first, then that of
          // the user it is bound to or released from.
          const ZQSDK_PhpApiCommon_2SDK_user_accountBind req{account.account_token, userToken};
          auto done = [success](const std::optional<ZQSDK_PhpApiCommon_2Engine_user_accountBind>& r) {
            if (success) success(r.value_or(ZQSDK_PhpApiCommon_2Engine_user_accountBind{}));
          };
          if (isBind)
            ZQSDK_PhpApiCommonLib_UserHandle::user_accountBind(req, done, failure);
          else
            ZQSDK_PhpApiCommonLib_UserHandle::user_accountUnBind(req, done, failure);
        },
        failure);
  } catch (const std::exception& e) {
    Fail(failure, std::string("req_userAccountBind 请求异常，reason：") + e.what());
  }
}

void ZQSDK_Mgr_UserLogin::req_userDel(const std::string& userToken, bool isdel,
                                      std::function<void(const ZQSDK_PhpApiCommon_2Engine_user_del&)> success,
                                      ZQSDK_FailCallback failure) {
  try {
    // One handler serves both branches, since user_del and user_closeDel take the same token and
    // answer with the same record.
    auto done = [success](const std::optional<ZQSDK_PhpApiCommon_2Engine_user_del>& r) {
      if (success) success(r.value_or(ZQSDK_PhpApiCommon_2Engine_user_del{}));
    };
    if (isdel)
      ZQSDK_PhpApiCommonLib_UserHandle::user_del(userToken, done, failure);
    else
      ZQSDK_PhpApiCommonLib_UserHandle::user_closeDel(userToken, done, failure);
  } catch (const std::exception& e) {
    Fail(failure, std::string("req_userDel 请求异常，reason：") + e.what());
  }
}

}  // namespace ZQSDK_Package
