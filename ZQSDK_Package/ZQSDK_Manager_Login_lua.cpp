// The login manager as the scripts see it: login by account type, auto login with the kept
// token, bind and unbind, deletion, logging out, and the user record they hand back.
#include <optional>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Function.h"
#include "ZQSDK_Package/ZQSDK_Manager_Login.h"

namespace ZQSDK_Package {
namespace {

using LuaText = std::function<void(std::string)>;
using LuaFail = std::function<void(std::int32_t, std::string)>;

ZQSDK_FailCallback Fail(LuaFail fn) {
  if (!fn) return nullptr;
  return [fn](std::int32_t code, const std::string& s) { fn(code, s); };
}

void BindLogin(lua_State* L) {
  Engine::Lua::Class<ZQSDK_Login_2Engine_account_bind_info>(L, "ZQSDK_Package.ZQSDK_Login_2Engine_account_bind_info")
      .Factory([] { return ZQSDK_Login_2Engine_account_bind_info{}; })
      .Property("type", &ZQSDK_Login_2Engine_account_bind_info::type)
      .Property("value", &ZQSDK_Login_2Engine_account_bind_info::value);
  Engine::Lua::Class<ZQSDK_Login_2Engine_user_info_user>(L, "ZQSDK_Package.ZQSDK_Login_2Engine_user_info_user")
      .Factory([] { return ZQSDK_Login_2Engine_user_info_user{}; })
      .Property("uid", &ZQSDK_Login_2Engine_user_info_user::uid)
      .Property("nick_name", &ZQSDK_Login_2Engine_user_info_user::nick_name)
      .Property("create_ip", &ZQSDK_Login_2Engine_user_info_user::create_ip)
      .Property("create_time", &ZQSDK_Login_2Engine_user_info_user::create_time)
      .Property("last_login_ip", &ZQSDK_Login_2Engine_user_info_user::last_login_ip)
      .Property("last_login_time", &ZQSDK_Login_2Engine_user_info_user::last_login_time)
      .Property("is_guest", &ZQSDK_Login_2Engine_user_info_user::is_guest)
      .Property("app_id", &ZQSDK_Login_2Engine_user_info_user::app_id)
      .Property("version", &ZQSDK_Login_2Engine_user_info_user::version)
      .Property("adid", &ZQSDK_Login_2Engine_user_info_user::adid)
      .Property("nation", &ZQSDK_Login_2Engine_user_info_user::nation)
      .Property("adfrom", &ZQSDK_Login_2Engine_user_info_user::adfrom)
      .Property("adfrom2", &ZQSDK_Login_2Engine_user_info_user::adfrom2)
      .Property("afid", &ZQSDK_Login_2Engine_user_info_user::afid)
      .Property("status", &ZQSDK_Login_2Engine_user_info_user::status)
      .Property("del_time", &ZQSDK_Login_2Engine_user_info_user::del_time);
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2Engine_user_login>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2Engine_user_login")
      .Factory([] { return ZQSDK_PhpApiCommon_2Engine_user_login{}; })
      .Property("user_id", &ZQSDK_PhpApiCommon_2Engine_user_login::user_id)
      .Property("token", &ZQSDK_PhpApiCommon_2Engine_user_login::token)
      .Property("token_expiry", &ZQSDK_PhpApiCommon_2Engine_user_login::token_expiry)
      .Property("bind", &ZQSDK_PhpApiCommon_2Engine_user_login::bind)
      .Property("user_pay", &ZQSDK_PhpApiCommon_2Engine_user_login::user_pay)
      .Property("user", &ZQSDK_PhpApiCommon_2Engine_user_login::user)
      .Property("token_sign", &ZQSDK_PhpApiCommon_2Engine_user_login::token_sign);
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2Engine_user_del>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2Engine_user_del")
      .Factory([] { return ZQSDK_PhpApiCommon_2Engine_user_del{}; })
      .Property("status", &ZQSDK_PhpApiCommon_2Engine_user_del::status)
      .Property("del_time", &ZQSDK_PhpApiCommon_2Engine_user_del::del_time);

  using T = E_ZQSDK_AccountLoginType;
  Engine::Lua::Enum<T>(L, "E_ZQSDK_AccountLoginType",
                       {{"Guest", T::Guest}, {"Gamecenter", T::Gamecenter}, {"Apple", T::Apple}, {"Google", T::Google},
                        {"Facebook", T::Facebook}, {"vk", T::vk}, {"line", T::line}, {"twitter", T::twitter},
                        {"qq", T::qq}, {"wx", T::wx}});

  using M = ZQSDK_Manager_Login;
  using User = ZQSDK_PhpApiCommon_2Engine_user_login;
  Engine::Lua::StaticClass(L, "ZQSDK_Manager_Login")
      .Static("init", &M::init, "makes both login managers ready")
      .Static("checkInitState", &M::checkInitState, "false, logged, before `init`")
      .Static("req_userLogin",
              [](T type, std::function<void(User)> s, LuaFail f, std::optional<std::string> nation,
                 std::optional<std::string> afid, std::optional<std::string> params) {
                ZQSDK_UserCallback done;
                if (s) done = [s](const User& u) { s(u); };
                M::req_userLogin(type, done, Fail(f), nation.value_or(""), afid.value_or(""), params.value_or(""));
              },
          "(type, done?, fail?, nation?, afid?, params?) -- `done(ZQSDK_PhpApiCommon_2Engine_user_login)`; keeps "
          "its token")
      .Static("req_userAutoLogin",
              [](std::function<void(User)> s, LuaFail f, std::optional<std::string> nation,
                 std::optional<std::string> afid, std::optional<std::string> params) {
                ZQSDK_UserCallback done;
                if (s) done = [s](const User& u) { s(u); };
                M::req_userAutoLogin(done, Fail(f), nation.value_or(""), afid.value_or(""), params.value_or(""));
              },
          "(done?, fail?, nation?, afid?, params?) -- `done(ZQSDK_PhpApiCommon_2Engine_user_login)`; a 30301 with "
          "service code 10002 clears the kept token")
      .Static("req_userAccountBind",
              [](bool isBind, T type, LuaText s, LuaFail f) {
                ZQSDK_TextCallback done;
                if (s) done = [s](const std::string& t) { s(t); };
                M::req_userAccountBind(isBind, type, done, Fail(f));
              }, "(isBind, type, done?, fail?) -- `done(text)`: the bind list as JSON")
      .Static("req_userDel",
              [](bool isdel, std::function<void(ZQSDK_PhpApiCommon_2Engine_user_del)> s, LuaFail f) {
                std::function<void(const ZQSDK_PhpApiCommon_2Engine_user_del&)> done;
                if (s) done = [s](const ZQSDK_PhpApiCommon_2Engine_user_del& r) { s(r); };
                M::req_userDel(isdel, done, Fail(f));
              }, "(isdel, done?, fail?) -- `done(ZQSDK_PhpApiCommon_2Engine_user_del)`")
      .Static("req_userLogOut", &M::req_userLogOut, "clears the kept token")
      .Static("getUserToken", &M::getUserToken, "the kept user token, \"\" when logged out");
}

const Engine::Lua::AutoBind g_bind("ZQSDK_Manager_Login", &BindLogin);

}  // namespace
}  // namespace ZQSDK_Package
