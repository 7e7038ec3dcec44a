#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"

#include <any>

#include "T7Framework/Utils/Log.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib.h"

namespace ZQSDK_Package {

using T7Framework::Utils::Log;

const ZQSDK_Component_Version ZQSDK_BusinessLib::g_Version{"ZQSDK_Business", 0, 1, 2, 0};

namespace {

bool Skipped(const std::string& tag) {
  return tag == "ZQSDK_Engine" || tag == "ZQSDK_Common" || tag == "ZQSDK_Resource" ||
         tag.find("ZQSDK_Basic") != std::string::npos;
}

}  // namespace

void ZQSDK_Tool_Lib::initEngineLib(std::function<void(bool, const std::string&)> callback) {
  g_zq_componentInfo.reset();
  ZQSDK_BasicLib::zq_componentInfo(
      [callback](const std::optional<ZQSDK_Basic_2Engine_zq_componentInfo>& list) {
        g_zq_componentInfo = list.value_or(ZQSDK_Basic_2Engine_zq_componentInfo{});
        bool ok = true;
        std::string errors;
        // A copy: a library's init may ask for the list again.
        const auto entries = g_zq_componentInfo->component;
        for (const auto& entry : entries) {
          if (entry.tag.empty()) {
            ok = false;
            errors += "\n组件库初始化，未收到平台返回的标识符。请联系ZQ平台进行排查";
            continue;
          }
          if (Skipped(entry.tag)) continue;
          const std::string library = entry.tag + "Lib";
          const std::string fullName = std::string(ZQSDK_Mgr_Mark::ZQSDK_Namespace) + library;
          if (!ZQSDK_MethodUtil::HasClass(library)) {
            ok = false;
            errors += "\n组件库：" + entry.tag + "初始化失败.. error:未能找到" + fullName;
            continue;
          }
          if (!ZQSDK_MethodUtil::HasMethod(library, "init")) {
            ok = false;
            errors += "\n组件库：" + entry.tag + "初始化失败.. error:在" + fullName + "组件库，未找到init协议";
            continue;
          }
          try {
            const std::any arg = entry;
            auto* ops = ZQSDK_MethodUtil::Registry().Find(fullName);
            ZQSDK_Operation init = ops->at("init");
            init(&arg, nullptr, nullptr);
          } catch (const std::exception& e) {
            ok = false;
            errors += "\n组件库：" + entry.tag + "初始化失败.. error:" + e.what();
          }
        }
        if (!callback) return;
        if (ok) {
          callback(true, "初始化Engine脚本库成功");
        } else {
          Log::E("{0}", ZQSDK::g_zqEngineSdk_error_logTag + errors);
          callback(false, errors);
        }
      },
      [callback](std::int32_t code, const std::string& message) {
        if (callback) callback(false, "errorCode:" + std::to_string(code) + " errorMsg:" + message);
      });
}

bool ZQSDK_Tool_Lib::checkInitState(const std::string& tag, bool ready, const ZQSDK_FailCallback& failure) {
  if (ready) return true;
  std::string text = getComponentErrorMsg(tag);
  if (text.empty())
    text = ZQSDK::g_zqEngineSdk_error_logTag + tag +
           " init error(初始化异常）。可能原因：未集成对应平台组件/平台组件相关依赖失败";
  Log::E("{0}", ZQSDK::g_zqEngineSdk_error_logTag + text);
  if (failure)
    failure(ZQSDK_Error::C_Engine_ComponentVersionErr, text);
  else if (auto logic = ZQSDK::logicInterface())
    logic->onZQSDKError(ZQSDK_Error::C_Engine_ComponentVersionErr, text);
  return false;
}

void ZQSDK_Tool_Lib::setComponentErrorMsg(const std::string& tag, const std::string& message) {
  auto [it, added] = componentInitError_dic.emplace(tag, message);
  if (!added) it->second += "\n" + message;
}

std::string ZQSDK_Tool_Lib::getComponentErrorMsg(const std::string& tag) {
  auto it = componentInitError_dic.find(tag);
  return it == componentInitError_dic.end() ? std::string() : it->second;
}

void ZQSDK_Tool_Lib::ResetState() {
  g_zq_componentInfo.reset();
  componentInitError_dic.clear();
}

bool ZQSDK_BusinessLib::checkInitState(const ZQSDK_FailCallback& failure) {
  if (!g_isInit && ZQSDK_Tool_Lib::getComponentErrorMsg(g_tag).empty()) {
    bool bridge = ZQSDK::g_Version.judgeVersionIsEnough(0, 1, 12, 0, g_tag);
    bool webApi = ZQSDK_PhpApi_CommonLib::g_Version.judgeVersionIsEnough(0, 4, 13, 0, g_tag);
    g_isInit = bridge && webApi;
  }
  if (!g_isInit) ZQSDK_Tool_Lib::checkInitState(g_tag, false, failure);
  return g_isInit;
}

void ZQSDK_BusinessLib::ResetState() { g_isInit = false; }

}  // namespace ZQSDK_Package
