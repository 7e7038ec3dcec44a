#include "ZQSDK_Package/ZQSDK_Version.h"

#include <charconv>
#include <memory>
#include <vector>

#include "T7Framework/Utils/Log.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"

namespace ZQSDK_Package {

using T7Framework::Utils::Log;

namespace {

constexpr const char* kEngineHeader = "【Engine_Dependence_Engine】";
constexpr const char* kPlatformHeader = "【Engine_Dependence_Platform】";

std::string PlatformFailure(const std::string& tag, const std::string& reason) {
  return std::string(kPlatformHeader) + "组件【" + tag + "】依赖平台组件【" + tag + "】失败。原因：" + reason;
}

}  // namespace

std::string _AZQSDK_Engine_BasicVersion::getVersionString() const {
  const auto& v = _m_component_version;
  return std::to_string(v.majorV) + "." + std::to_string(v.minorV) + "." + std::to_string(v.buildV) + "." +
         std::to_string(v.fixV);
}

std::optional<std::int32_t> ZQSDK_Component_Version::ConcatenatedDigits(const ZQSDK_Version_Model& v,
                                                                        std::string* reason) {
  const std::string digits =
      std::to_string(v.majorV) + std::to_string(v.minorV) + std::to_string(v.buildV) + std::to_string(v.fixV);
  std::int32_t out = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    if (reason)
      *reason = ec == std::errc::result_out_of_range ? "\"" + digits + "\" is too large for a 32-bit number"
                                                      : "\"" + digits + "\" is not a decimal number";
    return std::nullopt;
  }
  return out;
}

bool ZQSDK_Component_Version::judgeVersionDependence(const ZQSDK_Component_Version& current,
                                                     const ZQSDK_Component_Version& minimum,
                                                     const std::string& header) {
  std::string reason;
  auto a = ConcatenatedDigits(current.m_componet_version(), &reason);
  auto b = a ? ConcatenatedDigits(minimum.m_componet_version(), &reason) : std::nullopt;
  const std::string& tag = current.getComponentTag();
  if (!a || !b) {
    dealJudgeDependenceFailMsg(tag, header + "组件【" + tag + "】依赖平台组件【" + tag + "】失败。原因：" + reason);
    return false;
  }
  if (*a >= *b) return true;
  const std::string& dep = minimum.getComponentTag();
  dealJudgeDependenceFailMsg(tag, header + "组件【" + tag + "】依赖组件【" + dep + "】失败。当前【" + dep +
                                      "】组件V：" + current.getVersionString() + ",最低要求【" + dep +
                                      "】组件V：" + minimum.getVersionString());
  return false;
}

void ZQSDK_Component_Version::dealJudgeDependenceFailMsg(const std::string& tag, const std::string& message) {
  Log::E("{0}", ZQSDK::g_zqEngineSdk_error_logTag + message);
  if (auto logic = ZQSDK::logicInterface())
    logic->onZQSDKError(ZQSDK_Error::C_Engine_Dependence_Platform_ComponentVersionErr, message);
  ZQSDK_Tool_Lib::setComponentErrorMsg(tag, message);
}

bool ZQSDK_Component_Version::judgeVersionIsEnough(std::int32_t major, std::int32_t minor, std::int32_t build,
                                                   std::int32_t fix, const std::string& requiringTag) const {
  const auto& v = _m_component_version;
  ZQSDK_Component_Version current(requiringTag, v.majorV, v.minorV, v.buildV, v.fixV);
  ZQSDK_Component_Version minimum(_m_sComponentTag, major, minor, build, fix);
  return judgeVersionDependence(current, minimum, kEngineHeader);
}

bool ZQSDK_Component_Version::judgePlatformDependenceVersionIsEnough(const std::string& nativeVersion,
                                                                     std::int32_t major, std::int32_t minor,
                                                                     std::int32_t build, std::int32_t fix) const {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = nativeVersion.find('.', start);
    parts.push_back(nativeVersion.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts.size() < 4) {
    dealJudgeDependenceFailMsg(_m_sComponentTag,
                               PlatformFailure(_m_sComponentTag, "版本号\"" + nativeVersion + "\"不足四段"));
    return false;
  }
  std::int32_t n[4];
  for (int i = 0; i < 4; ++i) {
    const std::string& p = parts[static_cast<std::size_t>(i)];
    auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), n[i]);
    if (p.empty() || ec != std::errc() || end != p.data() + p.size()) {
      dealJudgeDependenceFailMsg(_m_sComponentTag,
                                 PlatformFailure(_m_sComponentTag, "版本号\"" + nativeVersion + "\"的\"" + p + "\"不是数字"));
      return false;
    }
  }
  ZQSDK_Component_Version current(_m_sComponentTag, n[0], n[1], n[2], n[3]);
  ZQSDK_Component_Version minimum(_m_sComponentTag, major, minor, build, fix);
  return judgeVersionDependence(current, minimum, kPlatformHeader);
}

void ZQSDK_Component_Version::judgePlatformDependenceVersionIsEnoughBysys_version(std::int32_t major,
                                                                                 std::int32_t minor,
                                                                                 std::int32_t build,
                                                                                 std::int32_t fix) const {
  const std::string tag = _m_sComponentTag;
  ZQSDK_BasicLib::sys_version(
      tag,
      [tag, major, minor, build, fix](const std::optional<ZQSDK_Version_Model>& reply) {
        ZQSDK_Version_Model v = reply.value_or(ZQSDK_Version_Model{});
        ZQSDK_Component_Version current(tag, v.majorV, v.minorV, v.buildV, v.fixV);
        ZQSDK_Component_Version minimum(tag, major, minor, build, fix);
        judgeVersionDependence(current, minimum, kPlatformHeader);
      },
      [tag](std::int32_t code, const std::string& message) {
        dealJudgeDependenceFailMsg(tag, PlatformFailure(tag, "errCode:" + std::to_string(code) + "errMsg:" + message));
      });
}

std::string ZQSDK_Engine_Version::printZQSDKEngineVersion() {
  Log::I("{0}", std::string("【ZQSDK_Engine_Version】ZQSDK_Engine_Version：") + kRelease);
  return kRelease;
}

}  // namespace ZQSDK_Package
