// T7Framework.Network.DownloadInfo and T7Framework.Network.DownloadTask as the scripts see
// them (the scripts' names keep the Network table, whatever the C++ namespace). Handlers are Lua functions given the task (and the length or count); nil leaves a
// handler unset. A task's record is handed out as a copy: assign `mInfo` to change it.
//
// A record may be built and changed freely; Start, where the files are first touched,
// refuses a target or temporary file outside the persistent data folder and a file address
// outside the data folders (Engine/Core/ScriptPaths.h).
#include "Engine/Core/ScriptPaths.h"
#include "Engine/Lua/Class.h"
#include "Engine/Net/ScriptAddress.h"
#include "T7Framework/Asset/DownloadTask.h"

namespace T7Framework::Asset {
namespace {

using Ptr = DownloadTask::Ptr;

void StartChecked(DownloadTask& t) {
  if (t.mInfo) {
    constexpr std::string_view what = "DownloadTask.Start";
    // An empty one is Start's own error to report.
    const DownloadInfo& info = *t.mInfo;
    for (const std::string* path : {&info.LocalPath, &info.TempPath()})
      if (!path->empty()) Engine::CheckScriptPath(what, *path, Engine::ScriptAccess::Write);
    Engine::Net::CheckScriptAddress(what, t.mInfo->RemoteUrl, Engine::Net::BareAddress::Network);
  }
  t.Start();
}

void BindDownloadTask(lua_State* L) {
  using I = DownloadInfo;
  Engine::Lua::Class<I>(L, "T7Framework.Network.DownloadInfo")
      .Factory([](std::string remoteUrl, std::optional<std::string> localPath) {
        return std::make_shared<I>(std::move(remoteUrl), localPath.value_or(""));
      })
      .Property("RemoteUrl", &I::RemoteUrl)
      .Property("LocalPath", &I::LocalPath)
      .Property("TempPath", [](I& i) { return i.TempPath(); })
      .Method("SetRemoteUrl", [](I& i, std::string url) { return &i.SetRemoteUrl(std::move(url)); })
      .Method("SetLocalPath", [](I& i, std::string path) { return &i.SetLocalPath(std::move(path)); });

  using T = DownloadTask;
  Engine::Lua::Class<T>(L, "T7Framework.Network.DownloadTask")
      .Static("Create",
              [](const I& info, T::HeadHandler onHead, T::DataHandler onData, T::CompleteHandler onDone) {
                return T::Create(info, std::move(onHead), std::move(onData), std::move(onDone));
              })
      .Static("Create",
              [](std::string remoteUrl, std::string localPath, T::HeadHandler onHead, T::DataHandler onData,
                 T::CompleteHandler onDone) {
                return T::Create(std::move(remoteUrl), std::move(localPath), std::move(onHead), std::move(onData),
                                 std::move(onDone));
              })
      .Static("Remove", [](const Ptr& task) { T::Remove(task); })
      .StaticProperty("PoolSize", [] { return static_cast<std::int64_t>(T::PoolSize()); })
      .Constant("HEAD_TIME_OUT", T::HEAD_TIME_OUT)
      .Method("Init", [](T& t, const I& info) { t.Init(info); })
      .Method("Init", [](T& t, std::string remoteUrl, std::string localPath) {
        t.Init(std::move(remoteUrl), std::move(localPath));
      })
      .Method("Start", &StartChecked)
      .Method("Dispose", &T::Dispose)
      .Method("SetExpected", [](T& t, std::int64_t size, std::string md5) { t.expected = T::Expected{size, std::move(md5)}; })
      .Property("IsRunning", [](T& t) { return t.IsRunning(); })
      .Property(
          "mInfo", [](T& t) { return t.mInfo; }, [](T& t, std::optional<I> info) { t.mInfo = std::move(info); })
      .Property("LoadedLength", &T::LoadedLength)
      .Property("error", &T::error)
      .Property("isDone", &T::isDone)
      .Property(
          "onHeadRequest", [](T& t) { return static_cast<bool>(t.onHeadRequest); },
          [](T& t, T::HeadHandler fn) { t.onHeadRequest = std::move(fn); })
      .Property(
          "onReceiveData", [](T& t) { return static_cast<bool>(t.onReceiveData); },
          [](T& t, T::DataHandler fn) { t.onReceiveData = std::move(fn); })
      .Property(
          "onComplete", [](T& t) { return static_cast<bool>(t.onComplete); },
          [](T& t, T::CompleteHandler fn) { t.onComplete = std::move(fn); });
}

const Engine::Lua::AutoBind g_bind("DownloadTask", &BindDownloadTask);

}  // namespace
}  // namespace T7Framework::Asset
