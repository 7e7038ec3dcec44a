// Every exposed member of the network helper, the latency probe and the directory
// endpoints, driven from a script against the in-process server.
#include <gtest/gtest.h>
#include <zlib.h>

#include "ALBasicProtocolPack/ALProtocolBuf.h"
#include "Engine/Core/Application.h"
#include "Engine/Lua/Lua.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Config/GameConfig.h"
#include "tests/support/LuaTestEnv.h"
#include "tests/support/WebFixture.h"

namespace {

using Engine::Lua::Bytes;

// Runs one Lua coroutine that walks through the script-facing API and compares values with eq,
// while the C++ side publishes the documents it reads. The script only starts the job and keeps it
// in the global job; the test then steps frames until that job is done and reads its error and
// result. Inside the script the order matters: ClientConfig must be queried first, because its
// platformId 7 is a directory name in the addresses of the other endpoints. The last statement
// returns "done", so that result shows every section was reached.
const char* kScript = R"lua(
local N = T7Framework.Network
local P = N.PHP

job = Engine.Async.Start(function()
  local U = P.PHP_URL
  local progress = {}
  eq(await(U.Pick(function(i) progress[#progress + 1] = i end)), true, "Pick")
  eq(#progress, 1, "progress")
  eq(U.Base, host, "Base")
  eq(U.Cdn, "http://" .. host .. "/cdn", "Cdn")
  eq(U.Api, "http://127.0.0.1:1/api", "Api")
  U.Dirty = true
  eq(U.Dirty, true, "Dirty set")
  eq(U.GetCdn(), U.Cdn, "GetCdn")
  eq(U.Dirty, false, "Dirty consumed")
  U.Check(U.Cdn .. "/checkspeed.txt", 0)
  local cdn = U.Cdn

  local H = N.NetworkHelper
  eq(await(H.Get(cdn .. "/hello.txt")), "hello", "Get")
  eq(await(H.Get(cdn .. "/none.txt", 2)), "", "Get missing")
  eq(await(H.Post("http://" .. host .. "/api/echo", {a = "1"}, 1)), "application/x-www-form-urlencoded|a=1", "Post")
  eq(await(H.RecursionCdnFile(cdn .. "/doc", "ls_cdn_doc")), '{"version":3}', "RecursionCdnFile")
  eq(H.IsExist(cdn .. "/hello.txt", 1000), true, "IsExist")
  eq(H.IsExist(cdn .. "/none.txt", 1000), false, "IsExist missing")
  eq(H.DecompressToString(Test.Zip("inflated")), "inflated", "DecompressToString")
  local records = {}
  H.Decompress(Test.Batch(), function(a, b, buf) records[#records + 1] = a .. "/" .. b .. ":" .. buf:getBuf() end)
  eq(table.concat(records, ";"), "4/5:body", "Decompress")
  local ok, err = pcall(H.DecompressToString, "junk")
  eq(ok, false, "bad zlib data is an error")
  eq(type(H.IsConnected()), "boolean", "IsConnected")
  eq(type(H.IsWifi()), "boolean", "IsWifi")
  eq(type(H.IsViaCarrierData()), "boolean", "IsViaCarrierData")

  local ping = N.T7Ping("127.0.0.1:80")
  eq(ping.IP, "127.0.0.1", "T7Ping IP")
  local pinged, ms = pcall(await, ping:Start())
  if pinged then eq(type(ms), "number", "T7Ping Start") else eq(tostring(ms):find("ICMP") ~= nil, true, tostring(ms)) end
  eq(N.T7Ping(string.rep("x", 70) .. ".test").IP, nil, "unresolved IP")

  local C = P.PHP_ClientConfig
  eq(await(C.Query()), true, "ClientConfig.Query")
  eq(C.Get("platformId"), "7", "Get")
  eq(C.GetResCdnURL(), "r1", "GetResCdnURL")
  C.DownloadUrlDirty = true
  eq(C.GetResCdnURL(), "r2", "rotated")
  eq(C.DownloadUrlDirty, false, "DownloadUrlDirty")
  eq(C.ResUpdateCDNUrl(0), "r1", "ResUpdateCDNUrl")
  eq(C.ResUpdateCDNUrlCount(), 2, "ResUpdateCDNUrlCount")
  eq(C.MeetConditionOfEvaluation("level", 5), true, "MeetConditionOfEvaluation")
  eq(C.EvaluationPopupInterval(), 3, "EvaluationPopupInterval")
  eq(C.MeetWebPayLevel(10), true, "MeetWebPayLevel")
  eq(C.MeetWebPayCountries("US"), true, "MeetWebPayCountries")
  eq(C.WebPayURL(), "http://pay", "WebPayURL")
  eq(C.AssociationCount(), 1, "AssociationCount")
  local a = C.GetAssociation(0)
  eq(a.icon .. a.name .. a.url, "2Au", "GetAssociation")
  eq(C.GetAssociation(1), nil, "GetAssociation out of range")

  local A = P.PHP_AreaMap
  eq(await(A.Query()), true, "AreaMap.Query")
  eq(A.DefaultArea, 1, "DefaultArea")
  eq(A.GetAreaId("North"), 1, "GetAreaId")
  eq(A.GetAreaName(1), "North", "GetAreaName")
  eq(A.GetAreaName(9), nil, "GetAreaName unknown")
  local areas = {}
  A.Foreach(function(id, name) areas[#areas + 1] = name .. id end)
  eq(table.concat(areas, ","), "North1", "Foreach")

  local L = P.PHP_LoginServer
  eq(await(L.Query(1)), true, "LoginServer.Query")
  local ls = L.GetLoginServer(1)
  eq(ls.loginServerIp .. ":" .. ls.loginServerPort, "main:9000", "LoginServer fields")
  eq(ls.giftExchangeUrl .. ls.callback_id .. ls.loopLSDelayTimeList, "gc1", "script fields")
  eq(ls:GetStandbyIp(1) .. ":" .. ls:GetStandbyPort(1), "b:2", "standby")
  ls.loopLSIpList = ""
  ls:BuildStandbyList()
  eq(ls:GetStandbyIp(1) .. ls.loopLSPortList, "main1;2", "BuildStandbyList")
  eq(L.GetLoginServer(9), nil, "no login server")

  local S = P.PHP_ServerList
  eq(await(S.Query(1)), true, "ServerList.Query")
  local list = S.GetServerList(1)
  eq(#list, 1, "GetServerList")
  local s = list[1]
  eq(s.serverId .. s.usTypeId .. s.serverName .. s.onlineState .. s.showState .. s.startDate .. s.startDateTime .. s.ts,
     "110One21d56", "Server fields")
  eq(tostring(s.IsNormal) .. tostring(s.IsTest) .. tostring(s.IsMaintenance), "falsefalsetrue", "online states")
  eq(tostring(s.IsNew) .. tostring(s.IsHot) .. tostring(s.IsRecommend), "falsetruefalse", "show states")
  eq(S.GetServer(1, 11).serverName, "One", "GetServer")
  eq(S.GetServer(1, 12), nil, "GetServer unknown")
  eq(S.GetServerList(9), nil, "GetServerList unknown")

  local V = P.PHP_NoticeVersion
  eq(await(V.Query()), true, "NoticeVersion.Query")
  eq(V.Version, 10203, "Version")
  eq(V.Content, "hi", "Content")
  eq(V.GetContent("ru"), "privet", "GetContent")
  return "done"
end)
)lua";

class NetworkLuaTest : public webtest::WebTest {};

TEST_F(NetworkLuaTest, EveryExposedMemberFromAScript) {
  // The last number, 5, and channel 1000 combine to 1005, which is why the client configuration
  // below is published under 1.0.1005. Changing either value means moving that document too.
  Engine::Application::setVersion("1.0.5");
  Configure({ServeHost()}, "1000");
  // Selects which notice text becomes Content: the script expects the "en" text there and asks for
  // the "ru" one by code.
  T7Framework::ForScreen::Language::useLanguage = "en";
  // The config text is pasted in as raw JSON, so a string value must bring its own quotes and
  // escapes. Only latest.txt is written, which is enough because the script queries each directory
  // once.
  auto publish = [&](const std::string& dir, const std::string& config) {
    Put(dir + "/latest.txt", R"({"version":"1","config":)" + config + "}");
  };
  // No none.txt is published beside it; the missing-file cases of Get and IsExist depend on that.
  Put("cdn/hello.txt", "hello");
  // There is no "config" here: RecursionCdnFile hands back the document text itself, and the
  // script compares it character for character.
  Put("cdn/doc/latest.txt", R"({"version":3})");
  // The two hosts exercise the rotation: the first read gives r1, setting DownloadUrlDirty makes
  // the next give r2, and asking for index 0 goes back to r1.
  publish("cdn/client_config/common/1.0.1005/pc",
          R"({"platformId":7,"resUpdateCDNUrlRootList":"r1||r2","Evaluation":{"level":[5],"interval":3},
              "WebPayURL":{"level":10,"url":"http://pay"},"AssociationURL":[{"icon":2,"name":"A","url":"u"}]})");
  // The config is a JSON string that itself holds JSON. Its "default" entry sets DefaultArea and
  // is not an area, so Foreach reports North alone.
  publish("cdn/area_map/7", R"("{\"default\":1,\"North\":1}")");
  // Index 1 picks b and 2 from the two lists. The script then empties the address list and
  // rebuilds, after which the main address is returned although the port list still reads 1;2.
  publish("cdn/login_server/7/1", R"({"loginServerIp":"main","loginServerPort":"9000","loopLSIpList":"a;b",
                                      "loopLSPortList":"1;2","giftExchangeUrl":"g","callback_id":"c","loopLSDelayTimeList":"1"})");
  // The values are chosen so that the script can join all eight fields into one text, 110One21d56,
  // and a swapped field would show.
  publish("cdn/server_list/7/1", R"([{"serverId":11,"usTypeId":0,"serverName":"One","onlineState":2,"showState":1,
                                       "startDate":"d","startDateTime":5,"ts":6}])");
  // The version parts are weighted by 10000, 100 and 1, so 1.2.3 is expected as 10203.
  publish("cdn/notice_version/7", R"([{"version":"1.2.3","content_list":[{"language":"en","content":"hi"},
                                                                         {"language":"ru","content":"privet"}]}])");

  Engine::Lua::Env env;
  // The handler only records; the check after the job turns a recorded error into a test failure.
  std::vector<std::string> unhandled;
  env.SetErrorHandler([&](const Engine::Lua::ScriptError& e) { unhandled.push_back(e.Describe()); });
  Engine::Lua::StaticClass(env.L(), "Test")
      .Static("Zip",
              [](const std::string& text) {
                // compressBound gives the largest size the result can need. compress then
                // overwrites size with the length really used, and the resize cuts off the unused
                // tail.
                uLongf size = compressBound(text.size());
                Bytes out(size);
                compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
                out.resize(size);
                return out;
              })
      .Static("Batch", [] {
        // The record takes 12 of the 20 bytes: two 2-byte shorts, a 4-byte length and the 4
        // letters of body. The 8 bytes left stay zero and are as long as one more record header.
        auto buf = ALBasicProtocolPack::ALProtocolBuf::allocate(20);
        buf.putShort(4);
        buf.putShort(5);
        // The byte count of the data put next, so it has to change together with that string.
        buf.putInt(4);
        buf.putStringData("body");
        Bytes raw(buf.getBuf().begin(), buf.getBuf().end());  // ends in a zero record
        uLongf size = compressBound(raw.size());
        Bytes out(size);
        compress(out.data(), &size, raw.data(), raw.size());
        out.resize(size);
        return out;
      });
  // The script reads the global host while it runs, and the address is only known at run time, so
  // this has to come before kScript.
  env.Run("host = '" + ServeHost() + "'", "setup");
  // The script calls eq without defining it, so the checks must be installed before it is run.
  t7test::InstallLuaChecks(env);
  env.Run(kScript, "network_test");
  StepUntil([&] { return env.Eval<bool>("return job:IsDone()", "poll"); });
  // Stops here if stepping ended with the job still running, since its error and result would mean
  // nothing yet.
  ASSERT_TRUE(env.Eval<bool>("return job:IsDone()", "poll"));
  // A failed check inside the coroutine ends up as the job's error; comparing it as text prints
  // the message when it is not nil.
  EXPECT_EQ(env.Eval<std::string>("return tostring(job:GetError())", "result"), "nil");
  EXPECT_EQ(env.Eval<std::string>("return tostring(job:GetResult())", "result"), "done");
  // gtest evaluates the streamed message only on failure, so front() is reached only when the
  // vector has an element.
  EXPECT_TRUE(unhandled.empty()) << unhandled.front();
  // The global keeps the job reachable, so it must be cleared before a full collection can free
  // it.
  env.Run("job = nil", "cleanup");
  env.FullGc();
  env.Tick();
}

}  // namespace
