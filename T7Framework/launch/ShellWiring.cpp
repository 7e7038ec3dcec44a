/*
 * Plugs launch and SDK code into the hooks that other modules expose, so those modules can call it
 * without including it. WireShellServices installs the functions and adapter objects; from then on
 * control runs the other way, with the modules calling in when they need a script text, a player's
 * answer or a trace sent. A step report is first turned into a complete record by StepTraceRecord
 * and then sent by SendStepTrace, which the launch installs as the sender.
 */
#include "T7Framework/launch/ShellWiring.h"

#include "T7Framework/Asset/AssetHotfixManager.h"
#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/Asset/ScreenAssets.h"
#include "T7Framework/ForScreen/Extend/Utils.h"
#include "T7Framework/ForScreen/GoWrapperMaterialsManager.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/ForScreen/T7ScreenUtility.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "Engine/Core/Application.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/Config/SDKTool.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Utils/Log.h"
#include "T7Framework/Utils/TimeHelper.h"
#include "T7Framework/launch/ConfirmDialog.h"
#include "ZQSDK_Package/ZQSDK_ComponentLibs.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib_Trace.h"
#include "audio/SoundAgent.h"

namespace T7Framework {
namespace {

// Scripts are text assets whose folder names their bundle ("Lua/game/x.lua.txt" lives in
// the bundle "lua/game").
class BundleScriptSource : public ForScript::IScriptSource {
 public:
  std::optional<std::string> LoadText(const std::string& relativePath) override {
    // The path is passed on unchanged. An asset that is not found gives an empty optional, which
    // keeps a missing script apart from one whose text is empty.
    auto asset = Asset::Assets::Instance().Get<Engine::Bundle::TextAsset>(relativePath);
    if (!asset) return std::nullopt;
    return asset->text();
  }
};

// The asset module's questions, asked with the launch's confirm dialog.
class ConfirmDialogPrompt : public Asset::IPlayerPrompt {
 public:
  // The request is taken by value so that its two button callbacks can be moved into the dialog.
  void Ask(Asset::PromptRequest r) override {
    CommonComfirm::Open(r.title, r.content, r.sizePage, r.buttonPage, std::move(r.left), std::move(r.right),
                        r.leftCaption, r.rightCaption);
  }
};

}  // namespace

ZQSDK_Package::ZQSDK_PhpApiCommon_2SDK_trace_gameStep StepTraceRecord(const SDKTool::StepReport& report) {
  ZQSDK_Package::ZQSDK_PhpApiCommon_2SDK_trace_gameStep r;
  r.step_info.uid = report.uid;
  r.step_info.cid = std::to_string(report.pid);
  r.step_info.step_id = report.stepId;
  r.step_info.op_time = std::to_string(Utils::TimeHelper::CurrentTimeStamp(false));
  r.platform_id = Network::PHP::PHP_ClientConfig::Get("platformId");
  // An unset platform id is sent as "-1", the same fallback that the area and server ids get from
  // their settings reads.
  if (r.platform_id.empty()) r.platform_id = "-1";
  r.area_id = std::to_string(Engine::Settings::GetInt("PHP.LastArea", -1));
  r.server_id = std::to_string(Engine::Settings::GetInt("PHP.LastServerId", -1));
  r.sdkId = SDKTool::AF_Id;
  // Version and channel are joined by a dot: version "1.2.0" with channel "ab" gives "1.2.0.ab".
  r.login_tag = Engine::Application::version() + "." + GameConfig::ChannelId;
  r.mark2 = report.mark2;
  // Without extra data the record keeps its own default for this field.
  if (!report.extend.empty()) r.extend = report.extend;
  return r;
}

void SendStepTrace(const SDKTool::StepReport& report) {
  // Copied out because the failure callback captures it by value and so does not depend on the
  // report reference, which may be gone by the time an answer arrives.
  const int step = report.stepId;
  ZQSDK_Package::ZQSDK_PhpApiCommonLib_Trace::trace_gameStep(
      StepTraceRecord(report), [](const std::string&) {},
      [step](std::int32_t, const std::string& text) { Utils::Log::W("埋点失败：{0} : {1}", step, text); });
}

void WireCustomerServiceLanguage() {
  // Its callbacks are ignored: a language the component refuses changes nothing here.
  ForScreen::Language::customerServiceLanguage = [](const std::string& code) {
    ZQSDK_Package::ZQSDK_AIHelpLib::aihelp_updateLan(code, nullptr, nullptr);
  };
}

void WireShellServices() {
  // From here on a traced step goes to SendStepTrace.
  SDKTool::sender = &SendStepTrace;
  WireCustomerServiceLanguage();
  Asset::AssetHotfixManager::Instance().SetPrompt(std::make_shared<ConfirmDialogPrompt>());
  ForScript::LuaManager::Instance().SetScriptSource(std::make_shared<BundleScriptSource>());
  // The UI toolkit's hooks, its extension classes, its material copies and its bundles.
  Asset::InstallScreenAssets();
  ForScreen::T7ScreenUtility::InstallHooks();
  ForScreen::Extend::Utils::RegisterTypes();
  ForScreen::GoWrapperMaterialsManager::Instance();
  // The audio cache check names the root that voice clips are downloaded from.
  Asset::AssetVersionManager::remoteAudioRootSink = [](const std::string& root) {
    // The agent is looked up when a root is reported, not at wiring time, so this hook does not
    // need it at boot.
    Audio::SoundAgent::Instance()->SetRemoteUrl(root);
  };
}

}  // namespace T7Framework
