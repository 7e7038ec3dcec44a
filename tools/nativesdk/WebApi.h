#pragma once
// The desktop native layer's client of the account service: each web-service request of
// the shell becomes one POST to "<base>/api/<mainOrder>/<subOrder>" on a worker thread, and
// its answer comes back on the frame thread (through NativeSdk::Post) as the reply a phone's
// layer gives: the result on success; on failure a code of the shell's web API table with
// the service's {"code","msg"} object (login and payment calls 30301, traces 30302, tools
// 30303, mobile codes 30304), 30001 when the service cannot be reached and 30002 when its
// answer does not read. Nothing of a request or an answer is logged.
#include <cstdint>
#include <memory>
#include <string>

namespace Tools::NativeSdk {

// Whether the web service answers this request group.
bool IsWebApiGroup(const std::string& mainOrder);

// The failure code of a group's refused call.
std::int32_t WebApiFailCode(const std::string& mainOrder);

// The JSON body sent for a request's argument text.
std::string WebApiBody(const std::string& mainOrder, const std::string& subOrder, const std::string& args);

// (code, content) of an HTTP answer: `transportError` non-empty when none arrived.
std::pair<std::int32_t, std::string> WebApiReply(const std::string& mainOrder, const std::string& transportError,
                                                 long status, const std::string& body);

class WebApiClient {
 public:
  // Delivers each reply as (callbackId, code, content), from a worker thread.
  using Deliver = void (*)(std::int64_t callbackId, std::int32_t code, std::string content);
  WebApiClient(std::string baseUrl, Deliver deliver);
  // Abandons waiting calls and joins the workers; a call in flight is cut short.
  ~WebApiClient();
  WebApiClient(const WebApiClient&) = delete;
  WebApiClient& operator=(const WebApiClient&) = delete;

  void Send(std::int64_t callbackId, const std::string& mainOrder, const std::string& subOrder, const std::string& args);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Tools::NativeSdk
