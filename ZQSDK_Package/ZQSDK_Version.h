#pragma once
// Component versions and the dependency checks between the shell's libraries and the
// native components.
//
// The comparison is the one the stored peers rely on: each version becomes one integer by
// writing its four numbers in decimal one after another and reading the digits as a
// signed 32-bit number (0.1.15.1 is 1151, 0.2.0.0 is 200, so 0.2.0.0 counts lower than
// 0.1.15.1). A failed check is logged, reported to the logic interface as 10303 and stored
// as the component's error text.
#include <cstdint>
#include <optional>
#include <string>

#include "ZQSDK_Package/ZQSDK_Json.h"

namespace ZQSDK_Package {

// The result of "sys"/"version".
struct ZQSDK_Version_Model {
  std::int32_t majorV = 0;
  std::int32_t minorV = 0;
  std::int32_t buildV = 0;
  std::int32_t fixV = 0;
  T7_ZQ_FIELDS(ZQSDK_Version_Model, majorV, minorV, buildV, fixV)
};

class _AZQSDK_Engine_BasicVersion {
 public:
  explicit _AZQSDK_Engine_BasicVersion(ZQSDK_Version_Model v) : _m_component_version(v) {}
  virtual ~_AZQSDK_Engine_BasicVersion() = default;
  virtual std::string printHeader() const { return {}; }
  void printVersion() const {}
  const ZQSDK_Version_Model& m_componet_version() const { return _m_component_version; }
  // "major.minor.build.fix", for example 0.1.15.1.
  std::string getVersionString() const;

 protected:
  ZQSDK_Version_Model _m_component_version;
};

class ZQSDK_Component_Version : public _AZQSDK_Engine_BasicVersion {
 public:
  ZQSDK_Component_Version(std::string tag, std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t fix)
      : _AZQSDK_Engine_BasicVersion({major, minor, build, fix}), _m_sComponentTag(std::move(tag)) {}
  std::string printHeader() const override { return _m_sComponentTag; }
  const std::string& getComponentTag() const { return _m_sComponentTag; }

  // Is this (shell-side) version at least the given one? A failure is stored for
  // `requiringTag`, the library that needs this one.
  bool judgeVersionIsEnough(std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t fix,
                            const std::string& requiringTag) const;
  // Is the native component's version text ("a.b.c.d") at least the given one?
  bool judgePlatformDependenceVersionIsEnough(const std::string& nativeVersion, std::int32_t major,
                                              std::int32_t minor, std::int32_t build, std::int32_t fix) const;
  // Asks the native side for this tag's version and checks it when the reply comes.
  void judgePlatformDependenceVersionIsEnoughBysys_version(std::int32_t major, std::int32_t minor, std::int32_t build,
                                                           std::int32_t fix) const;

  static bool judgeVersionDependence(const ZQSDK_Component_Version& current, const ZQSDK_Component_Version& minimum,
                                     const std::string& header);
  static void dealJudgeDependenceFailMsg(const std::string& tag, const std::string& message);

  // The digits of the four numbers read as one signed 32-bit number; nullopt, with the
  // reason, when they do not fit.
  static std::optional<std::int32_t> ConcatenatedDigits(const ZQSDK_Version_Model& v, std::string* reason = nullptr);

 private:
  std::string _m_sComponentTag;
};

struct ZQSDK_Engine_Version {
  static constexpr const char* kRelease = "0.3.15.0_2024030801";
  // Logs the release line and returns the release text.
  static std::string printZQSDKEngineVersion();
};

}  // namespace ZQSDK_Package
