#pragma once
// The package's login family: account login, user login, bind and deletion with every
// component library and operation reached by name (tag + "Lib", type name + "_userInfo",
// "accountLogin_" + type name), gated by the business component. Failures reach the
// caller unchanged; an exception becomes a 990001 failure. This family keeps no token.
#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "ZQSDK_Package/ZQSDK_ComponentRecords.h"
#include "ZQSDK_Package/ZQSDK_EnumUtil.h"
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib.h"

namespace ZQSDK_Package {

using ZQSDK_AccountRecordCallback = std::function<void(const ZQSDK_PhpApiCommon_2Engine_account_login&)>;
using ZQSDK_UserRecordCallback = std::function<void(const ZQSDK_PhpApiCommon_2Engine_user_login&)>;

class ZQSDK_Mgr_AccountLogin {
 public:
  // guest: "accountLogin_guest"; other types: their user info, then "accountLogin_" + type
  // name with it. `thirdSDK_arg` (may be null) goes to the user-info operation.
  static void req_accountLogin(E_ZQSDK_AccountType type, ZQSDK_AccountRecordCallback success,
                               ZQSDK_FailCallback failure, const std::any* thirdSDK_arg = nullptr);
  // type name + "_userInfo" of the type's library. A bound text "Lib|Record" requires an
  // argument of that record; without a bar any argument is dropped.
  static void req_thirdPartyUserInfo(E_ZQSDK_AccountType type, ZQSDK_AnyCallback success, ZQSDK_FailCallback failure,
                                     const std::any* thirdSDK_arg = nullptr);
};

class ZQSDK_Mgr_UserLogin {
 public:
  // The account login's token goes into `request`, which "user"/"login" then takes.
  static void req_userLogin(E_ZQSDK_AccountType type, ZQSDK_PhpApiCommon_2SDK_user_login request,
                            ZQSDK_UserRecordCallback success, ZQSDK_FailCallback failure,
                            const std::any* thirdSDK_arg = nullptr);
  static void req_userAccountBind(E_ZQSDK_AccountType type, const std::string& userToken, bool isBind,
                                  std::function<void(const ZQSDK_PhpApiCommon_2Engine_user_accountBind&)> success,
                                  ZQSDK_FailCallback failure);
  // Not gated: a player may ask for deletion whatever the business component says.
  static void req_userDel(const std::string& userToken, bool isdel,
                          std::function<void(const ZQSDK_PhpApiCommon_2Engine_user_del&)> success,
                          ZQSDK_FailCallback failure);
};

}  // namespace ZQSDK_Package
