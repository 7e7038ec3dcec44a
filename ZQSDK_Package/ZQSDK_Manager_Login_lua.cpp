// The login manager as the scripts see it: login by account type, auto login with the kept
// token, bind and unbind, deletion, logging out, and the user record they hand back.
#include <optional>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Function.h"
#include "ZQSDK_Package/ZQSDK_LuaCallbacks.h"
#include "ZQSDK_Package/ZQSDK_Manager_Login.h"

namespace ZQSDK_Package {
namespace {

using namespace ZQSDK_Lua;

// Registers the record types, the login type enum and then the manager's functions in one Lua
// state. The strings beside the entries describe them to script authors, so a change of behaviour
// in the manager must be carried over here by hand.
void BindLogin(lua_State* L) {
  // One outside account bound to a user. Its fields are bound by member pointer, so renaming one
  // in C++ breaks the build here, while the name that scripts use is the string and stays.
  Engine::Lua::Class<ZQSDK_Login_2Engine_account_bind_info>(L, "ZQSDK_Package.ZQSDK_Login_2Engine_account_bind_info")
      .Factory([] { return ZQSDK_Login_2Engine_account_bind_info{}; }, "() -- an empty binding")
      .Property("type", &ZQSDK_Login_2Engine_account_bind_info::type, "the bound account's kind, an `E_ZQSDK_AccountType` bound text (\"guest\", \"facebook\")")
      .Property("value", &ZQSDK_Login_2Engine_account_bind_info::value, "that account's id with its service");
  // The account part of a login result, reached through its `user` field. `status` and `del_time`
  // belong together: a status of 1 comes with the time of deletion, 0 with none. Auto login writes
  // this status to the log.
  Engine::Lua::Class<ZQSDK_Login_2Engine_user_info_user>(L, "ZQSDK_Package.ZQSDK_Login_2Engine_user_info_user")
      .Factory([] { return ZQSDK_Login_2Engine_user_info_user{}; }, "() -- an empty account record")
      .Property("uid", &ZQSDK_Login_2Engine_user_info_user::uid, "the game account's id")
      .Property("nick_name", &ZQSDK_Login_2Engine_user_info_user::nick_name, "shown name")
      .Property("create_ip", &ZQSDK_Login_2Engine_user_info_user::create_ip, "address the account was made from")
      .Property("create_time", &ZQSDK_Login_2Engine_user_info_user::create_time, "when it was made, Unix seconds")
      .Property("last_login_ip", &ZQSDK_Login_2Engine_user_info_user::last_login_ip, "address of the last login")
      .Property("last_login_time", &ZQSDK_Login_2Engine_user_info_user::last_login_time, "when it last logged in, Unix seconds")
      .Property("is_guest", &ZQSDK_Login_2Engine_user_info_user::is_guest, "1 for an account made by a guest login, else 0")
      .Property("app_id", &ZQSDK_Login_2Engine_user_info_user::app_id, "the game's id with the account service")
      .Property("version", &ZQSDK_Login_2Engine_user_info_user::version, "the account record's version")
      .Property("adid", &ZQSDK_Login_2Engine_user_info_user::adid, "advertising id")
      .Property("nation", &ZQSDK_Login_2Engine_user_info_user::nation, "country sent with the last login")
      .Property("adfrom", &ZQSDK_Login_2Engine_user_info_user::adfrom, "install's advert source")
      .Property("adfrom2", &ZQSDK_Login_2Engine_user_info_user::adfrom2, "its second source field")
      .Property("afid", &ZQSDK_Login_2Engine_user_info_user::afid, "attribution id sent with the last login")
      .Property("status", &ZQSDK_Login_2Engine_user_info_user::status, "1 while deletion is requested, else 0")
      .Property("del_time", &ZQSDK_Login_2Engine_user_info_user::del_time, "when the requested deletion happens, Unix seconds; 0 for none");
  // What `done` gets from both logins. Its `token` is the one the manager has stored by the time
  // `done` runs, so scripts need not keep it themselves. When the service's reply holds no record,
  // they get a default one, as the factory makes.
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2Engine_user_login>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2Engine_user_login")
      .Factory([] { return ZQSDK_PhpApiCommon_2Engine_user_login{}; }, "() -- an empty login result")
      .Property("user_id", &ZQSDK_PhpApiCommon_2Engine_user_login::user_id, "the game account's id")
      .Property("token", &ZQSDK_PhpApiCommon_2Engine_user_login::token, "login token, kept for the next automatic login")
      .Property("token_expiry", &ZQSDK_PhpApiCommon_2Engine_user_login::token_expiry, "when the token runs out, Unix seconds")
      .Property("bind", &ZQSDK_PhpApiCommon_2Engine_user_login::bind, "every outside account bound to it")
      .Property("user_pay", &ZQSDK_PhpApiCommon_2Engine_user_login::user_pay, "amount paid on the account, as the service reports it")
      .Property("user", &ZQSDK_PhpApiCommon_2Engine_user_login::user, "the account record")
      .Property("token_sign", &ZQSDK_PhpApiCommon_2Engine_user_login::token_sign, "the service's signature of the token");
  // What `done` gets from req_userDel in either direction, with the same pair of fields as the
  // account record. A script tells from `status` whether a deletion is pending.
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2Engine_user_del>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2Engine_user_del")
      .Factory([] { return ZQSDK_PhpApiCommon_2Engine_user_del{}; }, "() -- an empty deletion state")
      .Property("status", &ZQSDK_PhpApiCommon_2Engine_user_del::status, "1 while deletion is requested, else 0")
      .Property("del_time", &ZQSDK_PhpApiCommon_2Engine_user_del::del_time, "when the deletion happens, Unix seconds; 0 for none");

  using T = E_ZQSDK_AccountLoginType;
  // The chosen value reaches the switch in req_thridAccountLogin. A new type needs an entry here,
  // a case in that switch, and a name in TypeName's table with its bound raised; otherwise scripts
  // cannot name it, its login ends in a parameter failure, or its messages show a number.
  Engine::Lua::Enum<T>(L, "E_ZQSDK_AccountLoginType",
                       {{"Guest", T::Guest, "logs in as a guest, no outside account"},
                        {"Gamecenter", T::Gamecenter, "logs in with the account gamecenter.userInfo gives"},
                        {"Apple", T::Apple, "logs in with the account apple.userInfo gives"},
                        {"Google", T::Google, "logs in with the account google.userInfo gives"},
                        {"Facebook", T::Facebook, "logs in with the account facebook.userInfo gives"},
                        {"vk", T::vk, "logs in with the account vk.userInfo gives"},
                        {"line", T::line, "logs in with the account line.userInfo gives"},
                        {"twitter", T::twitter, "logs in with the account twitter.userInfo gives"},
                        {"qq", T::qq, "logs in with the account qq.userInfo gives"},
                        {"wx", T::wx, "logs in with the account wx.userInfo gives"}});

  using M = ZQSDK_Manager_Login;
  using User = ZQSDK_PhpApiCommon_2Engine_user_login;
  // Functions whose signatures suit Lua as they are get bound directly. Those with callbacks go
  // through a lambda that turns Lua functions and omitted arguments into what the manager takes.
  // Scripts must call `init` before any request. saveUserToken and tokenVerify are not offered, so
  // from here a script can only clear the token by logging out, not set one.
  Engine::Lua::StaticClass(L, "ZQSDK_Manager_Login")
      .Static("init", &M::init, "makes both login managers ready")
      .Static("checkInitState", &M::checkInitState, "false, logged, before `init`")
      .Static("req_userLogin",
              [](T type, std::function<void(User)> s, LuaFail f, std::optional<std::string> nation,
                 std::optional<std::string> afid, std::optional<std::string> params) {
                // Stays empty when the script gave nil. Wrapping an empty function would make a
                // callback that looks set, pass the manager's test and throw when called.
                ZQSDK_UserCallback done;
                // The Lua function takes its record by value, so the script gets a copy and does
                // not depend on the manager's reference, which is good only during the call.
                if (s) done = [s](const User& u) { s(u); };
                // An omitted text is sent as an empty string, so nil and "" are the same to the
                // manager.
                M::req_userLogin(type, done, Fail(f), nation.value_or(""), afid.value_or(""), params.value_or(""));
              },
          "(type, done?, fail?, nation?, afid?, params?) -- `done(ZQSDK_PhpApiCommon_2Engine_user_login)`; keeps "
          "its token")
      .Static("req_userAutoLogin",
              [](std::function<void(User)> s, LuaFail f, std::optional<std::string> nation,
                 std::optional<std::string> afid, std::optional<std::string> params) {
                // No type is asked for, since the kept token already stands for the user. With no
                // token, `fail` is called and nothing is sent.
                ZQSDK_UserCallback done;
                if (s) done = [s](const User& u) { s(u); };
                M::req_userAutoLogin(done, Fail(f), nation.value_or(""), afid.value_or(""), params.value_or(""));
              },
          "(done?, fail?, nation?, afid?, params?) -- `done(ZQSDK_PhpApiCommon_2Engine_user_login)`; a 30301 with "
          "service code 10002 clears the kept token")
      .Static("req_userAccountBind",
              [](bool isBind, T type, LuaText s, LuaFail f) {
                // The same conversion as Text makes. The result is a string of JSON and not a
                // record, so the script has to parse it.
                ZQSDK_TextCallback done;
                if (s) done = [s](const std::string& t) { s(t); };
                // `isBind` and `type` have no default here. Unbinding also goes through the
                // outside login of that type, as it needs a fresh account token too.
                M::req_userAccountBind(isBind, type, done, Fail(f));
              }, "(isBind, type, done?, fail?) -- `done(text)`: the bind list as JSON")
      .Static("req_userDel",
              [](bool isdel, std::function<void(ZQSDK_PhpApiCommon_2Engine_user_del)> s, LuaFail f) {
                // Needs its own wrapper type, as the manager passes this record by const reference
                // while the Lua function takes it by value.
                std::function<void(const ZQSDK_PhpApiCommon_2Engine_user_del&)> done;
                if (s) done = [s](const ZQSDK_PhpApiCommon_2Engine_user_del& r) { s(r); };
                M::req_userDel(isdel, done, Fail(f));
              }, "(isdel, done?, fail?) -- `done(ZQSDK_PhpApiCommon_2Engine_user_del)`")
      .Static("req_userLogOut", &M::req_userLogOut, "clears the kept token")
      .Static("getUserToken", &M::getUserToken, "the kept user token, \"\" when logged out");
}

// Built during static initialisation, when it hands BindLogin over under the manager's name.
// Nothing here calls BindLogin directly, so without this object the scripts would not get these
// bindings.
const Engine::Lua::AutoBind g_bind("ZQSDK_Manager_Login", &BindLogin);

}  // namespace
}  // namespace ZQSDK_Package
