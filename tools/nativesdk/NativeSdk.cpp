#include "tools/nativesdk/NativeSdk.h"

#include <deque>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Native/JavaBridge.h"
#include "tools/nativesdk/StandIns.h"
#include "tools/nativesdk/WebApi.h"

namespace Tools::NativeSdk {
namespace {

using Json = nlohmann::ordered_json;
using Engine::Native::JavaArg;
using Engine::Native::JavaBridge;
using Engine::Native::JavaException;
using Engine::Native::JavaObject;
using Engine::Native::JavaProxy;

constexpr const char* kProxyClass = "com.quillrest.zqsdk_engine.ZQSDK_Engine_CallBack_Proxy";
constexpr const char* kProxyInterface = "com.quillrest.sdk_common_lib.ZQSDK_Common._IZQSDK_CallBack_Proxy";
constexpr const char* kReceiverObject = "ZQSDK";

struct Delivery {
  std::int64_t dueFrame;
  Entry entry;
  std::string text;
};

struct State {
  bool installed = false;
  Profile profile;
  std::vector<ReceivedRequest> received;
  std::deque<Delivery> queue;
  std::shared_ptr<JavaProxy> proxy;
  int hook = 0;
  // Deliveries posted from other threads, taken into the queue by the frame thread.
  std::mutex postedLock;
  std::vector<std::pair<Entry, std::string>> posted;
  // With a web API address: the service's client and the outside account and store stand-ins.
  std::unique_ptr<WebApiClient> web;
  std::unique_ptr<StandIns> standIns;
};

State& S() {
  static State s;
  return s;
}

std::int64_t Frame() { return static_cast<std::int64_t>(Engine::Time::frameCount()); }

void Enqueue(Entry entry, std::string text, int delay) {
  S().queue.push_back({Frame() + std::max(delay, 1), entry, std::move(text)});
}

std::string ReplyText(std::int32_t code, std::int64_t id, const std::string& content) {
  Json j = Json::object();
  j["code"] = code;
  j["callbackId"] = id;
  j["content"] = content;
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Deliver(const Delivery& d) {
  static constexpr const char* kProxyMethods[] = {"onSDKDealDone", "onSDKDealFail", "onZQSDKError", "onZQSDKMsg"};
  static constexpr const char* kObjectMethods[] = {"ReceivePlatformReceipt", "onZQPhoneError", "onRecZQPhoneMsg"};
  try {
    const int e = static_cast<int>(d.entry);
    if (e <= static_cast<int>(Entry::Message)) {
      if (auto proxy = S().proxy) {
        proxy->Invoke(kProxyMethods[e], d.text);
        return;
      }
      // No proxy yet: the scene object takes the same deliveries.
      const int byName = d.entry == Entry::DealDone || d.entry == Entry::DealFail ? 0 : e - 1;
      Engine::Native::CallOnObject(kReceiverObject, kObjectMethods[byName], d.text);
    } else {
      Engine::Native::CallOnObject(kReceiverObject, kObjectMethods[e - static_cast<int>(Entry::Receipt)], d.text);
    }
  } catch (const std::exception& ex) {
    Engine::Debug::LogError(std::string("native SDK: a delivery failed in its receiver: ") + ex.what());
  }
}

void Pump() {
  auto& s = S();
  {
    std::lock_guard guard(s.postedLock);
    for (auto& [entry, text] : s.posted) Enqueue(entry, std::move(text), 1);
    s.posted.clear();
  }
  const std::int64_t now = Frame();
  std::vector<Delivery> due;
  for (auto it = s.queue.begin(); it != s.queue.end();) {
    if (it->dueFrame <= now) {
      due.push_back(std::move(*it));
      it = s.queue.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& d : due) {
    if (!S().installed) return;
    Deliver(d);
  }
}

// The answer a request gets from the profile: (code, content), or nothing for a request
// the profile cannot answer in its own terms.
std::pair<std::int32_t, std::string> DefaultAnswer(const ReceivedRequest& r, const std::string* tag) {
  const Profile& p = S().profile;
  const std::string request = r.mainOrder + "/" + r.subOrder;
  if (request == "zq/componentInfo") {
    Json list = Json::array();
    for (const auto& c : p.components)
      list.push_back({{"status", c.status}, {"version", c.version}, {"tag", c.tag}, {"mark", c.mark},
                      {"mark2", c.mark2}, {"mark3", c.mark3}});
    return {0, Json{{"component", list}}.dump()};
  }
  if (request == "sys/info") {
    if (!tag) return {1, "sys/info: no tag"};
    if (const std::string* v = p.Info(*tag)) return {0, *v};
    return {1, "sys/info: the profile has no \"" + *tag + "\""};
  }
  if (request == "sys/version") {
    if (!tag) return {1, "sys/version: no tag"};
    const Component* c = p.FindComponent(*tag);
    if (!c) return {1, "sys/version: no component \"" + *tag + "\""};
    // The four numbers of the version text; parts that are not numbers read as 0.
    int n[4] = {0, 0, 0, 0};
    std::size_t start = 0;
    for (int i = 0; i < 4 && start <= c->version.size(); ++i) {
      std::size_t dot = c->version.find('.', start);
      std::string part = c->version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      try {
        n[i] = std::stoi(part);
      } catch (const std::exception&) {
        n[i] = 0;
      }
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    return {0, Json{{"majorV", n[0]}, {"minorV", n[1]}, {"buildV", n[2]}, {"fixV", n[3]}}.dump()};
  }
  if (const std::string* v = p.Result(request)) return {0, *v};
  return {0, ""};
}

void Answer(const ReceivedRequest& r) {
  if (r.callbackId == 0) return;
  std::optional<std::string> tag;
  if (!r.args.empty() && r.args.front() == '{') {
    Json args = Json::parse(r.args, nullptr, false);
    if (args.is_object() && args.contains("tag") && args["tag"].is_string()) tag = args["tag"].get<std::string>();
  }
  const Rule* rule = S().profile.Match(r.mainOrder, r.subOrder, tag ? &*tag : nullptr);
  std::pair<std::int32_t, std::string> answer;
  int delay = 1;
  int count = 1;
  if (rule) {
    delay = rule->delay;
    count = rule->answer == AnswerCount::None ? 0 : rule->answer == AnswerCount::Twice ? 2 : 1;
    if (rule->failCode)
      answer = {*rule->failCode, rule->failMessage};
    else if (rule->result)
      answer = {0, *rule->result};
    else
      answer = DefaultAnswer(r, tag ? &*tag : nullptr);
  } else if (S().web && IsWebApiGroup(r.mainOrder)) {
    S().web->Send(r.callbackId, r.mainOrder, r.subOrder, r.args);
    return;
  } else if (const std::string* given = S().profile.Result(r.mainOrder + "/" + r.subOrder)) {
    answer = {0, *given};
  } else if (auto standIn = S().standIns->Answer(r.mainOrder, r.subOrder, r.args)) {
    answer = std::move(*standIn);
  } else {
    answer = DefaultAnswer(r, tag ? &*tag : nullptr);
  }
  const std::string text = ReplyText(answer.first, r.callbackId, answer.second);
  for (int i = 0; i < count; ++i) Enqueue(answer.first == 0 ? Entry::DealDone : Entry::DealFail, text, delay + i);
}

class Activity final : public JavaObject {
 public:
  void Call(const std::string& method, const std::vector<JavaArg>& args) override {
    if (method != "engineCallFunc") throw JavaException("java.lang.NoSuchMethodError: engineCallFunc expected, got " + method);
    if (args.size() != 1 || !std::holds_alternative<std::string>(args[0]))
      throw JavaException("engineCallFunc takes one text");
    ReceivedRequest r;
    r.text = std::get<std::string>(args[0]);
    {
      Json j = Json::parse(r.text, nullptr, false);
      if (j.is_object()) {
        auto text = [&](const char* k) {
          return j.contains(k) && j[k].is_string() ? j[k].get<std::string>() : std::string();
        };
        r.mainOrder = text("mainOrder");
        r.subOrder = text("subOrder");
        r.args = text("args");
        if (j.contains("callbackId") && j["callbackId"].is_number_integer()) r.callbackId = j["callbackId"].get<std::int64_t>();
        r.parsed = true;
      }
    }
    S().received.push_back(r);
    if (!r.parsed) {
      Engine::Debug::LogWarning("native SDK: a request that is not a JSON object: " + r.text);
      return;
    }
    Answer(r);
  }
};

class CallbackProxyHolder final : public JavaObject {
 public:
  void Call(const std::string& method, const std::vector<JavaArg>& args) override {
    if (method != "registerCallBack") throw JavaException("java.lang.NoSuchMethodError: " + method);
    if (args.size() != 1 || !std::holds_alternative<std::shared_ptr<JavaProxy>>(args[0]))
      throw JavaException("registerCallBack takes one callback object");
    auto proxy = std::get<std::shared_ptr<JavaProxy>>(args[0]);
    if (!proxy || proxy->interfaceName() != kProxyInterface)
      throw JavaException(std::string("registerCallBack takes a ") + kProxyInterface);
    S().proxy = std::move(proxy);
  }
};

}  // namespace

void NativeSdk::Install(Profile profile) {
  Uninstall();
  auto& s = S();
  s.profile = std::move(profile);
  s.installed = true;
  Engine::Native::JavaClassDef player;
  player.staticFields[Engine::Native::kCurrentActivityField] = std::make_shared<Activity>();
  JavaBridge::RegisterClass(Engine::Native::kPlayerClass, std::move(player));
  Engine::Native::JavaClassDef proxy;
  proxy.construct = [] { return std::make_shared<CallbackProxyHolder>(); };
  JavaBridge::RegisterClass(kProxyClass, std::move(proxy));
  if (!s.profile.webApi.empty()) {
    s.web = std::make_unique<WebApiClient>(s.profile.webApi, [](std::int64_t id, std::int32_t code, std::string content) {
      NativeSdk::Post(code == 0 ? Entry::DealDone : Entry::DealFail, ReplyText(code, id, content));
    });
  }
  s.standIns = std::make_unique<StandIns>(&s.profile);
  s.hook = Engine::FrameLoop::Main().Add(Engine::FramePhase::Update, &Pump);
}

void NativeSdk::Uninstall() {
  auto& s = S();
  if (!s.installed) return;
  Engine::FrameLoop::Main().Remove(s.hook);
  JavaBridge::UnregisterClass(Engine::Native::kPlayerClass);
  JavaBridge::UnregisterClass(kProxyClass);
  // Joined first: a worker finishing a call posts into the state cleared below.
  s.web.reset();
  s.standIns.reset();
  s.installed = false;
  s.hook = 0;
  s.proxy.reset();
  s.queue.clear();
  s.received.clear();
  s.profile = Profile{};
  std::lock_guard guard(s.postedLock);
  s.posted.clear();
}

bool NativeSdk::Installed() { return S().installed; }

std::vector<ReceivedRequest> NativeSdk::Received() { return S().received; }

std::size_t NativeSdk::Pending() {
  std::lock_guard guard(S().postedLock);
  return S().queue.size() + S().posted.size();
}

void NativeSdk::Clear() {
  auto& s = S();
  s.received.clear();
  s.queue.clear();
  std::lock_guard guard(s.postedLock);
  s.posted.clear();
}

void NativeSdk::PushMessage(const std::string& mainOrder, const std::string& subOrder, const std::string& msg,
                            int delayFrames) {
  Json j{{"mainOrder", mainOrder}, {"subOrder", subOrder}, {"msg", msg}};
  Enqueue(Entry::Message, j.dump(-1, ' ', false, Json::error_handler_t::replace), delayFrames);
}

void NativeSdk::PushError(std::int32_t errCode, const std::string& errMsg, int delayFrames) {
  Json j{{"errCode", errCode}, {"errMsg", errMsg}};
  Enqueue(Entry::Error, j.dump(-1, ' ', false, Json::error_handler_t::replace), delayFrames);
}

void NativeSdk::PushRaw(Entry entry, const std::string& text, int delayFrames) { Enqueue(entry, text, delayFrames); }

void NativeSdk::Post(Entry entry, std::string text) {
  std::lock_guard guard(S().postedLock);
  S().posted.emplace_back(entry, std::move(text));
}

void NativeSdk::ResetState() { Uninstall(); }

}  // namespace Tools::NativeSdk
