// The desktop native layer's profile: what it accepts, and the file and field it names
// when it refuses one.
#include <gtest/gtest.h>

#include "tools/nativesdk/Profile.h"

namespace {

using Tools::NativeSdk::Profile;
using Tools::NativeSdk::ProfileError;

TEST(NativeSdkProfile, BadProfilesNameTheFileAndField) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[]", "p.json: the profile must be a JSON object"},
      {"{", "p.json: not JSON: "},
      {R"({"rule": []})", "p.json: field rule: unknown member"},
      {R"({"components": {}})", "p.json: field components: an array expected, got object"},
      {R"({"components": [{"tag": 5}]})", "p.json: field components[0].tag: a string expected, got number"},
      {R"({"info": {"lan": 1}})", "p.json: field info.lan: a string expected, got number"},
      {R"({"results": {"initSDK": "x"}})", "p.json: field results.initSDK: a request is named"},
      {R"({"rules": [{"tag": "lan"}]})", "p.json: field rules[0].request: missing"},
      {R"({"rules": [{"request": "sys/info", "delay": 0}]})", "p.json: field rules[0].delay: a whole number of frames"},
      {R"({"rules": [{"request": "sys/info", "answer": "thrice"}]})", "p.json: field rules[0].answer: \"thrice\" is not"},
      {R"({"rules": [{"request": "sys/info", "fail": {"code": 0}}]})", "p.json: field rules[0].fail.code: a 32-bit"},
      {R"({"rules": [{"request": "a/b", "result": "x", "fail": {"code": 1}}]})", "p.json: field rules[0]: gives both"},
      {R"({"rules": [{"request": "a/b", "result": [1]}]})", "p.json: field rules[0].result: a string or an object"},
      {R"({"centre": "skip"})", "p.json: field centre: \"skip\" is not one of bind, switch, close"},
  };
  for (const auto& [text, expected] : cases) {
    try {
      Profile::Parse(text, "p.json");
      ADD_FAILURE() << "accepted " << text;
    } catch (const ProfileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(Profile::Load("/nonexistent/profile.json"), ProfileError);
}

TEST(NativeSdkProfile, RulesMatchTheirRequestAndTag) {
  auto p = Profile::Parse(R"({"rules": [{"request": "sys/info", "tag": "lan", "fail": {"code": 3}},
                                        {"request": "sys/info", "result": {"a": "b"}}]})",
                          "p.json");
  const std::string lan = "lan", id = "device_id";
  ASSERT_NE(p.Match("sys", "info", &lan), nullptr);
  EXPECT_EQ(p.Match("sys", "info", &lan)->failCode, 3);
  EXPECT_EQ(p.Match("sys", "info", &id)->result, R"({"a":"b"})");
  EXPECT_EQ(p.Match("sys", "info", nullptr)->result, R"({"a":"b"})");
  EXPECT_EQ(p.Match("sys", "version", &lan), nullptr);
}

}  // namespace
