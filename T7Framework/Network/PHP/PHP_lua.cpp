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

std::optional<std::string> NilIfEmpty(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return s;
}

}  // namespace

void BindPHP(lua_State* L) {
  using namespace Engine::Lua;

  StaticClass(L, "T7Framework.Network.PHP.PHP_URL")
      .StaticProperty("Base", [] { return NilIfEmpty(PHP_URL::Base()); })
      .StaticProperty("Cdn", [] { return NilIfEmpty(PHP_URL::Cdn()); })
      .StaticProperty("Api", [] { return NilIfEmpty(PHP_URL::Api()); })
      .StaticProperty("Dirty", [] { return PHP_URL::Dirty(); }, [](bool v) { PHP_URL::SetDirty(v); })
      .Static("Pick", [](std::optional<std::function<void(int)>> progress) { return PHP_URL::Pick(progress.value_or(nullptr)); })
      // Starts one probe on the shared routine runner.
      .Static("Check",
              [](std::string url, int index) {
                Engine::Net::CheckScriptAddress("PHP_URL.Check", url, Engine::Net::BareAddress::Network);
                Utils::CoroutineManager::Instance()->Run(PHP_URL::Check(std::move(url), index));
              })
      .Static("GetCdn", &PHP_URL::GetCdn);

  using CC = PHP_ClientConfig;
  Class<CC::Association>(L, "T7Framework.Network.PHP.PHP_ClientConfig.Association")
      .Property("icon", &CC::Association::icon)
      .Property("name", &CC::Association::name)
      .Property("url", &CC::Association::url);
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
      .Static("MeetConditionOfEvaluation", &CC::MeetConditionOfEvaluation)
      .Static("EvaluationPopupInterval", &CC::EvaluationPopupInterval,
          "the rating prompt's \"interval\", -1 without one")
      .Static("MeetWebPayLevel", &CC::MeetWebPayLevel)
      .Static("MeetWebPayCountries", &CC::MeetWebPayCountries)
      .Static("WebPayURL", &CC::WebPayURL)
      .Static("AssociationCount", &CC::AssociationCount, "number of linked products")
      .Static("GetAssociation", &CC::GetAssociation);

  StaticClass(L, "T7Framework.Network.PHP.PHP_AreaMap")
      .Static("Query", &PHP_AreaMap::Query,
          "fetches \"<cdn>/area_map/<platformId>\": true once read; false when nothing could be fetched (tables "
          "kept); an unusable document fails the task")
      .StaticProperty("DefaultArea", &PHP_AreaMap::DefaultArea, "the document's default area id")
      .Static("GetAreaId", &PHP_AreaMap::GetAreaId, "(areaName) -- the area's id, -1 for an unknown name")
      .Static("GetAreaName", &PHP_AreaMap::GetAreaName, "(areaId) -- the area's name, nil for an unknown id")
      .Static("Foreach", [](std::function<void(std::int32_t, std::string)> method) {
        PHP_AreaMap::Foreach([&](std::int32_t id, const std::string& name) { method(id, name); });
      }, "(fn) -- fn(areaId, areaName) for every area, in document order");

  Class<LoginServer>(L, "T7Framework.Network.PHP.LoginServer")
      .Property("loginServerIp", &LoginServer::loginServerIp)
      .Property("loginServerPort", &LoginServer::loginServerPort)
      .Property("giftExchangeUrl", &LoginServer::giftExchangeUrl)
      .Property("callback_id", &LoginServer::callback_id)
      .Property("loopLSDelayTimeList", &LoginServer::loopLSDelayTimeList)
      .Property("loopLSPortList", &LoginServer::loopLSPortList)
      .Property("loopLSIpList", &LoginServer::loopLSIpList)
      .Method("BuildStandbyList", &LoginServer::BuildStandbyList)
      .Method("GetStandbyIp", &LoginServer::GetStandbyIp)
      .Method("GetStandbyPort", &LoginServer::GetStandbyPort);
  StaticClass(L, "T7Framework.Network.PHP.PHP_LoginServer")
      .Static("Query", &PHP_LoginServer::Query)
      .Static("GetLoginServer", &PHP_LoginServer::GetLoginServer);

  Class<Server>(L, "T7Framework.Network.PHP.Server")
      .Property("serverId", &Server::serverId)
      .Property("usTypeId", &Server::usTypeId)
      .Property("serverName", &Server::serverName)
      .Property("onlineState", &Server::onlineState)
      .Property("showState", &Server::showState)
      .Property("startDate", &Server::startDate)
      .Property("startDateTime", &Server::startDateTime)
      .Property("ts", &Server::ts)
      .Property("IsNormal", &Server::IsNormal)
      .Property("IsTest", &Server::IsTest)
      .Property("IsMaintenance", &Server::IsMaintenance)
      .Property("IsNew", &Server::IsNew)
      .Property("IsHot", &Server::IsHot)
      .Property("IsRecommend", &Server::IsRecommend);
  StaticClass(L, "T7Framework.Network.PHP.PHP_ServerList")
      .Static("Query", &PHP_ServerList::Query)
      // An array of the area's servers (a copy of the list), or nil.
      .Static("GetServerList",
              [](std::int32_t areaId) -> std::optional<std::vector<std::shared_ptr<Server>>> {
                auto list = PHP_ServerList::GetServerList(areaId);
                if (!list) return std::nullopt;
                return *list;
              })
      .Static("GetServer", &PHP_ServerList::GetServer);

  StaticClass(L, "T7Framework.Network.PHP.PHP_NoticeVersion")
      .Static("Query", &PHP_NoticeVersion::Query)
      .StaticProperty("Version", &PHP_NoticeVersion::Version)
      .StaticProperty("Content", [] { return PHP_NoticeVersion::Content; })
      .Static("GetContent", &PHP_NoticeVersion::GetContent);
}

namespace {
const Engine::Lua::AutoBind g_bind("PHP", &BindPHP);
}  // namespace

}  // namespace T7Framework::Network::PHP
