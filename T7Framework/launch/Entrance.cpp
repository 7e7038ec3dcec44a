/*
 * Reads the entry configuration from JSON and runs the first part of the launch.
 * EntranceFile::Load reads the text and Parse turns it into Config records, failing with the
 * origin and field of the first bad value. Entrance works on its own selectIndex and configs,
 * which must be set before Awake, since that starts Run. Run copies the chosen record into the
 * static GameConfig, waits for the asset version analysis, scales the UI and opens the loading
 * window, which carries on from there.
 */
#include "T7Framework/launch/Entrance.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Application.h"
#include "BRXGame/ProtocolsListener.h"
#include "Engine/UI/Root.h"
#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/Utils/EngineLogListener.h"
#include "T7Framework/Utils/FileIO.h"
#include "T7Framework/launch/EntranceLoading.h"
#include "T7Framework/Config/LaunchSteps.h"
#include "T7Framework/Config/SDKTool.h"

namespace T7Framework {
namespace {

using nlohmann::json;

// The size the launch UI package is drawn for.
constexpr int kDesignWidth = 1280;
constexpr int kDesignHeight = 720;

[[noreturn]] void Fail(const std::string& origin, const std::string& what) {
  throw std::runtime_error(origin + ": " + what);
}

// Enumerations are accepted by name ("zh_CN") or by number.
template <class E>
E ReadEnum(const json& obj, const char* field, E fallback, const std::string& origin) {
  // A missing field and an explicit null both give the fallback; a value of the wrong type or an
  // unknown name is an error and does not fall back.
  auto it = obj.find(field);
  if (it == obj.end() || it->is_null()) return fallback;
  if (it->is_string()) {
    if (auto v = ParseEnum<E>(it->get<std::string>())) return *v;
    Fail(origin, std::string("field \"") + field + "\": unknown " + std::string(EnumNames<E>::typeName) +
                     " name \"" + it->get<std::string>() + "\"");
  }
  // A number is cast only if IsDefined accepts it, so no value outside the enumeration gets
  // through.
  if (it->is_number_integer() && IsDefined<E>(it->get<int>())) return static_cast<E>(it->get<int>());
  Fail(origin, std::string("field \"") + field + "\" must be a " + std::string(EnumNames<E>::typeName) + " name");
}

// A missing field, a null and an empty text all come back as an empty string, so callers cannot
// tell them apart.
std::string ReadText(const json& obj, const char* field, const std::string& origin) {
  auto it = obj.find(field);
  if (it == obj.end() || it->is_null()) return {};
  if (!it->is_string()) Fail(origin, std::string("field \"") + field + "\" must be text");
  return it->get<std::string>();
}

// Here absence stays visible: a missing or null field gives a null list, while [] gives a list
// with no entries. One entry that is not text fails the whole field.
TextList ReadList(const json& obj, const char* field, const std::string& origin) {
  auto it = obj.find(field);
  if (it == obj.end() || it->is_null()) return nullptr;
  if (!it->is_array()) Fail(origin, std::string("field \"") + field + "\" must be an array of text");
  auto list = std::make_shared<std::vector<std::string>>();
  for (auto& v : *it) {
    if (!v.is_string()) Fail(origin, std::string("field \"") + field + "\" must be an array of text");
    list->push_back(v.get<std::string>());
  }
  return list;
}

}  // namespace

EntranceFile EntranceFile::Parse(const std::string& jsonText, const std::string& origin) {
  // With exceptions turned off, the parser reports bad syntax as a discarded value, which the next
  // line turns into an error naming the origin.
  json doc = json::parse(jsonText, nullptr, false);
  if (doc.is_discarded()) Fail(origin, "not valid JSON");
  if (!doc.is_object()) Fail(origin, "the document must be a JSON object");
  EntranceFile f;
  if (auto it = doc.find("selectIndex"); it != doc.end()) {
    // Unlike the other fields, a null is refused here; leaving the field out keeps the default of
    // 0. The index is not compared with the number of configs until Entrance::Run.
    if (!it->is_number_integer()) Fail(origin, "field \"selectIndex\" must be an integer");
    f.selectIndex = it->get<int>();
  }
  f.applicationVersion = ReadText(doc, "applicationVersion", origin);
  if (auto it = doc.find("configs"); it != doc.end() && !it->is_null()) {
    if (!it->is_array()) Fail(origin, "field \"configs\" must be an array");
    // From here on the optional is set, even for an empty array; without a "configs" array it
    // stays unset.
    f.configs.emplace();
    int i = 0;
    for (auto& c : *it) {
      // Puts the entry's position into the messages: a bad GameId in the first entry reads as:
      // entrance.json configs[0]: field "GameId" must be text.
      std::string where = origin + " configs[" + std::to_string(i++) + "]";
      if (!c.is_object()) Fail(where, "must be an object");
      Config cfg;
      cfg.Name = ReadText(c, "Name", where);
      // The member's own initial value serves as the fallback, so the defaults are kept in one
      // place, the Config struct.
      cfg.DefaultLanguage = ReadEnum(c, "DefaultLanguage", cfg.DefaultLanguage, where);
      cfg.DefaultVoiceLanguage = ReadEnum(c, "DefaultVoiceLanguage", cfg.DefaultVoiceLanguage, where);
      cfg.PHPUrls = ReadList(c, "PHPUrls", where);
      cfg.APIUrls = ReadList(c, "APIUrls", where);
      cfg.ChannelId = ReadText(c, "ChannelId", where);
      cfg.GameId = ReadText(c, "GameId", where);
      cfg.Version = ReadText(c, "Version", where);
      cfg.RuntimeEnvironment = ReadEnum(c, "RuntimeEnvironment", cfg.RuntimeEnvironment, where);
      cfg.BuildType = ReadEnum(c, "BuildType", cfg.BuildType, where);
      cfg.AssetLoadMode = ReadEnum(c, "AssetLoadMode", cfg.AssetLoadMode, where);
      cfg.ContentPublicKey = ReadText(c, "ContentPublicKey", where);
      f.configs->push_back(std::move(cfg));
    }
  }
  return f;
}

EntranceFile EntranceFile::Load(const std::string& path) {
  std::optional<std::string> text;
  try {
    // A file system error leaves text unset, so it ends in the same message as a read that returns
    // nothing.
    text = Utils::ReadWholeFile(path);
  } catch (const std::filesystem::filesystem_error&) {
  }
  if (!text) throw std::runtime_error("cannot read the entry configuration " + path);
  return Parse(*text, path);
}

void Entrance::Awake() {
  // The task is kept in the member so that routine() can hand it to observers.
  routine_ = Run();
  Engine::Async::Forget(routine_, "Entrance");
}

Engine::Async::Task<void> Entrance::Run() {
  // With no configurations or an index outside the list, the launch ends here silently: no setting
  // is copied and no window opens.
  if (!configs || selectIndex < 0 || selectIndex >= static_cast<int>(configs->size())) co_return;
  Engine::Application::setSleepTimeout(-1);

  const Config& c = (*configs)[static_cast<std::size_t>(selectIndex)];
  // All settings are copied before the first co_await, so code that runs while this routine is
  // suspended already finds them complete.
  GameConfig::AssetLoadMode = c.AssetLoadMode;
  GameConfig::BuildType = c.BuildType;
  GameConfig::ChannelId = c.ChannelId;
  GameConfig::DefaultLanguage = c.DefaultLanguage;
  GameConfig::DefaultVoiceLanguage = c.DefaultVoiceLanguage;
  GameConfig::GameId = c.GameId;
  GameConfig::PHPUrls = c.PHPUrls;
  GameConfig::APIUrls = c.APIUrls;
  GameConfig::RuntimeEnvironment = c.RuntimeEnvironment;
  GameConfig::Version = c.Version;
  GameConfig::ContentPublicKey = c.ContentPublicKey;

  SDKTool::TraceGameStep("-1", -1, LaunchStep::EntranceStarted);

  auto& versions = Asset::AssetVersionManager::Instance();
  versions.Init();
  co_await versions.Analysis();

  // The launch UI is laid out for this design size; fit it to the screen before any
  // window opens.
  Engine::UI::Root::Instance().SetContentScaleFactor(kDesignWidth, kDesignHeight);

  // Gives the new scale factor one frame before the first window opens.
  co_await Engine::Async::NextFrame();
  EntranceLoading::Open(true);

  // The existence of an entry named "debugLog" in the persistent data folder is enough to turn on
  // both listeners; its content is not read.
  if (std::filesystem::exists(std::filesystem::path(Engine::Application::persistentDataPath()) / "debugLog")) {
    Utils::EngineLogListener::EnableDebugLog();
    BRXGame::ProtocolsListener::Enable();
  }
}

}  // namespace T7Framework
