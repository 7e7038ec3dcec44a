#pragma once
// Owner of the one Lua environment of the process: resolves module names to script
// files, runs them, and keeps two diagnostic lists (the modules asked for so far, and the
// bounded watch list of protocol messages that the traffic view shows).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Lua/Env.h"
#include "T7Framework/ScriptContracts/ScriptHost.h"
#include "T7Framework/Utils/Singleton.h"

namespace T7Framework::ForScript {

// Where scripts come from when no development folder has them: the asset bundles. The
// asset loader implements it; until one is set, nothing is found there.
class IScriptSource {
 public:
  virtual ~IScriptSource() = default;
  // The text asset at a relative path ("Lua/game/x.lua.txt"), or nullopt.
  virtual std::optional<std::string> LoadText(const std::string& relativePath) = 0;
  // How the "not found" message names this place.
  virtual std::string Describe() const { return "the asset bundles"; }
};

enum class E_Filter : int { Both = 0, OnlySend = 1, OnlyRecv = 2 };

struct ProtocolViewInfo {
  std::string time;  // "yyyy-MM-dd HH:mm:ss:fff", local
  std::int32_t sid = 0;
  bool sendOrRecv = false;  // true: sent by the client ("R_")
  std::string mainId;
  std::string subId;
  std::string protocolName;
  std::string detail;
  bool foldout = false;
  Engine::Lua::Table table;  // the message, until the traffic view has taken it
};

class LuaManager : public Utils::Singleton<LuaManager>, public ScriptContracts::IScriptHost {
 public:
  static constexpr const char* EXTENTION = ".lua.txt";
  static constexpr std::size_t MAX_PROTOCOL_COUNT = 1000;

  // Null until Init; after Dispose it points at the disposed environment until the next Init.
  std::shared_ptr<Engine::Lua::Env> Env;
  std::vector<std::string> loadedPackages;

  // Shared with the protocol traffic view, for the whole process.
  static inline std::deque<ProtocolViewInfo> protocolList;
  static inline std::function<void(const ProtocolViewInfo&)> onAddProtocol;
  static inline std::string filterMainId;
  static inline std::string filterSubId;
  static inline E_Filter filterType = E_Filter::Both;
  // Whether the traffic view records; the view sets it (off while unset).
  static inline std::function<bool()> protocolViewEnabled;

  // Always the scripts' sandbox (Engine::Lua::Env::Options::trusted off): this is the
  // environment that downloaded content runs in.
  void Init();
  // The whole standard library, for `t7 script --trusted` running a local file the user
  // named (test drivers that read fixtures or walk the registry). Nothing the launch runs
  // comes here.
  void InitTrusted();
  // Runs the module's text as one chunk named `name` as passed; again on every call.
  void Require(const std::string& name);
  // The module's script text. Throws when no place has it.
  std::string LoadFile(const std::string& name);
  std::vector<std::uint8_t> GetBytes(std::string& name);
  void CheckGarbageCollect();
  std::vector<std::string>& GetLoadedPackage() { return loadedPackages; }
  Engine::Lua::Table NewTable();
  void Watch(std::int32_t sid, const Engine::Lua::Table& message);
  void Dispose();

  // Lua-like text of a message table, for the traffic view.
  static void Translate(const Engine::Lua::Table& table, std::string& builder, std::int32_t level);

  void SetScriptSource(std::shared_ptr<IScriptSource> source) { source_ = std::move(source); }

  // The script host of the services below this one; installed by Init.
  std::shared_ptr<ForScreen::ILuaLanguage> BindLuaLanguage() override;
  std::shared_ptr<IScreenComponentBindLua> BindScreenBinder() override;
  std::shared_ptr<IScreenComponentExtensionBindLua> BindExtensionBinder() override;

  // The relative script path of a (rewritten) module name.
  static std::string RelativePath(const std::string& name);

 private:
  friend class Utils::Singleton<LuaManager>;
  LuaManager() = default;

  struct Found {
    std::optional<std::string> text;
    std::vector<std::string> tried;
  };
  Found Find(const std::string& name);
  void InitWith(bool trusted);

  std::shared_ptr<IScriptSource> source_;
  // Environments replaced by a later Init, kept for the life of the process.
  std::vector<std::shared_ptr<Engine::Lua::Env>> retired_;
  int tickHook_ = 0;
};

}  // namespace T7Framework::ForScript
