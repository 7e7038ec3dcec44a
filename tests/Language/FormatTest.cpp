/*
 * Checks how Language::Format fills numbered placeholders and replaces plural segments of the form
 * |mul[index,key]|. Each of the six languages gets the same rows, with the plural words tagged by
 * language and form, so the resulting text shows which table and which form were used. A test
 * first calls Use, which stores the code and reopens the table, and then formats. Malformed
 * segments and unsuitable parameters are covered too, and they give back the key.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "tests/support/LanguageFixture.h"

using namespace T7Framework;
using T7Framework::ForScreen::Language;

namespace {

// The same texts in every language's table, with the plural words tagged by form.
t7test::Rows PluralRows(const std::string& lang) {
  // In mul[0,item], parameter 0 is the count and "item" the key, which may get the suffix #two or
  // #many. An optional third item abbreviates the number. The bad_ rows each break one part of
  // this syntax or of the placeholders.
  return {{"count", "{0} |mul[0,item]|"},
          {"two_counts", "{0} |mul[0,item]| and {1} |mul[1,item]|"},
          {"abbrev", "{0} |mul[0,item,k]|"},
          {"at_start", "|mul[0,item]| {0}"},
          {"item", lang + ":one"},
          {"item#two", lang + ":two"},
          {"item#many", lang + ":many"},
          {"self", "{0} |mul[0,self]|"},
          {"bad_short", "x |mul[0]|"},
          {"bad_index", "x |mul[a,item]|"},
          {"bad_open", "x |mul[0,item"},
          {"bad_param", "x |mul[3,item]|"},
          {"needs_two", "{0} and {1}"},
          {"bad_format", "{0"}};
}

// The file for zh_CN is named zh_cn while its table keeps the original case. The cast is needed
// because tolower is undefined for negative char values.
std::string FileName(std::string code) {
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

class FormatTest : public t7test::LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    for (std::string code : {"en", "tr", "ru", "zh_CN", "ko", "de"}) Downloaded(FileName(code), {{code, PluralRows(code)}});
  }
  void Use(const std::string& code) {
    // The code must be stored before Init, which reads it to choose the table.
    Engine::Settings::SetString(Language::LS_KEY_LANGUAGE_TYPE, code);
    Language::Init();
  }
};

struct PluralCase {
  const char* lang;
  long long n;
  const char* expected;
};

TEST_F(FormatTest, PluralWordByLanguage) {
  // Some forms are easy to get wrong: Turkish 0 takes the singular, and so does English -3.
  // Russian 7 takes the plain key but 27 takes #many. Korean drops the segment and keeps the space
  // before it, hence "1 ".
  const PluralCase cases[] = {
      {"en", 1, "1 en:one"},   {"en", 0, "0 en:two"},   {"en", 5, "5 en:two"},   {"en", -3, "-3 en:one"},
      {"de", 2, "2 de:two"},   {"tr", 0, "0 tr:one"},   {"tr", 1, "1 tr:one"},   {"tr", 2, "2 tr:two"},
      {"ru", 1, "1 ru:one"},   {"ru", 3, "3 ru:two"},   {"ru", 5, "5 ru:many"},  {"ru", 11, "11 ru:many"},
      {"ru", 21, "21 ru:one"}, {"ru", 24, "24 ru:two"}, {"ru", 27, "27 ru:many"}, {"ru", 7, "7 ru:one"},
      {"ko", 1, "1 "},         {"ko", 9, "9 "},
  };
  for (auto& c : cases) {
    Use(c.lang);
    EXPECT_EQ(Language::Format("count", Engine::Args(c.n)), c.expected) << c.lang << " n=" << c.n;
  }
}

TEST_F(FormatTest, RussianRuleAsWritten) {
  // 0 = plain key, 1 = "#two", 2 = "#many". 0, 6-10 and 15-20 take the plain key by this
  // rule, and so do 111 and 121 (n > 20 with last digit 1 comes first).
  const std::pair<long long, int> cases[] = {{0, 0},  {1, 0},  {2, 1},  {4, 1},  {5, 2},  {6, 0},   {10, 0},
                                             {11, 2}, {14, 2}, {15, 0}, {20, 0}, {21, 0}, {22, 1},  {24, 1},
                                             {25, 2}, {30, 2}, {31, 0}, {111, 0}, {112, 1}, {-1, 0}};
  for (auto [n, form] : cases) EXPECT_EQ(ForScreen::RussianPluralForm(n), form) << n;
}

TEST_F(FormatTest, SeveralSegmentsAndChinese) {
  Use("en");
  EXPECT_EQ(Language::Format("two_counts", Engine::Args(1, 2)), "1 en:one and 2 en:two");
  // A segment at the very start is left as it stands.
  EXPECT_EQ(Language::Format("at_start", Engine::Args(1)), "|mul[0,item]| 1");

  Use("zh_CN");
  EXPECT_EQ(Language::Format("count", Engine::Args(3)), "3 ");
  // Only the first segment goes; the second stays in the text.
  EXPECT_EQ(Language::Format("two_counts", Engine::Args(1, 2)), "1  and 2 |mul[1,item]|");
}

TEST_F(FormatTest, ThirdItemAbbreviatesTheCallersParameter) {
  Use("en");
  // A named variable is used because Format changes it: 1500 is replaced by "1.5K" in the caller's
  // own list, as the second check shows.
  Engine::FormatArgs params = Engine::Args(1500);
  EXPECT_EQ(Language::Format("abbrev", params), "1.5K en:two");
  EXPECT_EQ(Engine::ToText(params[0]), "1.5K");
}

TEST_F(FormatTest, PluralTextNamingItselfDoesNotLoop) {
  Use("tr");
  // The segment is replaced by the text of "self", giving "{0} {0} |mul[0,self]|". The inserted
  // segment is not expanded again, so filling in 1 ends the work.
  EXPECT_EQ(Language::Format("self", Engine::Args(1)), "1 1 |mul[0,self]|");
}

TEST_F(FormatTest, FaultsAnswerWithTheKey) {
  Use("en");
  struct Case {
    const char* key;
    Engine::FormatArgs args;
    const char* log;  // expected error text, or null
  };
  // A count must be a whole number, so both "many" and 1.5 are refused. The key comes back in the
  // caller's own case, as Bad_Short shows, whereas Language::Get answers a missing key in lower
  // case.
  const Case cases[] = {
      {"Bad_Short", Engine::Args(1), "语言Key:Bad_Short 在复数参数处理的时候出现异常, 参数不足"},
      {"bad_index", Engine::Args(1), "语言Key:bad_index 在复数参数处理的时候出现索引异常, 索引无法被处理为整型"},
      {"count", Engine::Args("many"), "对应的索引的位置传入参数类型的无法转为数值类型：0=>many"},
      {"count", Engine::Args(1.5), "对应的索引的位置传入参数类型的无法转为数值类型：0=>1.5"},
      {"bad_open", Engine::Args(1), nullptr},
      {"bad_param", Engine::Args(1), nullptr},
      {"needs_two", Engine::Args(1), nullptr},
      {"bad_format", Engine::Args(1), nullptr},
      {"count", {}, nullptr},
  };
  for (auto& c : cases) {
    // Cleared for each case, so that a message from an earlier one cannot satisfy the check.
    logs.clear();
    EXPECT_EQ(Language::Format(c.key, c.args), c.key);
    if (c.log) {
      EXPECT_TRUE(Logged(Engine::LogType::Error, c.log)) << c.key;
    }
  }
  // The same text formats normally once both parameters are there, and without a plural segment a
  // parameter may be any text.
  EXPECT_EQ(Language::Format("needs_two", Engine::Args(1, "x")), "1 and x");
}

}  // namespace
