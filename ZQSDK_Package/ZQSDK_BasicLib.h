/*
 * Static calls that report through a success and a failure callback and return nothing themselves,
 * with the records that some replies are parsed into. Calls with a ZQSDK_TextCallback pass the
 * reply text on, and those with a ZQSDK_ModelCallback pass a parsed record.
 */
#pragma once
// The bridge's own requests, "zq" and "sys": start-up, the native component list, device
// information and the small system services. No readiness check; always usable.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ZQSDK_Package/ZQSDK_Error.h"
#include "ZQSDK_Package/ZQSDK_Json.h"
#include "ZQSDK_Package/ZQSDK_Version.h"

namespace ZQSDK_Package {

// One native component: `version` is four dot-separated decimal numbers.
struct ZQSDK_Basic_ComponentInfo {
  std::string status;
  std::string version;
  std::string tag;
  std::string mark;
  std::string mark2;
  std::string mark3;
  // The members are listed by hand, so a new member has to be added to this list as well as
  // declared.
  T7_ZQ_FIELDS(ZQSDK_Basic_ComponentInfo, status, version, tag, mark, mark2, mark3)
};

// One element of this list is what ZQSDK_ComponentLibrary::init takes to judge a library's native
// version.
struct ZQSDK_Basic_2Engine_zq_componentInfo {
  std::vector<ZQSDK_Basic_ComponentInfo> component;
  T7_ZQ_FIELDS(ZQSDK_Basic_2Engine_zq_componentInfo, component)
};

struct ZQSDK_Basic_2Engine_sys_zqAdfrom {
  std::string adfrom;
  std::string adfrom2;
  T7_ZQ_FIELDS(ZQSDK_Basic_2Engine_sys_zqAdfrom, adfrom, adfrom2)
};

// Test the optional before reading it: nullopt means that the request succeeded but its reply
// could not be parsed. The failure callback is not called in that case.
template <class T>
using ZQSDK_ModelCallback = std::function<void(const std::optional<T>&)>;

class ZQSDK_BasicLib {
 public:
  static void zq_initSDK(ZQSDK_TextCallback success, ZQSDK_FailCallback failure);
  static void zq_componentInfo(ZQSDK_ModelCallback<ZQSDK_Basic_2Engine_zq_componentInfo> success,
                               ZQSDK_FailCallback failure);
  static void sys_info(const std::string& _tag, ZQSDK_TextCallback success, ZQSDK_FailCallback failure);
  static void sys_version(const std::string& _componentTag, ZQSDK_ModelCallback<ZQSDK_Version_Model> success,
                          ZQSDK_FailCallback failure);
  static void sys_appStore(const std::string& app_store_url, ZQSDK_TextCallback success, ZQSDK_FailCallback failure);
  static void sys_vibrator(std::int64_t ms, ZQSDK_TextCallback success, ZQSDK_FailCallback failure);
  static void sys_zqAdfrom(ZQSDK_ModelCallback<ZQSDK_Basic_2Engine_sys_zqAdfrom> success, ZQSDK_FailCallback failure);
  static void sys_appReview(ZQSDK_TextCallback success, ZQSDK_FailCallback failure);
  static void sys_openUrl(const std::string& _url, ZQSDK_TextCallback success, ZQSDK_FailCallback failure);
  static void sys_appQuit(ZQSDK_TextCallback success, ZQSDK_FailCallback failure);
};

}  // namespace ZQSDK_Package
