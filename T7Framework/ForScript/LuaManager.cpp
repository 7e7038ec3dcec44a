#include "T7Framework/ForScript/LuaManager.h"

#include <filesystem>
#include <stdexcept>
#include <unordered_set>

#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Lua/Convert.h"
#include "T7Framework/ForScript/ScriptBridges.h"
#include "T7Framework/Utils/FileIO.h"
#include "T7Framework/Utils/Log.h"

namespace T7Framework::ForScript {

namespace fs = std::filesystem;
using Engine::Lua::Table;

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string LastComponent(const std::string& name) {
  auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Only regular files are scripts; one that cannot be read is passed over like a missing
// one, and the search goes on to the next folder.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  try {
    return Utils::ReadWholeFile(path);
  } catch (const fs::filesystem_error&) {
    return std::nullopt;
  }
}

}  // namespace

std::string LuaManager::RelativePath(const std::string& name) {
  if (StartsWith(name, "configs")) return name + EXTENTION;
  if (StartsWith(name, "core")) return "Lua/core/" + LastComponent(name) + EXTENTION;
  if (StartsWith(name, "Proto")) return "Lua/proto/" + LastComponent(name) + EXTENTION;
  return "Lua/" + name + EXTENTION;
}

void LuaManager::Init() { InitWith(false); }

void LuaManager::InitTrusted() { InitWith(true); }

void LuaManager::InitWith(bool trusted) {
  loadedPackages.clear();
  // The old environment stays alive: a script may be running in it right now, and scripts
  // may hold it (LuaManager.Env is lent to them). Disposed ones are only a few bytes.
  if (Env) retired_.push_back(Env);
  Engine::Lua::Env::Options options;
  options.trusted = trusted;
  Env = std::make_shared<Engine::Lua::Env>(options);
  // Objects the scripts dropped are let go once per frame, not only when the scripts ask
  // for a collection.
  if (!tickHook_)
    tickHook_ = Engine::FrameLoop::Main().Add(Engine::FramePhase::EndOfFrame, [this] {
      if (Env && !Env->Disposed()) Env->Tick();
    });
  Env->SetLoader([this](const std::string& module) {
    std::string name = module;
    auto found = Find(name);
    if (!found.text) return Engine::Lua::LoadResult::NotFound(std::move(found.tried));
    return Engine::Lua::LoadResult::Found(std::move(*found.text), module);
  });
  ScriptContracts::InstallScriptHost(this);
}

std::shared_ptr<ForScreen::ILuaLanguage> LuaManager::BindLuaLanguage() {
  if (!Env || Env->Disposed())
    throw std::logic_error("Language.RegLuaLanguage: the Lua environment has not been initialised");
  // One bridge for the scripts' "LuaLanguage", shared with the other script contracts.
  return ForScript::BindLuaLanguage(*Env);
}

std::shared_ptr<IScreenComponentBindLua> LuaManager::BindScreenBinder() {
  if (!Env || Env->Disposed()) return nullptr;
  return ForScript::BindScreenBinder(*Env);
}

std::shared_ptr<IScreenComponentExtensionBindLua> LuaManager::BindExtensionBinder() {
  if (!Env || Env->Disposed()) return nullptr;
  return ForScript::BindExtensionBinder(*Env);
}

LuaManager::Found LuaManager::Find(const std::string& requested) {
  std::string name = requested;
  if (name.find('.') != std::string::npos) {
    std::replace(name.begin(), name.end(), '.', '/');
    Utils::Log::W(name + " 存在待优化的读取路径方式");
  }
  loadedPackages.push_back(name);
  // Module names cannot climb out of the script folders: every dot was rewritten above,
  // and each relative path starts with a fixed folder.
  std::string relative = RelativePath(name);
  Found found;
  auto tryPath = [&](const fs::path& path) {
    if (found.text) return;
    found.text = ReadFile(path);
    if (!found.text) found.tried.push_back("no file '" + path.string() + "'");
  };
  if (Engine::Application::isMobilePlatform()) {
    tryPath(fs::path(Engine::Application::persistentDataPath()) / "debug" / relative);
  } else {
    tryPath(fs::path(Engine::Application::dataPath()) / "T7Framework" / relative);
    tryPath(fs::path(Engine::Application::dataPath()) / "Scripts" / relative);
  }
  if (!found.text) {
    if (source_) {
      found.text = source_->LoadText(relative);
      if (!found.text) found.tried.push_back("no asset '" + relative + "' in " + source_->Describe());
    } else {
      found.tried.push_back("no asset '" + relative + "' (the asset loader is not set up)");
    }
  }
  return found;
}

std::string LuaManager::LoadFile(const std::string& name) {
  auto found = Find(name);
  if (!found.text) {
    std::string msg = "script '" + name + "' not found:";
    for (auto& t : found.tried) msg += "\n\t" + t;
    throw std::runtime_error(msg);
  }
  return std::move(*found.text);
}

std::vector<std::uint8_t> LuaManager::GetBytes(std::string& name) {
  std::string text = LoadFile(name);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

void LuaManager::Require(const std::string& name) {
  std::string text = LoadFile(name);
  if (text.empty()) return;
  if (!Env) throw std::logic_error("LuaManager.Require before Init");
  Env->Run(text, name);
}

void LuaManager::CheckGarbageCollect() {
  if (!Env || Env->Disposed()) return;
  Env->Tick();
  if (!Env->Disposed()) Env->FullGc();
}

Table LuaManager::NewTable() {
  if (!Env) throw std::logic_error("LuaManager.NewTable before Init");
  return Env->NewTable();
}

void LuaManager::Dispose() {
  if (Env) Env->Dispose();
  loadedPackages.clear();
}

void LuaManager::Watch(std::int32_t sid, const Table& message) {
  auto enabled = [] { return protocolViewEnabled && protocolViewEnabled(); };
  if (!enabled() || !message.Valid()) return;
  Table cls = message.Get<Table>("class");
  if (!cls.Valid()) return;
  std::string name = cls.Get<std::optional<std::string>>("__cname").value_or("");
  if (name.empty()) return;
  bool send;
  if (StartsWith(name, "A_") || StartsWith(name, "N_"))
    send = false;
  else if (StartsWith(name, "R_"))
    send = true;
  else
    return;
  ProtocolViewInfo info;
  info.time = Utils::Log::Now();
  if (info.time.size() > 19) info.time[19] = ':';  // "HH:mm:ss:fff"
  info.sid = sid;
  info.sendOrRecv = send;
  // Names shorter than the pattern keep what they have of each id.
  info.mainId = name.size() > 2 ? name.substr(2, 3) : "";
  info.subId = name.size() > 6 ? name.substr(6, 3) : "";
  info.protocolName = name;
  info.table = message;
  protocolList.push_back(std::move(info));
  if (protocolList.size() > MAX_PROTOCOL_COUNT) protocolList.pop_front();
  if (enabled() && onAddProtocol) {
    onAddProtocol(protocolList.back());
    // The view holds the message from here on and lets it go once it has formatted it;
    // the list keeps only the summary, so it must not keep the table alive.
    if (!protocolList.empty()) protocolList.back().table.Reset();
  }
}

namespace {

std::string ValueText(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TSTRING:
    case LUA_TNUMBER: return Engine::Lua::Stack<std::string>::Get(L, idx);
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) ? "true" : "false";
    case LUA_TNIL: return "nil";
    default: return Engine::Lua::TypeNameAt(L, idx);
  }
}

// Each level keeps a key and a value on the Lua stack and a frame on the C++ one; a message
// nested deeper than any protocol is cut here instead of running out of either.
constexpr int kMaxTranslateDepth = 64;

void TranslateAt(lua_State* L, int idx, std::string& out, int level, std::unordered_set<const void*>& path) {
  idx = lua_absindex(L, idx);
  std::string indent(static_cast<std::size_t>(level + 4), ' ');
  if (level / 4 >= kMaxTranslateDepth) {
    out += indent + "-- (nested too deeply)\n";
    return;
  }
  if (!lua_checkstack(L, 3)) throw std::runtime_error("LuaManager.Translate: no room on the Lua stack");
  if (!path.insert(lua_topointer(L, idx)).second) {
    out += indent + "-- (table already being written above)\n";  // a message that contains itself
    return;
  }
  lua_pushliteral(L, "class");
  bool record = lua_rawget(L, idx) != LUA_TNIL;
  lua_pop(L, 1);
  lua_pushnil(L);
  while (lua_next(L, idx)) {  // [-1] value, [-2] key
    if (record) {
      if (lua_type(L, -2) == LUA_TSTRING) {
        std::string key = lua_tostring(L, -2);
        if (key != "class") {
          if (lua_istable(L, -1)) {
            out += indent + key + " :\n" + indent + "{\n";
            TranslateAt(L, -1, out, level + 4, path);
            out += indent + "}, -- end of " + key + "\n";
          } else {
            out += indent + key + " : " + ValueText(L, -1) + ",\n";
          }
        }
      }
    } else if (lua_isinteger(L, -2)) {
      if (lua_istable(L, -1)) {
        out += indent + "{\n";
        TranslateAt(L, -1, out, level + 4, path);
        out += indent + "},\n";
      } else {
        out += indent + "[" + std::to_string(lua_tointeger(L, -2)) + "] = " + ValueText(L, -1) + ",\n";
      }
    }
    lua_pop(L, 1);
  }
  path.erase(lua_topointer(L, idx));
}

}  // namespace

void LuaManager::Translate(const Table& table, std::string& builder, std::int32_t level) {
  lua_State* L = table.state();
  if (!L) return;
  Engine::Lua::StackGuard guard(L);
  table.Push(L);
  std::unordered_set<const void*> path;
  TranslateAt(L, -1, builder, level, path);
}

}  // namespace T7Framework::ForScript
