// The web-service front end and the directory endpoints as the scripts see them, under
// T7Framework.Network.PHP. Texts that are null on the C++ side's terms (no front end
// chosen yet, an unknown area) are nil; queries return task objects.
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Tasks.h"
#include "Engine/Net/ScriptAddress.h"
#include "T7Framework/Network/PHP/PHP_AreaMap.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_LoginServer.h"
#include "T7Framework/Network/PHP/PHP_NoticeVersion.h"
#include "T7Framework/Network/PHP/PHP_ServerList.h"
#include "T7Framework/Network/PHP/PHP_URL.h"
#include "T7Framework/Utils/CoroutineManager.h"

namespace T7Framework::Network::PHP {
namespace {

// An empty string counts as true in Lua, so a script testing "if PHP_URL.Base then" would take a
// missing front end for a chosen one; an empty optional reaches it as nil instead.
std::optional<std::string> NilIfEmpty(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return s;
}

}  // namespace

// Binds the services as static classes and the objects they hand out (Association, LoginServer,
// Server) as instance types, each type ahead of the service whose functions return it. The strings
// beside the entries are their script-side descriptions and have to be kept in step with the C++
// behaviour by hand.
void BindPHP(lua_State* L) {
  using namespace Engine::Lua;

  // Base, Cdn and Api get a getter only; Dirty is the one value here that scripts can set. Setting
  // it moves nothing by itself: with seed 0 and three hosts, Cdn still shows host 0 until GetCdn
  // is called, which returns host 1 and clears the flag. Pick stores the API base before it
  // probes, so Api can have a value while Base is still nil. Without a progress function Pick
  // receives an empty std::function, which it tests before each call.
  StaticClass(L, "T7Framework.Network.PHP.PHP_URL")
      .StaticProperty("Base", [] { return NilIfEmpty(PHP_URL::Base()); }, "the chosen front end, nil while none is")
      .StaticProperty("Cdn", [] { return NilIfEmpty(PHP_URL::Cdn()); },
          "the CDN base, nil while no front end is chosen")
      .StaticProperty("Api", [] { return NilIfEmpty(PHP_URL::Api()); },
          "the API base (the first of GameConfig.APIUrls), nil while none is chosen")
      .StaticProperty("Dirty", [] { return PHP_URL::Dirty(); }, [](bool v) { PHP_URL::SetDirty(v); },
          "set after a failure: the next GetCdn moves to the next front end")
      .Static("Pick", [](std::optional<std::function<void(int)>> progress) { return PHP_URL::Pick(progress.value_or(nullptr)); },
          "(progress?) -- chooses the web-service front end (probing them all at once on channels 1000 and 2000); "
          "false when every probe failed or the time ran out")
      // Starts one probe on the shared routine runner.
      .Static("Check",
              [](std::string url, int index) {
                // The url comes from the script, so it goes through CheckScriptAddress before a
                // routine is started; the probes of Pick build theirs from GameConfig and do not
                // pass here. The index counts from 0 and has to be the url's place in
                // GameConfig.PHPUrls, because a winning Check takes the host from that list and
                // not from the url. Nothing is returned: a script sees the outcome in Base.
                Engine::Net::CheckScriptAddress("PHP_URL.Check", url, Engine::Net::BareAddress::Network);
                Utils::CoroutineManager::Instance()->Run(PHP_URL::Check(std::move(url), index));
              }, "(url, index) -- one probe; it wins the pick when it is the first to answer without error")
      .Static("GetCdn", &PHP_URL::GetCdn, "the CDN base of the documents, after any pending rotation (Dirty)");

  using CC = PHP_ClientConfig;
  // Scripts get these objects from PHP_ClientConfig.GetAssociation.
  Class<CC::Association>(L, "T7Framework.Network.PHP.PHP_ClientConfig.Association")
      .Property("icon", &CC::Association::icon, "the product's icon number, 0 without one")
      .Property("name", &CC::Association::name, "the product's shown name")
      .Property("url", &CC::Association::url, "where its link leads");
  // These functions are bound directly, without NilIfEmpty, so an absent text arrives as "" and
  // not as nil; scripts have to compare with "", which is true in a Lua condition.
  // DownloadUrlDirty belongs to the resource hosts of GetResCdnURL and is separate from
  // PHP_URL.Dirty, which rotates the front ends. Host and product indexes start at 0, so a script
  // loop runs from 0 to count - 1, unlike one over a Lua array.
  StaticClass(L, "T7Framework.Network.PHP.PHP_ClientConfig")
      .Static("Query", &CC::Query,
          "fetches the client configuration of this version and platform "
          "(client_config/common/<prefix>.<number>/<platform>): true once read, false when nothing was fetched; an "
          "unusable document fails the task")
      .Static("Get", &CC::Get, "(key) -- the configuration's value as text, \"\" when absent")
      .Static("GetResCdnURL", &CC::GetResCdnURL,
          "the resource download host, after any pending rotation (DownloadUrlDirty)")
      .Static("ResUpdateCDNUrl", &CC::ResUpdateCDNUrl,
          "(index) -- the host at index (0 <= index < count, the rotation moves there); otherwise the current "
          "host, and the rotation moves on by one")
      .Static("ResUpdateCDNUrlCount", &CC::ResUpdateCDNUrlCount, "number of resource download hosts")
      .StaticProperty("DownloadUrlDirty", &CC::DownloadUrlDirty, "set: the next GetResCdnURL moves to the next host")
      .Static("MeetConditionOfEvaluation", &CC::MeetConditionOfEvaluation,
          "(type, value) -- true when the rating rule's `type` entry is `value` or a list holding it")
      .Static("EvaluationPopupInterval", &CC::EvaluationPopupInterval,
          "the rating prompt's \"interval\", -1 without one")
      .Static("MeetWebPayLevel", &CC::MeetWebPayLevel,
          "(level) -- true when web payment is configured and level reaches its minimum")
      .Static("MeetWebPayCountries", &CC::MeetWebPayCountries,
          "(country) -- true when web payment is configured for every country (no list) or lists this one")
      .Static("WebPayURL", &CC::WebPayURL, "the web payment page, \"\" when not configured")
      .Static("AssociationCount", &CC::AssociationCount, "number of linked products")
      .Static("GetAssociation", &CC::GetAssociation, "(index) -- the linked product at index (from 0), nil outside the list");

  // The two lookups report a miss differently: GetAreaName gives nil, but GetAreaId gives -1,
  // which is true in a Lua condition and has to be compared explicitly.
  StaticClass(L, "T7Framework.Network.PHP.PHP_AreaMap")
      .Static("Query", &PHP_AreaMap::Query,
          "fetches \"<cdn>/area_map/<platformId>\": true once read; false when nothing could be fetched (tables "
          "kept); an unusable document fails the task")
      .StaticProperty("DefaultArea", &PHP_AreaMap::DefaultArea, "the document's default area id")
      .Static("GetAreaId", &PHP_AreaMap::GetAreaId, "(areaName) -- the area's id, -1 for an unknown name")
      .Static("GetAreaName", &PHP_AreaMap::GetAreaName, "(areaId) -- the area's name, nil for an unknown id")
      .Static("Foreach", [](std::function<void(std::int32_t, std::string)> method) {
        // The inner lambda refers to method, which lives only as long as this call, so
        // PHP_AreaMap::Foreach must not keep the callback for later. The function type returns
        // void, so a script cannot end the walk early by returning a value.
        PHP_AreaMap::Foreach([&](std::int32_t id, const std::string& name) { method(id, name); });
      }, "(fn) -- fn(areaId, areaName) for every area, in document order");

  // Host and port come from separate calls, each wrapping the index by the length of its own list.
  // With three standby hosts and two ports, index 4 gives host 1 and port 0, so a pair is not tied
  // to one position in both lists.
  Class<LoginServer>(L, "T7Framework.Network.PHP.LoginServer")
      .Property("loginServerIp", &LoginServer::loginServerIp, "the login server's host (for BRXGame.LSClient.Connect)")
      .Property("loginServerPort", &LoginServer::loginServerPort, "its port, as text")
      .Property("giftExchangeUrl", &LoginServer::giftExchangeUrl, "the document's gift-code page, \"\" when absent")
      .Property("callback_id", &LoginServer::callback_id, "the document's callback id, \"\" when absent")
      .Property("loopLSDelayTimeList", &LoginServer::loopLSDelayTimeList,
          "the document's standby delay-time list, as text")
      .Property("loopLSPortList", &LoginServer::loopLSPortList, "\";\"-separated standby ports")
      .Property("loopLSIpList", &LoginServer::loopLSIpList, "\";\"-separated standby hosts")
      .Method("BuildStandbyList", &LoginServer::BuildStandbyList,
          "splits the standby lists (they need not be of the same length)")
      .Method("GetStandbyIp", &LoginServer::GetStandbyIp,
          "(index) -- the standby host at index mod count; the main host when the list is empty")
      .Method("GetStandbyPort", &LoginServer::GetStandbyPort,
          "(index) -- the standby port at index mod count; the main port when the list is empty");
  // Query yields only a success flag; the object itself is then read with GetLoginServer for the
  // same areaId.
  StaticClass(L, "T7Framework.Network.PHP.PHP_LoginServer")
      .Static("Query", &PHP_LoginServer::Query,
          "(areaId) -- fetches \"<cdn>/login_server/<platformId>/<areaId>\": true once read, false when nothing "
          "was fetched; an unusable document fails the task")
      .Static("GetLoginServer", &PHP_LoginServer::GetLoginServer,
          "(areaId) -- the area's login server, nil for an area that has none");

  // The Is... entries are C++ methods bound as properties, so scripts read them without a call,
  // and each is worked out from its state number at that moment. A state text that is not a number
  // was stored as 0 and therefore shows as IsNormal or IsNew, while a number outside 0 to 2, such
  // as 3, makes all three flags of its group false.
  Class<Server>(L, "T7Framework.Network.PHP.Server")
      .Property("serverId", &Server::serverId, "unique within the area")
      .Property("usTypeId", &Server::usTypeId, "the document's server type, 0 when not a number")
      .Property("serverName", &Server::serverName, "shown name")
      .Property("onlineState", &Server::onlineState, "0 normal, 1 test, 2 maintenance")
      .Property("showState", &Server::showState, "0 new, 1 hot, 2 recommended")
      .Property("startDate", &Server::startDate, "opening date, as the document writes it")
      .Property("startDateTime", &Server::startDateTime, "opening time as a number, 0 when absent")
      .Property("ts", &Server::ts, "the document's optional `ts` number, 0 when absent")
      .Property("IsNormal", &Server::IsNormal, "onlineState 0")
      .Property("IsTest", &Server::IsTest, "onlineState 1")
      .Property("IsMaintenance", &Server::IsMaintenance, "onlineState 2")
      .Property("IsNew", &Server::IsNew, "showState 0")
      .Property("IsHot", &Server::IsHot, "showState 1")
      .Property("IsRecommend", &Server::IsRecommend, "showState 2");
  // A document with an empty config array also counts as read: Query gives true and GetServerList
  // then returns an empty array, not nil. GetServer gives nil both for an area without data and
  // for an unknown id within a known area.
  StaticClass(L, "T7Framework.Network.PHP.PHP_ServerList")
      .Static("Query", &PHP_ServerList::Query,
          "(areaId) -- fetches \"<cdn>/server_list/<platformId>/<areaId>\": true once read, false when nothing was "
          "fetched; an unusable document fails the task and keeps the list")
      // An array of the area's servers (a copy of the list), or nil.
      .Static("GetServerList",
              [](std::int32_t areaId) -> std::optional<std::vector<std::shared_ptr<Server>>> {
                auto list = PHP_ServerList::GetServerList(areaId);
                if (!list) return std::nullopt;
                // Copies the vector but not the servers: a script may add or remove entries
                // without touching the stored list, yet the elements are the same Server objects
                // that GetServer returns. A later Query does not show in this copy, so scripts
                // have to ask again.
                return *list;
              },
          "(areaId) -- the area's game servers in document order (a copy), nil before a query")
      .Static("GetServer", &PHP_ServerList::GetServer, "(areaId, serverId) -- one server, or nil");

  // Version is one integer so that scripts can compare notices directly: 1.2.3 reads as 10203, and
  // 1.10.0 as 11000, above 1.9.5 as 10905. Content skips NilIfEmpty and stays "" when there is no
  // text. ContentLookup is not bound; GetContent is the scripts' way to a given language.
  StaticClass(L, "T7Framework.Network.PHP.PHP_NoticeVersion")
      .Static("Query", &PHP_NoticeVersion::Query,
          "fetches the notice document: true once read, false when nothing was fetched")
      .StaticProperty("Version", &PHP_NoticeVersion::Version,
          "the newest notice's version a.b.c as a*10000 + b*100 + c, 0 before a query")
      .StaticProperty("Content", [] { return PHP_NoticeVersion::Content; },
          "the newest notice in the game's language, \"\" without one")
      .Static("GetContent", &PHP_NoticeVersion::GetContent,
          "(langType) -- the newest notice in that language, else Content");
}

namespace {
// Constructed during static initialisation, before there need be a Lua state, so it is given the
// address of BindPHP and does not call it here.
const Engine::Lua::AutoBind g_bind("PHP", &BindPHP);
}  // namespace

}  // namespace T7Framework::Network::PHP
