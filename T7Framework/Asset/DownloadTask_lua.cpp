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

// The scripts' Start goes through here instead of straight to DownloadTask::Start. The record can
// change between Create and Start, through Init or a new mInfo, so only its state at this moment
// counts. The results of the checks are not looked at, so a refusal has to leave as an exception,
// and the transfer then never begins.
void StartChecked(DownloadTask& t) {
  // Without a record there is nothing to check, and Start itself throws std::logic_error for that
  // case.
  if (t.mInfo) {
    constexpr std::string_view what = "DownloadTask.Start";
    // An empty one is Start's own error to report.
    const DownloadInfo& info = *t.mInfo;
    // Both paths are checked because neither follows from the other: TempPath is fixed at
    // construction. A record built for "a/b.bundle" and then given SetLocalPath("c/d.bundle")
    // still downloads into "a/b.bundle.tmp". Both pointers refer to strings inside the record, so
    // they stay valid for the whole loop.
    for (const std::string* path : {&info.LocalPath, &info.TempPath()})
      if (!path->empty()) Engine::CheckScriptPath(what, *path, Engine::ScriptAccess::Write);
    // The address is script input just like the paths, so it has to pass before Start can send the
    // HEAD.
    Engine::Net::CheckScriptAddress(what, t.mInfo->RemoteUrl, Engine::Net::BareAddress::Network);
  }
  t.Start();
}

void BindDownloadTask(lua_State* L) {
  using I = DownloadInfo;
  // TempPath has a getter and no setter, so a script can read it but not point it elsewhere. Both
  // setters return a pointer to the record they changed, which lets calls be chained.
  Engine::Lua::Class<I>(L, "T7Framework.Network.DownloadInfo")
      .Factory([](std::string remoteUrl, std::optional<std::string> localPath) {
        // A nil localPath becomes "", which the constructor does not take. SetLocalPath can supply
        // the target later, but TempPath is not worked out again from it.
        return std::make_shared<I>(std::move(remoteUrl), localPath.value_or(""));
      }, "(remoteUrl, localPath?) -- what to fetch and where to put it; TempPath is localPath .. \".tmp\"")
      .Property("RemoteUrl", &I::RemoteUrl, "the address fetched")
      .Property("LocalPath", &I::LocalPath, "the target file")
      .Property("TempPath", [](I& i) { return i.TempPath(); },
          "where the download goes before it is moved into place (fixed at construction; the resume note is "
          "TempPath .. \".validator\")")
      .Method("SetRemoteUrl", [](I& i, std::string url) { return &i.SetRemoteUrl(std::move(url)); },
          "(url) -- sets it and returns the record")
      .Method("SetLocalPath", [](I& i, std::string path) { return &i.SetLocalPath(std::move(path)); },
          "(path) -- sets it and returns the record; \"\" is ignored; TempPath stays");

  using T = DownloadTask;
  // Remove clears the expectation, so SetExpected has to be called again on a reused task, between
  // Create and Start. Assigning nil to mInfo empties the record, and the next Start then fails.
  // onTransferDone is not bound, so scripts only learn of the end through onComplete or isDone.
  Engine::Lua::Class<T>(L, "T7Framework.Network.DownloadTask")
      .Static("Create",
              [](const I& info, T::HeadHandler onHead, T::DataHandler onData, T::CompleteHandler onDone) {
                // The record is copied into the task, so later changes to the script's own `info`
                // do not reach it.
                return T::Create(info, std::move(onHead), std::move(onData), std::move(onDone));
              },
          "(info, onHead, onData, onDone) -- a task from the pool (or new) with the record and the handlers: "
          "onHead(task, length), onData(task, count), onDone(task)")
      .Static("Create",
              [](std::string remoteUrl, std::string localPath, T::HeadHandler onHead, T::DataHandler onData,
                 T::CompleteHandler onDone) {
                return T::Create(std::move(remoteUrl), std::move(localPath), std::move(onHead), std::move(onData),
                                 std::move(onDone));
              },
          "(info, onHead, onData, onDone) -- a task from the pool (or new) with the record and the handlers: "
          "onHead(task, length), onData(task, count), onDone(task)")
      .Static("Remove", [](const Ptr& task) { T::Remove(task); },
          "(task) -- stops it, clears its record, expectation and handlers, and puts it into the pool")
      .StaticProperty("PoolSize", [] { return static_cast<std::int64_t>(T::PoolSize()); },
          "tasks waiting in the pool for reuse")
      .Constant("HEAD_TIME_OUT", T::HEAD_TIME_OUT,
          "real seconds a HEAD may take before the task ends with error \"timeout\"")
      .Method("Init", [](T& t, const I& info) { t.Init(info); },
          "(info) -- takes the record, or copies its address and non-empty local path into the one it has")
      .Method("Init", [](T& t, std::string remoteUrl, std::string localPath) {
        // On a task that already has a record, TempPath stays: Init(url, "c/d.bundle") over a
        // record built for "a/b.bundle" changes the target but still resumes from
        // "a/b.bundle.tmp". An empty localPath keeps the old target.
        t.Init(std::move(remoteUrl), std::move(localPath));
      }, "(info) -- takes the record, or copies its address and non-empty local path into the one it has")
      .Method("Start", &StartChecked,
          "runs the transfer (resuming a partial temporary file); an error without a record, while running, or for "
          "a target outside the persistent data folder")
      .Method("Dispose", &T::Dispose, "stops the transfer and clears the task, without pooling it")
      .Method("SetExpected", [](T& t, std::int64_t size, std::string md5) { t.expected = T::Expected{size, std::move(md5)}; },
          "(size, md5) -- the finished file must have this size and MD5, or the task ends with an error")
      .Property("IsRunning", [](T& t) { return t.IsRunning(); }, "whether a transfer is in progress")
      .Property(
          "mInfo", [](T& t) { return t.mInfo; }, [](T& t, std::optional<I> info) { t.mInfo = std::move(info); },
          "the record, nil before one is given")
      .Property("LoadedLength", &T::LoadedLength, "bytes received so far")
      .Property("error", &T::error, "\"\" or why the task failed")
      .Property("isDone", &T::isDone, "set when the task ends, with or without an error; cleared when it starts")
      .Property(
          "onHeadRequest", [](T& t) { return static_cast<bool>(t.onHeadRequest); },
          [](T& t, T::HeadHandler fn) { t.onHeadRequest = std::move(fn); },
          "reads whether a handler is set; set it to fn(task, length)")
      .Property(
          "onReceiveData", [](T& t) { return static_cast<bool>(t.onReceiveData); },
          [](T& t, T::DataHandler fn) { t.onReceiveData = std::move(fn); },
          "reads whether a handler is set; set it to fn(task, count) for each block received")
      .Property(
          "onComplete", [](T& t) { return static_cast<bool>(t.onComplete); },
          [](T& t, T::CompleteHandler fn) { t.onComplete = std::move(fn); },
          "reads whether a handler is set; set it to fn(task), called once the file is checked and in place (or "
          "the task failed)");
}

// Registration happens in this object's constructor, during static initialisation. Nothing refers
// to it by name, so the bindings exist only if the linker keeps this object file.
const Engine::Lua::AutoBind g_bind("DownloadTask", &BindDownloadTask);

}  // namespace
}  // namespace T7Framework::Asset
