#include "tools/nativesdk/WebApi.h"

#include <curl/curl.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Tools::NativeSdk {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::int32_t kNetError = 30001, kUnreadable = 30002;

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::size_t Append(char* data, std::size_t size, std::size_t n, void* out) {
  auto* s = static_cast<std::string*>(out);
  // An answer this large is not the service's; stop reading it.
  if (s->size() + size * n > (4u << 20)) return 0;
  s->append(data, size * n);
  return size * n;
}

}  // namespace

bool IsWebApiGroup(const std::string& m) {
  return m == "accountLogin" || m == "user" || m == "mobile" || m == "order" || m == "orderVerify" || m == "trace" ||
         m == "net" || m == "translation";
}

std::int32_t WebApiFailCode(const std::string& m) {
  if (m == "trace") return 30302;
  if (m == "net" || m == "translation") return 30303;
  if (m == "mobile") return 30304;
  return 30301;
}

std::string WebApiBody(const std::string& mainOrder, const std::string& subOrder, const std::string& args) {
  if (args.empty()) return "{}";
  // The one operation whose argument is a bare text: the user token.
  if (mainOrder == "user" && subOrder == "zqServiceLogin") return Dump(Json{{"token", args}});
  Json j = Json::parse(args, nullptr, false);
  if (j.is_object()) return args;
  return Dump(Json{{"value", args}});
}

std::pair<std::int32_t, std::string> WebApiReply(const std::string& mainOrder, const std::string& transportError,
                                                 long status, const std::string& body) {
  if (!transportError.empty()) return {kNetError, transportError};
  Json j = Json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("code") || !j["code"].is_number_integer())
    return {kUnreadable, "the web service's answer (HTTP " + std::to_string(status) + ") does not read"};
  const auto code = j["code"].get<std::int64_t>();
  if (code == 200 && status == 200) {
    if (!j.contains("data")) return {kUnreadable, "the web service's answer has no data"};
    const Json& data = j["data"];
    return {0, data.is_string() ? data.get<std::string>() : Dump(data)};
  }
  Json err{{"code", code}, {"msg", j.contains("msg") && j["msg"].is_string() ? j["msg"].get<std::string>() : ""}};
  return {WebApiFailCode(mainOrder), Dump(err)};
}

struct WebApiClient::Impl {
  struct Call {
    std::int64_t id;
    std::string mainOrder, subOrder, args;
  };
  std::string base;
  Deliver deliver;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<Call> calls;
  std::atomic<bool> stopping{false};
  std::vector<std::thread> workers;

  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Impl*>(self)->stopping.load() ? 1 : 0;
  }

  void Work() {
    // One handle per worker keeps its connection to the service alive between calls.
    CURL* curl = curl_easy_init();
    for (;;) {
      Call c;
      {
        std::unique_lock guard(lock);
        wake.wait(guard, [&] { return stopping || !calls.empty(); });
        if (stopping) break;
        c = std::move(calls.front());
        calls.pop_front();
      }
      const std::string url = base + "/api/" + c.mainOrder + "/" + c.subOrder;
      const std::string body = WebApiBody(c.mainOrder, c.subOrder, c.args);
      std::string answer;
      curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
      curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
      curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
      curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
      const CURLcode rc = curl_easy_perform(curl);
      curl_slist_free_all(headers);
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      if (stopping) break;
      auto [code, content] =
          WebApiReply(c.mainOrder, rc == CURLE_OK ? "" : std::string("no connection to the web service: ") + curl_easy_strerror(rc),
                      status, answer);
      deliver(c.id, code, std::move(content));
    }
    curl_easy_cleanup(curl);
  }
};

WebApiClient::WebApiClient(std::string baseUrl, Deliver deliver) : impl_(std::make_unique<Impl>()) {
  static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)curlReady;
  while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
  impl_->base = std::move(baseUrl);
  impl_->deliver = deliver;
  // A phone's layer serves several calls at once; so does this one.
  for (int i = 0; i < 4; ++i) impl_->workers.emplace_back([this] { impl_->Work(); });
}

WebApiClient::~WebApiClient() {
  {
    std::lock_guard guard(impl_->lock);
    impl_->stopping = true;
    impl_->calls.clear();
  }
  impl_->wake.notify_all();
  for (auto& t : impl_->workers) t.join();
}

void WebApiClient::Send(std::int64_t callbackId, const std::string& mainOrder, const std::string& subOrder,
                        const std::string& args) {
  {
    std::lock_guard guard(impl_->lock);
    impl_->calls.push_back({callbackId, mainOrder, subOrder, args});
  }
  impl_->wake.notify_one();
}

}  // namespace Tools::NativeSdk
