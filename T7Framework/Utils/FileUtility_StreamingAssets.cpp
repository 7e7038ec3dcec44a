// Access to the packaged data directory, which on some platforms lies inside the
// application package and can only be read through a request, never opened as a file.
#include <filesystem>
#include <system_error>

#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/Net/Http.h"
#include "Engine/Net/Probe.h"
#include "Engine/Net/Uri.h"
#include "T7Framework/Utils/FileUtility.h"

namespace T7Framework::Utils {

namespace fs = std::filesystem;

bool FileUtility::IsExistInStreamingAssets(const std::string& path) {
  auto probeFile = fs::path(Engine::Application::persistentDataPath()) / ("check_exist_" + fs::path(path).stem().string() + ".bytes");
  std::error_code ec;
  fs::remove(probeFile, ec);

  Engine::Net::ProbeOptions probe;
  probe.url = Engine::Net::ToAbsoluteUri(path);
  probe.stopAtFirstByte = true;
  probe.saveTo = probeFile;
  auto result = Engine::Net::BlockingProbe(probe);

  fs::remove(probeFile, ec);
  return result.bytesReceived > 0;
}

Engine::Async::Task<std::string> FileUtility::ReadTextFromStreamingAssets(const std::string& path) {
  // Copied before the first suspension: the caller's text need not outlive the request.
  const std::string address = path;
  std::string text;
  std::string error;
  try {
    auto request = Engine::Net::HttpRequest::Get(Engine::Net::ToAbsoluteUri(address));
    co_await request->Send();
    if (request->errorKind() == Engine::Net::ErrorKind::None && request->error().empty())
      text = request->text();
    else
      error = request->error();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) {
    Engine::Debug::LogError("Can't copy version file from streaming asset path to persistent path!:" + error);
    co_return std::string();
  }
  co_return text;
}

}  // namespace T7Framework::Utils
