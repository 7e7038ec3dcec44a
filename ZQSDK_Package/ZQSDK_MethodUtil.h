#pragma once
// Component operations reached by names built at run time ("accountLogin_" + account type,
// tag + "Lib" with "init"). The libraries enter their classes and operations in one
// registry when they are built; a class may be entered without operations (it exists, but
// has none of the asked name).
#include <any>
#include <functional>
#include <map>
#include <string>

#include "ZQSDK_Package/ZQSDK_Error.h"

namespace ZQSDK_Package {

using ZQSDK_AnyCallback = std::function<void(const std::any&)>;
// An operation: (argument or empty when none is given, success, failure).
using ZQSDK_Operation = std::function<void(const std::any* arg, ZQSDK_AnyCallback, ZQSDK_FailCallback)>;

// The namespace prefix of every class name looked up.
struct ZQSDK_Mgr_Mark {
  static constexpr const char* ZQSDK_Namespace = "ZQSDK_Package.";
};

class ZQSDK_MethodRegistry {
 public:
  // Enters `className` (full name, with the namespace prefix) and returns its operations.
  std::map<std::string, ZQSDK_Operation>& Class(const std::string& className) { return classes_[className]; }
  const std::map<std::string, ZQSDK_Operation>* Find(const std::string& className) const {
    auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, std::map<std::string, ZQSDK_Operation>> classes_;
};

class ZQSDK_MethodUtil {
 public:
  // The registry, filled with every built library on first use.
  static ZQSDK_MethodRegistry& Registry();
  static bool HasClass(const std::string& className);
  static bool HasMethod(const std::string& className, const std::string& methodName);

  // Calls `methodName` of "ZQSDK_Package." + className; every failure goes to `failure`
  // with 990001.
  static void Invoke_ZQSDKMethod(const std::string& className, const std::string& methodName,
                                 ZQSDK_AnyCallback success, ZQSDK_FailCallback failure, const std::any* arg = nullptr);
};

// Each library's entries; called once when the registry is built.
void ZQSDK_RegisterBuiltLibraries(ZQSDK_MethodRegistry& registry);

}  // namespace ZQSDK_Package
