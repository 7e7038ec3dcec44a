// Every exposed function, method and property, called from a script with values of every
// Lua type (nil, booleans, integers at and past every width's edge, NaN, infinities,
// empty and binary strings, tables, functions, coroutines, released objects and objects
// of other classes). Each call runs under pcall: it either works or raises a catchable
// error, and the process survives. A binding that leaves values on the Lua stack is a
// failure too (the stack checks report it through the engine log).
//
// calls.lua lists the callables and turns the input into calls. The deny list below keeps
// out what would leave the process or the temp directory, block, or wait on the network.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "ALBasicProtocolPack/ALProtocolBuf.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/Lua/Lua.h"
#include "T7Framework/Utils/FileIO.h"

namespace {

struct Denied {
  const char* name;
  const char* reason;
};

// Names as calls.lua spells them: "Path.static", "Path()" for a constructor,
// "Class:method", "Class.property".
constexpr Denied kDenied[] = {
    {"Engine.Application.Quit", "ends the process's frame loop"},
    {"Engine.Application.OpenURL", "hands the URL to the desktop"},
    {"BRXGame.GSClient.Connect", "opens a socket to a server"},
    {"BRXGame.LSClient.Connect", "opens a socket to a server"},
    {"T7Framework.Network.NetworkHelper.Get", "network"},
    {"T7Framework.Network.NetworkHelper.Post", "network"},
    {"T7Framework.Network.NetworkHelper.IsExist", "network"},
    {"T7Framework.Network.NetworkHelper.RecursionCdnFile", "network"},
    {"T7Framework.Network.PHP.PHP_AreaMap.Query", "network"},
    {"T7Framework.Network.PHP.PHP_ClientConfig.Query", "network"},
    {"T7Framework.Network.PHP.PHP_LoginServer.Query", "network"},
    {"T7Framework.Network.PHP.PHP_NoticeVersion.Query", "network"},
    {"T7Framework.Network.PHP.PHP_ServerList.Query", "network"},
    {"T7Framework.Network.PHP.PHP_URL.Pick", "probes every front end over the network"},
    {"T7Framework.Network.PHP.PHP_URL.Check", "network"},
    {"T7Framework.Network.DownloadTask:Start", "network"},
    {"T7Framework.Network.T7Ping:Start", "sends ICMP echoes"},
    {"T7Framework.Asset.AssetHotfixManager:Start", "downloads bundles"},
    {"T7Framework.Asset.AssetHotfixManager:UpdateLanguage", "downloads language files"},
    {"T7Framework.Asset.AssetVersionManager:CompareLocalAndRemote", "asks the update host"},
    {"T7Framework.Asset.AssetVersionManager:AssetRepair", "downloads bundles"},
    {"T7Framework.EntranceLoading.Open", "starts the launch sequence (network, downloads)"},
    {"T7Framework.EntranceLoading.OpenForHotfix", "starts the launch sequence (network, downloads)"},
    {"T7Framework.Utils.FileUtility.IsExistInStreamingAssets", "blocks on an HTTP probe on phone platforms"},
    {"T7Framework.Utils.FileUtility.ReadTextFromStreamingAssets", "blocks on an HTTP probe on phone platforms"},
    {"T7Framework.Utils.FileUtility.SaveByte", "writes to any path it is given"},
    {"T7Framework.Utils.FileUtility.CleanDirectory", "deletes under any path it is given"},
    {"T7Framework.Utils.FileUtility.DeleteDirectory", "deletes any path it is given"},
    {"T7Framework.Utils.FileUtility.CreateDirectory", "writes to any path it is given"},
    {"T7Framework.Utils.FileUtility.MakeSureDir", "writes to any path it is given"},
    {"T7Framework.Utils.FileUtility.CopyFolderTo", "writes to any path it is given"},
    {"T7Framework.Utils.FileUtility.MoveFolderTo", "moves any path it is given"},
    {"T7Framework.Utils.FileUtility.DirectoryForeach", "walks any tree it is given, '/' included"},
    {"T7Framework.ForScript.LuaManager:Init", "builds a second full environment on every call"},
};

std::filesystem::path g_root;
std::string g_driver;

void SetDirectories() {
  Engine::Application::SetDirectories((g_root / "persistent").string(), (g_root / "streaming").string(),
                                      (g_root / "data").string());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = std::filesystem::temp_directory_path() / ("t7-fuzz-script-calls-" + std::to_string(::getpid()));
  for (const char* d : {"persistent", "streaming", "data"}) std::filesystem::create_directories(g_root / d);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
  });
  auto text = T7Framework::Utils::ReadWholeFile(T7_FUZZ_DRIVER);
  if (!text) {
    std::fprintf(stderr, "cannot read %s\n", T7_FUZZ_DRIVER);
    std::abort();
  }
  g_driver = std::move(*text);
  Engine::Debug::SetConsoleEnabled(false);
  Engine::Lua::SetStackChecks(true);
  Engine::Debug::Subscribe([](const std::string& message, const std::string&, Engine::LogType type) {
    if (type == Engine::LogType::Error && message.starts_with("Lua stack:")) {
      std::fprintf(stderr, "%s\n", message.c_str());
      std::abort();
    }
  });
  return 0;
}

// One environment serves many inputs: building one runs every binder, which would cost more
// than the calls themselves. What a call changes outside its own script values is
// process-wide state, reset before each input; the environment is renewed every
// kInputsPerEnv inputs and whenever something disposed it.
constexpr int kInputsPerEnv = 256;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<Engine::Lua::Env> env;
  static int inputs = 0;
  Engine::ResetProcessState();
  SetDirectories();
  if (!env || env->Disposed() || ++inputs % kInputsPerEnv == 0) {
    env.reset();
    env = std::make_unique<Engine::Lua::Env>(Engine::Lua::Env::Options{.trusted = true});  // the driver walks the registry
  }
  {
    lua_State* L = env->L();
    Engine::Lua::Table deny = env->NewTable();
    for (const auto& d : kDenied) deny.Set(d.name, d.reason);
    // An object the scripts still hold after C++ took it back.
    auto lent = ALBasicProtocolPack::ALProtocolBuf::allocate(4);
    Engine::Lua::Push(L, &lent);
    Engine::Lua::Ref released = Engine::Lua::Ref::Pop(L);
    Engine::Lua::ReleaseObject(L, &lent);

    env->Load(g_driver, "calls");
    Engine::Lua::Function chunk(Engine::Lua::Ref::Pop(L));
    auto drive = chunk.Call<Engine::Lua::Function>(deny, released);
    try {
      drive.Call(std::string_view(reinterpret_cast<const char*>(data), size));
      // Callbacks, coroutines and tasks that the calls left behind run in the next frames.
      for (int i = 0; i < 2; ++i) Engine::FrameLoop::Main().Step(0.02);
    } catch (const Engine::Lua::ScriptError&) {
      // The driver's own calls are all protected; what arrives here is a script error that
      // a callback raised into C++ and C++ passed on as one: the outcome asked for.
    }
  }
  if (!env->Disposed()) {
    env->Tick();
    env->FullGc();
    env->Tick();
  }
  return 0;
}
