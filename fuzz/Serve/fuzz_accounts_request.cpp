// The account service's request handling: any route and body gets a JSON answer with a
// code, and never crashes or throws. The first byte picks the route, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tools/serve/AccountService.h"

namespace {

Tools::Serve::AccountService& Service() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("t7-fuzz-accounts-" + std::to_string(::getpid()) + ".db")).string();
  static Tools::Serve::AccountService service([] {
    Tools::Serve::AccountServiceOptions o;
    o.database = path;
    return o;
  }());
  return service;
}

constexpr const char* kRoutes[] = {"/api/accountLogin/guest", "/api/accountLogin/facebook", "/api/user/login",
                                   "/api/user/autoLogin",    "/api/user/accountBind",      "/api/user/del",
                                   "/api/mobile/verifyCode", "/api/mobile/verifyCodeByImgCode", "/api/order/createOrder",
                                   "/api/orderVerify/google", "/api/orderVerify/apple",    "/api/trace/gameStep",
                                   "/api/translation/google", "/api/nope",                 "/api/", "/api/a/b/c"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string route = kRoutes[data[0] % (sizeof kRoutes / sizeof *kRoutes)];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  auto answer = Service().Handle("POST", route, body);
  if (!answer.body.is_object() || !answer.body.contains("code")) __builtin_trap();
  return 0;
}
