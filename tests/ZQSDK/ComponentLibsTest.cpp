// Every component library against the desktop native layer, driven from the library list
// itself so that a library added to it is covered: readiness before init, each required
// field's message, the argument text as sent, and a native component that is too old.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ZQSDK_Package/ZQSDK_ComponentLibs.h"
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"
#include "tests/ZQSDK/SdkFixture.h"

namespace sdktest {
namespace {

// Fills every field of a record: texts "v-<name>", lists one such text, numbers 1, flags true.
struct Filler {
  template <class T>
  void operator()(const char* name, T& v) {
    if constexpr (std::is_same_v<T, std::string>)
      v = std::string("v-") + name;
    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
      v = {std::string("v-") + name};
    else if constexpr (std::is_same_v<T, bool>)
      v = true;
    else
      v = 1;
  }
};
struct Blanker {
  std::string_view field;
  template <class T>
  void operator()(const char* name, T& v) {
    if (field == name) v = T{};
  }
};
template <class R>
R Full() {
  R r{};
  Filler f;
  R::Fields(f, r);
  return r;
}

// The messages as the native side's logs are matched on, one per operation with a check.
const std::map<std::string, std::string> kMessages = {
    {"facebook_purchaseEvent",
     "facebook_purchaseEvent --> Parameters are missing,uid/platfrom_region/app_order_id/payment/payment_code is null"},
    {"facebook_customEvent", "facebook_customEvent --> Parameters are missing, event_key is null"},
    {"facebook_shareImg", "facebook_shareImg --> Parameters are missing, img_path is null"},
    {"facebook_shareLink", "facebook_shareLink --> Parameters are missing, link is null"},
    {"vk_share", "vk_share --> Parameters are missing, text is null"},
    {"zqacc_userInfo", "zqacc_userInfo --> Parameters are missing,_lan is null"},
    {"firebase_purchaseEvent",
     "firebase_purchaseEvent --> Parameters are missing,uid/platfrom_region/app_order_id/payment/payment_code is null"},
    {"firebase_customEvent", "firebase_customEvent --> Parameters are missing,event_key is null"},
    {"appsflyer_purchaseEvent",
     "appsflyer_purchaseEvent --> Parameters are missing,uid/platfrom_region/app_order_id/payment/payment_code is null"},
    {"appsflyer_customEvent", "appsflyer_customEvent --> Parameters are missing,event_key is null"},
    {"adjust_purchaseEvent",
     "appsflyer_purchaseEvent --> Parameters are missing,uid/platfrom_region/app_order_id/payment/payment_code/event_key "
     "is null"},
    {"adjust_customEvent", "appsflyer_customEvent --> Parameters are missing,event_key is null"},
    {"trackingIO_purchaseEvent",
     "trackingIO_purchaseEvent --> Parameters are missing,uid/platfrom_region/app_order_id/payment/payment_code/"
     "paymentType is null"},
    {"trackingIO_customEvent", "trackingIO_customEvent --> Parameters are missing,event_key is null"},
    {"maxAd_interstitial", "maxAd_interstitial --> Parameters are missing,adUnitId is null"},
    {"maxAd_rewarded", "maxAd_rewarded --> Parameters are missing,adUnitId is null"},
    {"maxAd_banner", "maxAd_banner --> Parameters are missing,adUnitId is null"},
    {"maxAd_mrec", "maxAd_mrec --> Parameters are missing,adUnitId is null"},
    {"topon_rewarded", "topon_rewarded --> Parameters are missing,placementId is null"},
    {"jgPush_setUserLan", "jgPush_setUserLan --> Parameters are missing,_lan is null"},
    {"jgPush_local", "jgPush_local --> Parameters are missing, title/body is null"},
    {"jgPush_addTags", "jgPush_addTags --> Parameters are missing,tags is null"},
    {"jgPush_deleteTags", "jgPush_deleteTags --> Parameters are missing,tags is null"},
    {"noti_local", "noti_local --> Parameters are missing, title/body is null"},
    {"noti_addTags", "noti_addTags --> Parameters are missing,_tags is null"},
    {"noti_deleteTags", "noti_deleteTags --> Parameters are missing,_tags is null"},
    {"aihelp_setUserInfo", "aihelp_setUserInfo --> Parameters are missing,user_id/user_name/server_id is null"},
    {"aihelp_updateLan", "aihelp_updateLan --> Parameters are missing,_lan is null"},
    {"aihelp_showRPA", "aihelp_showRPA --> Parameters are missing,_2SDK_Aihelp_ShowAllFAQ is null or entranceId is null"},
    {"webView_show", "webView_show --> Parameters are missing, url is null"},
    {"webView_browserShow", "webView_browserShow --> Parameters are missing, url is null"},
};
// Sent whether the library is ready or not.
const std::set<std::string> kUnchecked = {"google_appReview", "adjust_adid", "adjust_purchaseEvent", "adjust_customEvent"};

using Failures = std::vector<std::pair<std::int32_t, std::string>>;

class ComponentLibsTest : public SdkTest {
 protected:
  // Every component the libraries need, at `nativeVersion`.
  static std::string Components(const std::string& nativeVersion) {
    std::string list = R"({"tag": "ZQSDK_Engine", "version": "0.1.2.0"}, {"tag": "ZQSDK_Common", "version": "0.2.4.0"})";
    ZQSDK_ComponentLibraries::ForEach([&]<class Lib>() {
      list += std::string(R"(, {"tag": ")") + Lib::library.def().tag + R"(", "version": ")" + nativeVersion + "\"}";
    });
    return R"("components": [)" + list + "]";
  }

  // Calls `op` with `arg` (ignored for operations without one); the failures it reported.
  template <class Op, class A>
  Failures Call(const Op& op, const A& arg) {
    Failures failures;
    auto fail = [&failures](std::int32_t c, const std::string& t) { failures.emplace_back(c, t); };
    if constexpr (!Op::kTakesArg)
      op(nullptr, fail);
    else
      op(arg, nullptr, fail);
    return failures;
  }
  template <class Op>
  static auto FullArg() {
    using Arg = typename Op::ArgType;
    if constexpr (std::is_same_v<Arg, std::string>)
      return std::string("en");
    else if constexpr (std::is_same_v<Arg, ZQSDK_NoArg>)
      return 0;
    else
      return std::optional<Arg>(Full<Arg>());
  }
  template <class F>
  static void ForEachOp(F&& f) {
    ZQSDK_ComponentLibraries::ForEach([&]<class Lib>() { Lib::Ops(f); });
  }
};

TEST_F(ComponentLibsTest, BeforeInitEveryCheckedOperationFailsWith10002AndSendsNothing) {
  ASSERT_TRUE(Start());  // the native side lists none of the components
  Settle();
  int checked = 0, sent = 0;
  ForEachOp([&](const auto& op) {
    using Op = std::remove_cvref_t<decltype(op)>;
    NativeSdk::Clear();
    const std::string name = op.row().name;
    const Failures f = Call(op, FullArg<Op>());
    if (kUnchecked.count(name)) {
      EXPECT_TRUE(f.empty()) << name;
      EXPECT_EQ(Sent(op.row().mainOrder, op.row().subOrder).size(), 1u) << name << " goes out unready";
      ++sent;
      return;
    }
    ++checked;
    ASSERT_EQ(f.size(), 1u) << name;
    EXPECT_EQ(f[0].first, 10002) << name;
    EXPECT_NE(f[0].second.find(std::string(op.library().def().tag) + " init error(初始化异常）"), std::string::npos)
        << name << ": " << f[0].second;
    EXPECT_TRUE(NativeSdk::Received().empty()) << name;
  });
  EXPECT_EQ(sent, static_cast<int>(kUnchecked.size()));
  EXPECT_GT(checked, 50);
}

TEST_F(ComponentLibsTest, EachMissingRequiredFieldFailsWith10102AndItsMessage) {
  ASSERT_TRUE(Start(Components("0.9.99.9")));
  ZQSDK_ComponentLibraries::ForEach([&]<class Lib>() { EXPECT_TRUE(Lib::library.ready()) << Lib::library.def().tag; });
  Settle();
  NativeSdk::Clear();
  std::set<std::string> covered;
  ForEachOp([&](const auto& op) {
    using Op = std::remove_cvref_t<decltype(op)>;
    using Arg = typename Op::ArgType;
    const std::string name = op.row().name;
    if constexpr (Op::kTakesArg) {
      auto expectMissing = [&](const auto& arg, const std::string& what) {
        if (!kMessages.count(name)) return;
        covered.insert(name);
        EXPECT_EQ(Call(op, arg), (Failures{{10102, kMessages.at(name)}})) << name << " " << what;
      };
      if constexpr (std::is_same_v<Arg, std::string>) {
        expectMissing(std::string(), "empty text");
      } else {
        expectMissing(std::optional<Arg>(), "absent record");
        for (auto field : op.row().required) {
          Arg a = Full<Arg>();
          Blanker b{field};
          Arg::Fields(b, a);
          expectMissing(std::optional<Arg>(a), std::string(field));
        }
      }
      // The full argument passes every check.
      EXPECT_TRUE(Call(op, FullArg<Op>()).empty()) << name;
    }
  });
  EXPECT_EQ(covered.size(), kMessages.size()) << "an operation of the list has no check";
  // Only the full arguments went out, one per operation that takes one.
  for (auto& r : NativeSdk::Received()) EXPECT_NE(r.args, "") << r.mainOrder << "/" << r.subOrder;

  // The checks that are not about an empty field.
  ZQSDK_TrackingIO_2SDK_trackingIO_purchaseEvent free = Full<ZQSDK_TrackingIO_2SDK_trackingIO_purchaseEvent>();
  free.payment = 0;
  EXPECT_EQ(Call(ZQSDK_TrackingIOLib::trackingIO_purchaseEvent, std::optional(free)),
            (Failures{{10102, "trackingIO_purchaseEvent --> Parameters are missing,payment must >0"}}));
  ZQSDK_JGPush_2Engine_jgPush_tag noTags;
  EXPECT_EQ(Call(ZQSDK_JGPushLib::jgPush_addTags, std::optional(noTags)).size(), 1u) << "an empty list is missing";
  // Without a failure callback a parameter failure is silent, and still sends nothing.
  const auto before = NativeSdk::Received().size();
  ZQSDK_VKLib::vk_share(std::nullopt, nullptr, nullptr);
  EXPECT_EQ(NativeSdk::Received().size(), before);
}

TEST_F(ComponentLibsTest, ArgumentsGoOutInFieldOrderWithBaseFieldsFirst) {
  ASSERT_TRUE(Start(Components("0.9.99.9")));
  Settle();
  NativeSdk::Clear();
  struct Case {
    std::function<void()> send;
    std::string request, args;
  };
  ZQSDK_Adjust_2SDK_adjust_purchaseEvent adjust = Full<ZQSDK_Adjust_2SDK_adjust_purchaseEvent>();
  adjust.ext = "say \"hi\"\n\\ 你好";
  ZQSDK_TrackingIO_2SDK_trackingIO_purchaseEvent tio = Full<ZQSDK_TrackingIO_2SDK_trackingIO_purchaseEvent>();
  tio.payment = 4.99f;
  ZQSDK_AppLovin_2SDK_maxAd_banner banner{"unit", -2, 1.5f, 0, 320, 50};
  ZQSDK_WebView_2SDK_webView_show page;
  page.url = "https://example.test/?a=1&b=2";
  ZQSDK_ZQAcc_2SDK_zqacc_userInfo zq{"zh_TW", "tok"};
  ZQSDK_JGPush_2Engine_jgPush_tag tags{{"a", "b"}};
  ZQSDK_JGPush_2Engine_jgPush_local local{"t", "", "b", "", 9007199254740993};
  const std::vector<Case> cases = {
      {[&] { ZQSDK_AdjustLib::adjust_purchaseEvent(adjust, nullptr, nullptr); }, "adjust/purchaseEvent",
       R"({"app_order_id":"v-app_order_id","payment":"v-payment","payment_code":"v-payment_code",)"
       R"("platfrom_region":"v-platfrom_region","uid":"v-uid","ext":"say \"hi\"\n\\ 你好","event_key":"v-event_key",)"
       R"("callbackId":"v-callbackId"})"},
      {[&] { ZQSDK_TrackingIOLib::trackingIO_purchaseEvent(tio, nullptr, nullptr); }, "trackingIO/purchaseEvent",
       R"({"app_order_id":"v-app_order_id","payment":4.99,"payment_code":"v-payment_code",)"
       R"("platfrom_region":"v-platfrom_region","paymentType":"v-paymentType","uid":"v-uid","ext":"v-ext"})"},
      {[&] { ZQSDK_AppLovinLib::maxAd_banner(banner, nullptr, nullptr); }, "maxAd/banner",
       R"({"adUnitId":"unit","retryNum":-2,"offx":1.5,"offy":0.0,"width":320.0,"height":50.0})"},
      {[&] { ZQSDK_WebViewLib::webView_show(page, nullptr, nullptr); }, "webView/show",
       R"({"title":"","url":"https://example.test/?a=1&b=2","isEncoding":false,"orientation":0,"isNavBar":true})"},
      {[&] { ZQSDK_ZQAccLib::zqacc_userInfo(zq, nullptr, nullptr); }, "zqacc/userInfo", R"({"lan":"zh-TW","zq_token":"tok"})"},
      {[&] { ZQSDK_JGPushLib::jgPush_addTags(tags, nullptr, nullptr); }, "jgPush/addTags", R"({"tags":["a","b"]})"},
      {[&] { ZQSDK_JGPushLib::jgPush_local(local, nullptr, nullptr); }, "jgPush/local",
       R"({"title":"t","subTitle":"","body":"b","userInfo":"","timeInterval":9007199254740993})"},
      {[&] { ZQSDK_MobPushLib::noti_removeLocal(std::nullopt, nullptr, nullptr); }, "noti/removeLocal",
       R"({"push_id":""})"},
      {[&] { ZQSDK_MobPushLib::noti_addTags("x,y", nullptr, nullptr); }, "noti/addTags", R"({"tag":"x,y"})"},
      {[&] { ZQSDK_AIHelpLib::aihelp_updateLan("zh_CN", nullptr, nullptr); }, "aihelp/updateLan", R"({"lan":"zh-CN"})"},
      {[&] { ZQSDK_JGPushLib::jgPush_setUserLan("zh_TW", nullptr, nullptr); }, "jgPush/setUserLan", "zh-Hant"},
      {[&] { ZQSDK_JGPushLib::jgPush_setUserLan("zh-CN", nullptr, nullptr); }, "jgPush/setUserLan", "zh-Hans"},
      {[&] { ZQSDK_JGPushLib::jgPush_setUserLan("ko", nullptr, nullptr); }, "jgPush/setUserLan", "ko"},
      {[&] { ZQSDK_JGPushLib::jgPush_removeLocal("", nullptr, nullptr); }, "jgPush/removeLocal", ""},
      {[&] { ZQSDK_AppsflyerLib::appsflyer_uid(nullptr, nullptr); }, "appsflyer/uid", ""},
  };
  // The other records, filled by Full(): their member order is the field order of the Part.
  auto full = [](auto& op) {
    using Arg = typename std::remove_cvref_t<decltype(op)>::ArgType;
    return [&op] { op(Full<Arg>(), nullptr, nullptr); };
  };
  const std::vector<Case> records = {
      {full(ZQSDK_FirebaseLib::firebase_purchaseEvent), "firebase/purchaseEvent",
       R"({"app_order_id":"v-app_order_id","payment":"v-payment","payment_code":"v-payment_code",)"
       R"("platfrom_region":"v-platfrom_region","uid":"v-uid","ext":"v-ext"})"},
      {full(ZQSDK_FacebookLib::facebook_customEvent), "facebook/customEvent",
       R"({"event_key":"v-event_key","platfrom_region":"v-platfrom_region","uid":"v-uid","ext":"v-ext"})"},
      {full(ZQSDK_FacebookLib::facebook_shareImg), "facebook/shareImg", R"({"img_path":"v-img_path"})"},
      {full(ZQSDK_FacebookLib::facebook_shareLink), "facebook/shareLink", R"({"link":"v-link","link_show":"v-link_show"})"},
      {full(ZQSDK_VKLib::vk_share), "vk/share",
       R"({"text":"v-text","link_url":"v-link_url","link_show":"v-link_show","img_path":"v-img_path"})"},
      {full(ZQSDK_AdjustLib::adjust_customEvent), "adjust/customEvent",
       R"({"event_key":"v-event_key","platfrom_region":"v-platfrom_region","uid":"v-uid","ext":"v-ext",)"
       R"("callbackId":"v-callbackId"})"},
      {full(ZQSDK_TrackingIOLib::trackingIO_customEvent), "trackingIO/customEvent",
       R"({"event_key":"v-event_key","platfrom_region":"v-platfrom_region","uid":"v-uid","ext":"v-ext"})"},
      {full(ZQSDK_AppLovinLib::maxAd_interstitial), "maxAd/interstitial", R"({"adUnitId":"v-adUnitId","retryNum":1})"},
      {full(ZQSDK_AppLovinLib::maxAd_rewarded), "maxAd/rewarded",
       R"({"adUnitId":"v-adUnitId","retryNum":1,"preLoad":true})"},
      {full(ZQSDK_AppLovinLib::maxAd_mrec), "maxAd/mrec",
       R"({"adUnitId":"v-adUnitId","retryNum":1,"offx":1.0,"offy":1.0,"width":1.0,"height":1.0})"},
      {full(ZQSDK_ToponLib::topon_rewarded), "topon/rewarded", R"({"placementId":"v-placementId","preLoad":1})"},
      {full(ZQSDK_MobPushLib::noti_local), "noti/local",
       R"({"title":"v-title","subTitle":"v-subTitle","body":"v-body","userInfo":"v-userInfo","timeInterval":1})"},
      {full(ZQSDK_AIHelpLib::aihelp_setUserInfo), "aihelp/setUserInfo",
       R"({"user_name":"v-user_name","user_id":"v-user_id","server_id":"v-server_id","userTags":"v-userTags",)"
       R"("customData":"v-customData"})"},
      {full(ZQSDK_AIHelpLib::aihelp_showRPA), "aihelp/showRPA", R"({"entranceId":"v-entranceId","welcomeMsg":"v-welcomeMsg"})"},
  };
  std::vector<Case> all = cases;
  all.insert(all.end(), records.begin(), records.end());
  for (const auto& c : all) {
    NativeSdk::Clear();
    c.send();
    const auto received = NativeSdk::Received();
    ASSERT_EQ(received.size(), 1u) << c.request;
    EXPECT_EQ(received[0].mainOrder + "/" + received[0].subOrder, c.request);
    EXPECT_EQ(received[0].args, c.args) << c.request;
    EXPECT_NE(received[0].callbackId, 0) << c.request << " waits for its reply";
  }
}

TEST_F(ComponentLibsTest, ANativeComponentBelowItsMinimumIsReportedStoredAndLeavesItsLibraryUnready) {
  ASSERT_TRUE(Start(Components("0.0.0.0")));
  EXPECT_TRUE(initResults.front().first) << "a version failure is reported, it does not fail the start-up";
  int withNative = 0;
  ZQSDK_ComponentLibraries::ForEach([&]<class Lib>() {
    const ZQSDK_ComponentLibrary& lib = Lib::library;
    const std::string tag = lib.def().tag;
    if (!lib.def().native) {
      EXPECT_TRUE(lib.ready()) << tag << " requires no native version";
      return;
    }
    ++withNative;
    EXPECT_FALSE(lib.ready()) << tag;
    const std::string stored = ZQSDK_Tool_Lib::getComponentErrorMsg(tag);
    EXPECT_EQ(stored.rfind("【Engine_Dependence_Platform】组件【" + tag + "】依赖组件【" + tag + "】失败。", 0), 0u) << stored;
    EXPECT_NE(std::find(logic->errors.begin(), logic->errors.end(), std::pair<std::int32_t, std::string>{10303, stored}),
              logic->errors.end())
        << tag;
    // Its operations now fail with what was stored.
    Failures f;
    auto callFirst = [&](const auto& op) {
      using Op = std::remove_cvref_t<decltype(op)>;
      if (f.empty() && !kUnchecked.count(op.row().name)) f = Call(op, FullArg<Op>());
    };
    Lib::Ops(callFirst);
    if (!f.empty()) {
      EXPECT_EQ(f, (Failures{{10002, stored}})) << tag;
    }
  });
  EXPECT_EQ(withNative, 19);
}

TEST_F(ComponentLibsTest, EveryOperationIsReachedByName) {
  ASSERT_TRUE(Start(Components("0.9.99.9")));
  Settle();
  ForEachOp([&](const auto& op) {
    const std::string cls = op.library().def().className;
    EXPECT_TRUE(ZQSDK_MethodUtil::HasMethod(cls, op.row().name)) << cls << "." << op.row().name;
    if (op.library().def().ownsInit) {
      EXPECT_TRUE(ZQSDK_MethodUtil::HasMethod(cls, "init")) << cls;
    }
  });
  // A record result by name arrives as the record; a wrong argument is the caller's error.
  std::any result;
  ZQSDK_MethodUtil::Invoke_ZQSDKMethod("ZQSDK_AppLovinLib", "maxAd_rewarded", [&](const std::any& r) { result = r; },
                                       nullptr, nullptr);
  Failures f;
  const std::any wrong = 7;
  ZQSDK_MethodUtil::Invoke_ZQSDKMethod(
      "ZQSDK_VKLib", "vk_share", nullptr, [&](std::int32_t c, const std::string& t) { f.emplace_back(c, t); }, &wrong);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].first, 990001);
  const std::any tags = ZQSDK_JGPush_2Engine_jgPush_tag{{"t1"}};
  ZQSDK_MethodUtil::Invoke_ZQSDKMethod("ZQSDK_JGPushLib", "jgPush_addTags", nullptr, nullptr, &tags);
  std::any got;
  ZQSDK_MethodUtil::Invoke_ZQSDKMethod("ZQSDK_JGPushLib", "jgPush_getTags", [&](const std::any& r) { got = r; }, nullptr,
                                       nullptr);
  Settle();
  EXPECT_FALSE(result.has_value()) << "maxAd_rewarded needs its adUnitId";
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(std::any_cast<ZQSDK_JGPush_2Engine_jgPush_tag>(got).tags, std::vector<std::string>{"t1"});
}

TEST(ComponentLanguages, DisplayNamesAreBoundToEveryCode) {
  const std::vector<std::pair<E_ZQSDK_LanType, std::string>> cases = {
      {E_ZQSDK_LanType::en, "英语"},
      {E_ZQSDK_LanType::zh_TW, "中文繁体"},
      {E_ZQSDK_LanType::ru, "Россия(俄语)"},
      {E_ZQSDK_LanType::tl, "塔加路语（菲律宾语）"}};
  for (auto& [v, name] : cases) EXPECT_EQ(ZQSDK_EnumUtil::GetBindString(v), name);
  EXPECT_EQ(static_cast<int>(E_ZQSDK_LanType::tl), 28);
  EXPECT_STREQ(EnumName(E_ZQSDK_LanType::my), "my");
}

}  // namespace
}  // namespace sdktest
