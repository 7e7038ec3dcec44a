#pragma once
// Component start-up and the per-component error store and readiness check that every
// library operation runs first.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Engine/Core/ProcessState.h"
#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_Error.h"

namespace ZQSDK_Package {

class ZQSDK_Tool_Lib {
 public:
  // The last component list received.
  static inline std::optional<ZQSDK_Basic_2Engine_zq_componentInfo> g_zq_componentInfo;
  static inline std::map<std::string, std::string> componentInitError_dic;

  // Asks for the component list and initialises the library of every entry; reports
  // (true, "初始化Engine脚本库成功") or (false, every failure's text).
  static void initEngineLib(std::function<void(bool, const std::string&)> callback);
  // True when ready; otherwise logs and reports 10002 with the stored error text.
  static bool checkInitState(const std::string& tag, bool ready, const ZQSDK_FailCallback& failure);
  static void setComponentErrorMsg(const std::string& tag, const std::string& message);
  static std::string getComponentErrorMsg(const std::string& tag);

 private:
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset ZQSDK_Tool_Lib::processReset_{"ZQSDK_Tool_Lib", Engine::ResetStage::Services,
                                                                    &ZQSDK_Tool_Lib::ResetState};

// Gate of the login and payment flows; decides on its first check and is never started
// from the component list (it has no "init").
class ZQSDK_BusinessLib {
 public:
  static constexpr const char* g_tag = "ZQSDK_Business";
  static const ZQSDK_Component_Version g_Version;
  static inline bool g_isInit = false;
  static bool checkInitState(const ZQSDK_FailCallback& failure);

 private:
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset ZQSDK_BusinessLib::processReset_{
    "ZQSDK_BusinessLib", Engine::ResetStage::Services, &ZQSDK_BusinessLib::ResetState};

}  // namespace ZQSDK_Package
