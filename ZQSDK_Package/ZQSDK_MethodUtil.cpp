/*
 * Turns a class name and a method name given as text into a call. The class name gets the package
 * prefix, both names are looked up in one shared registry, and the operation found runs with the
 * caller's argument and callbacks. A name that is not found ends in `failure`, and so does an
 * exception thrown before the operation returns.
 */
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"

#include <exception>

namespace ZQSDK_Package {

ZQSDK_MethodRegistry& ZQSDK_MethodUtil::Registry() {
  static ZQSDK_MethodRegistry registry = [] {
    // The registration works on the local `r` and must not call Registry() itself: entering a
    // static's initialiser again while it runs is undefined.
    ZQSDK_MethodRegistry r;
    ZQSDK_RegisterBuiltLibraries(r);
    return r;
  }();
  return registry;
}

bool ZQSDK_MethodUtil::HasClass(const std::string& className) {
  return Registry().Find(ZQSDK_Mgr_Mark::ZQSDK_Namespace + className) != nullptr;
}

bool ZQSDK_MethodUtil::HasMethod(const std::string& className, const std::string& methodName) {
  auto* ops = Registry().Find(ZQSDK_Mgr_Mark::ZQSDK_Namespace + className);
  return ops && ops->count(methodName);
}

void ZQSDK_MethodUtil::Invoke_ZQSDKMethod(const std::string& className, const std::string& methodName,
                                          ZQSDK_AnyCallback success, ZQSDK_FailCallback failure,
                                          const std::any* arg) {
  auto fail = [&failure](const std::string& text) {
    ZQSDK_DealFailOrLog(failure, ZQSDK_Error::C_Engine_Exception_Err, text);
  };
  try {
    auto* ops = Registry().Find(ZQSDK_Mgr_Mark::ZQSDK_Namespace + className);
    if (!ops) {
      fail("Invoke_ZQSDKMethod调用失败。 库未找到:" + className + "组件");
      return;
    }
    auto it = ops->find(methodName);
    if (it == ops->end()) {
      fail("Invoke_ZQSDKMethod调用失败。 在" + className + "组件库，未找到" + methodName + "协议");
      return;
    }
    // A copy: an operation may enter others while it runs.
    ZQSDK_Operation op = it->second;
    // `failure` goes as a copy because the catch block below still uses it.
    op(arg, std::move(success), failure);
  } catch (const std::exception& e) {
    if (failure)
      failure(ZQSDK_Error::C_Engine_Exception_Err, "Invoke_ZQSDKMethod调用异常。调用【className】:" + className +
                                                       "【methodName】:" + methodName + " 【error】:" + e.what());
  }
}

}  // namespace ZQSDK_Package
