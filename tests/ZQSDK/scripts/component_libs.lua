-- Every operation of every library the scripts can reach, once, through the desktop native
-- layer: each must answer its success function with a result of its shape (a text, or an
-- object of the result class with its fields). Run by `t7 script --platform android` with
-- component_libs.json, which lists each component at exactly its minimum version.
local P = ZQSDK_Package
local A = Engine.Async
local failures, waiting = {}, 0

local function fail(what) failures[#failures + 1] = what end

-- The success and failure functions of one call; `check(result)` returns what is wrong, or nil.
local function expect(name, check)
  waiting = waiting + 1
  local answered = false
  local function once()
    if answered then fail(name .. ": answered twice") end
    answered = true
    waiting = waiting - 1
  end
  return function(result)
    once()
    local why = check(result)
    if why then fail(name .. ": " .. why) end
  end, function(code, text)
    once()
    fail(name .. ": failed " .. tostring(code) .. " " .. tostring(text))
  end
end

local function text(expected)
  return function(r)
    if type(r) ~= "string" then return "a text expected, got " .. type(r) end
    if expected and r ~= expected then return "got " .. r .. ", expected " .. expected end
  end
end
-- An object with these members of these Lua types.
local function record(members)
  return function(r)
    if type(r) ~= "userdata" then return "a record expected, got " .. type(r) end
    for field, kind in pairs(members) do
      local v = r[field]
      if type(v) ~= kind then return field .. ": " .. kind .. " expected, got " .. type(v) end
      if kind == "string" and v == "" then return field .. " is empty" end
    end
  end
end

local function new(class, fields)
  local r = P[class]()
  for k, v in pairs(fields) do r[k] = v end
  return r
end
local function purchase()
  return new("ZQSDK_2SDK_ThirdParty_purchaseEvent_base",
    {app_order_id = "o-1", payment = "4.99", payment_code = "USD", platfrom_region = "eu", uid = "u-1"})
end
local function custom() return new("ZQSDK_2SDK_ThirdParty_customEvent_base", {event_key = "level_up", uid = "u-1"}) end

local started
P.ZQSDK.init(P.ZQSDK_DealLogic(), function(ok, msg) started = {ok = ok, msg = msg} end)
while not started do await(A.NextFrame()) end
if not started.ok then error("the bridge did not start: " .. tostring(started.msg), 0) end

for _, lib in ipairs({"ZQSDK_FacebookLib", "ZQSDK_GoogleLib", "ZQSDK_VKLib", "ZQSDK_FirebaseLib", "ZQSDK_AppsflyerLib",
                      "ZQSDK_AdjustLib", "ZQSDK_AppLovinLib", "ZQSDK_UMPLib", "ZQSDK_WebViewLib", "ZQSDK_AIHelpLib",
                      "ZQSDK_JGPushLib", "ZQSDK_MobPushLib"}) do
  if P[lib].g_isInit ~= true then fail(lib .. " is not ready") end
end

local token = {accessToken = "string", userID = "string"}
local ad = {status = "number", networkName = "string", msg = "string", revenue = "number"}

local F = P.ZQSDK_FacebookLib
F.facebook_userInfo(expect("facebook_userInfo", record(token)))
F.facebook_purchaseEvent(purchase(), expect("facebook_purchaseEvent", text()))
F.facebook_customEvent(custom(), expect("facebook_customEvent", text()))
F.facebook_shareImg(new("ZQSDK_Facebook_2SDK_facebook_shareImg", {img_path = "/tmp/a.png"}), expect("facebook_shareImg", text()))
F.facebook_shareLink(new("ZQSDK_Facebook_2SDK_facebook_shareLink", {link = "https://example.test"}),
  expect("facebook_shareLink", text()))

local G = P.ZQSDK_GoogleLib
G.google_userInfo(expect("google_userInfo", record(token)))
G.google_appReview(expect("google_appReview", text()))

local V = P.ZQSDK_VKLib
V.vk_userInfo(expect("vk_userInfo", record({access_token = "string", user_id = "string"})))
V.vk_share(new("ZQSDK_VK_2SDK_vk_share", {text = "hello"}), expect("vk_share", text()))

P.ZQSDK_FirebaseLib.firebase_purchaseEvent(purchase(), expect("firebase_purchaseEvent", text()))
P.ZQSDK_FirebaseLib.firebase_customEvent(custom(), expect("firebase_customEvent", text()))

local AF = P.ZQSDK_AppsflyerLib
AF.appsflyer_uid(expect("appsflyer_uid", text("desktop-appsflyer-uid")))
AF.appsflyer_purchaseEvent(purchase(), expect("appsflyer_purchaseEvent", text()))
AF.appsflyer_customEvent(custom(), expect("appsflyer_customEvent", text()))

local AD = P.ZQSDK_AdjustLib
AD.adjust_adid(expect("adjust_adid", text("desktop-adjust-adid")))
AD.adjust_purchaseEvent(new("ZQSDK_Adjust_2SDK_adjust_purchaseEvent",
    {app_order_id = "o-2", payment = "0.99", payment_code = "USD", platfrom_region = "eu", uid = "u-1", event_key = "buy"}),
  expect("adjust_purchaseEvent", text()))
AD.adjust_customEvent(new("ZQSDK_Adjust_2SDK_adjust_customEvent", {event_key = "e", callbackId = "c"}),
  expect("adjust_customEvent", text()))

local M = P.ZQSDK_AppLovinLib
M.maxAd_interstitial(new("ZQSDK_AppLovin_2SDK_maxAd_interstitial", {adUnitId = "i-1", retryNum = 2}),
  expect("maxAd_interstitial", record(ad)))
M.maxAd_rewarded(new("ZQSDK_AppLovin_2SDK_maxAd_rewarded", {adUnitId = "r-1", preLoad = true}), expect("maxAd_rewarded", record(ad)))
M.maxAd_banner(new("ZQSDK_AppLovin_2SDK_maxAd_banner", {adUnitId = "b-1", width = 320, height = 50}),
  expect("maxAd_banner", record(ad)))
M.maxAd_mrec(new("ZQSDK_AppLovin_2SDK_maxAd_mrec", {adUnitId = "m-1", offy = 12.5}), expect("maxAd_mrec", record(ad)))
M.maxAd_closeBanner(expect("maxAd_closeBanner", text()))
M.maxAd_closeMREC(expect("maxAd_closeMREC", text()))
M.maxAd_mediationDebugger(expect("maxAd_mediationDebugger", text()))

P.ZQSDK_UMPLib.ump_show(expect("ump_show", text()))
P.ZQSDK_UMPLib.ump_isPrivacy(expect("ump_isPrivacy", text()))

local W = P.ZQSDK_WebViewLib
W.webView_show(new("ZQSDK_WebView_2SDK_webView_show", {url = "https://example.test/notice"}), expect("webView_show", text()))
W.webView_browserShow(new("ZQSDK_WebView_2SDK_webView_show", {url = "https://example.test"}),
  expect("webView_browserShow", text()))

local H = P.ZQSDK_AIHelpLib
H.aihelp_init(expect("aihelp_init", text()))
H.aihelp_setUserInfo(new("ZQSDK_AIHelp_2SDK_aihelp_setUserInfo", {user_id = "d", user_name = "d", server_id = "-1"}),
  expect("aihelp_setUserInfo", text()))
H.aihelp_cleanUserInfo(expect("aihelp_cleanUserInfo", text()))
H.aihelp_updateLan("zh_CN", expect("aihelp_updateLan", text()))
H.aihelp_showRPA(new("ZQSDK_AIHelp_2SDK_aihelp_showRPA", {entranceId = "E001"}), expect("aihelp_showRPA", text()))

local J = P.ZQSDK_JGPushLib
J.jgPush_regid(expect("jgPush_regid", text("desktop-jgpush-regid")))
J.jgPush_setUserLan("zh_TW", expect("jgPush_setUserLan", text()))
J.jgPush_local(new("ZQSDK_JGPush_2Engine_jgPush_local", {title = "t", body = "b", timeInterval = 60}), expect("jgPush_local", text()))
J.jgPush_removeLocal("p-1", expect("jgPush_removeLocal", text()))
J.jgPush_addTags(new("ZQSDK_JGPush_2Engine_jgPush_tag", {tags = {"a", "b"}}), expect("jgPush_addTags", text()))
J.jgPush_deleteTags(new("ZQSDK_JGPush_2Engine_jgPush_tag", {tags = {"a"}}), expect("jgPush_deleteTags", text()))
J.jgPush_getTags(expect("jgPush_getTags", function(r)
  local why = record({tags = "table"})(r)
  if why then return why end
  if #r.tags ~= 1 or r.tags[1] ~= "b" then return "tags: {\"b\"} expected after adding a, b and deleting a" end
end))
J.jgPush_cleanTags(expect("jgPush_cleanTags", text()))

local N = P.ZQSDK_MobPushLib
N.noti_local(new("ZQSDK_MobPush_2SDK_noti_local", {title = "t", body = "b"}), expect("noti_local", record({push_id = "string"})))
N.noti_removeLocal(nil, expect("noti_removeLocal", text()))
N.noti_regid(expect("noti_regid", text("desktop-mobpush-regid")))
N.noti_addTags("x", expect("noti_addTags", text()))
N.noti_deleteTags("x", expect("noti_deleteTags", text()))

-- What went out, for the two conversions scripts rely on.
local sent = {}
for i = 1, Tools.NativeSdk.ReceivedCount() do
  local mainOrder, subOrder, _, args = Tools.NativeSdk.Received(i)
  sent[mainOrder .. "/" .. subOrder] = args
end
if sent["aihelp/updateLan"] ~= '{"lan":"zh-CN"}' then fail("aihelp/updateLan sent " .. tostring(sent["aihelp/updateLan"])) end
if sent["jgPush/setUserLan"] ~= "zh-Hant" then fail("jgPush/setUserLan sent " .. tostring(sent["jgPush/setUserLan"])) end
if sent["noti/removeLocal"] ~= '{"push_id":""}' then fail("noti/removeLocal sent " .. tostring(sent["noti/removeLocal"])) end

while waiting > 0 do await(A.NextFrame()) end
if #failures > 0 then error(#failures .. " operations went wrong:\n" .. table.concat(failures, "\n"), 0) end
print("every script-visible operation answered with its shape")
Engine.Application.Quit(0)
