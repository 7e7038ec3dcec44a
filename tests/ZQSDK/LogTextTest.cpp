#include <gtest/gtest.h>

#include "ZQSDK_Package/ZQSDK_LogText.h"

using ZQSDK_Package::ZQSDK_LogText;

TEST(LogText, MasksTheValuesOfSecretMembersAndNothingElse) {
  struct Case {
    const char* name;
    std::string text;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"plain", R"({"user_id":"42","zq_token":"abc","n":1})", R"({"user_id":"42","zq_token":"***","n":1})"},
      {"any case, with spaces", R"({ "AccessToken" : "abc" , "Password":"p\"w"})", R"({ "AccessToken" : "***" , "Password":"***"})"},
      {"a bare value", R"({"sign":12345,"ok":true})", R"({"sign":***,"ok":true})"},
      {"nested in an escaped string", R"({"content":"{\"token\":\"abc\",\"a\":\"b\"}"})",
       R"({"content":"{\"token\":\"***\",\"a\":\"b\"}"})"},
      {"nested, with an escaped quote inside", R"({"content":"{\"ticket\":\"a\\\"bc\"}"})", R"({"content":"{\"ticket\":\"***\"}"})"},
      {"cut off inside the value", R"({"callbackId":7,"session":"abcdef)", R"({"callbackId":7,"session":"***)"},
      {"cut off after the name", R"({"token")", R"({"token")"},
      {"a value that only mentions a secret", R"({"msg":"token expired"})", R"({"msg":"token expired"})"},
      {"not JSON", "nope", "nope"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQSDK_LogText(c.text), c.logged) << c.name;
}
