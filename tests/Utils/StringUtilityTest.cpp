#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "Engine/Core/Ascii.h"
#include "T7Framework/Utils/StringUtility.h"

using Engine::Args;
using T7Framework::Utils::StringUtility;

namespace {

TEST(StringUtility, FormatNumberWithSuffix) {
  struct Case {
    std::int64_t number;
    const char* text;
  };
  for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1K"}, Case{1500, "1.5K"}, Case{1234, "1.23K"},
                        Case{1999, "2.00K"}, Case{1150, "1.15K"}, Case{999999, "1000.00K"}, Case{2000000, "2M"},
                        Case{1250000000, "1.25B"}, Case{3000000000000, "3T"}, Case{5000000000000000, "5000T"},
                        Case{-5, "-5"}, Case{-1500000, "-1500000"}, Case{LLONG_MIN, "-9223372036854775808"},
                        Case{LLONG_MAX, "9223372.04T"}})
    EXPECT_EQ(StringUtility::FormatNumberWithSuffix(c.number), c.text) << c.number;
}

TEST(StringUtility, ContactJoinsNonNullTexts) {
  EXPECT_EQ(StringUtility::Contact({std::string("a"), std::monostate{}, std::int64_t{3}}), "a3");
  EXPECT_EQ(StringUtility::Contact({1.5, true, std::string("")}), "1.5True");
  EXPECT_EQ(StringUtility::Contact({}), "");
  EXPECT_EQ(StringUtility::ListToString(Args("a", 2, 0.5)), "a,2,0.5,");
  EXPECT_EQ(StringUtility::ListToString({}), "");
}

TEST(StringUtility, FormatIsTheCompositeFormat) {
  EXPECT_EQ(StringUtility::Format("{0}/{1:D2}", Args("x", 7)), "x/07");
  EXPECT_THROW(StringUtility::Format("{2}", Args(1)), Engine::FormatError);
}

TEST(StringUtility, FirstUpper) {
  EXPECT_EQ(StringUtility::FirstUpper(""), "");
  EXPECT_EQ(StringUtility::FirstUpper("hello World"), "Hello World");
  EXPECT_EQ(StringUtility::FirstUpper("\xD1\x8F\xD0\xB1"), "\xD0\xAF\xD0\xB1");  // яб -> Яб
  EXPECT_EQ(StringUtility::FirstUpper("\xC3\xA9t\xC3\xA9"), "\xC3\x89t\xC3\xA9");  // été -> Été
  EXPECT_EQ(StringUtility::FirstUpper("1abc"), "1abc");
  EXPECT_EQ(StringUtility::FirstUpper("\xFF" "abc"), "\xFF" "abc");  // not a character: unchanged
}

TEST(StringUtility, UnicodeToString) {
  EXPECT_EQ(StringUtility::UnicodeToString("\\u4F60\\u597D"), "\xE4\xBD\xA0\xE5\xA5\xBD");
  EXPECT_EQ(StringUtility::UnicodeToString("\\u0041xyz\\u0042"), "AB");  // after four digits: dropped
  EXPECT_EQ(StringUtility::UnicodeToString("\\ud83d\\ude00"), "\xF0\x9F\x98\x80");  // a surrogate pair
  EXPECT_EQ(StringUtility::UnicodeToString("\\u0025\\u0034\\u0031"), "A");  // "%41" decoded after joining
  EXPECT_EQ(StringUtility::UnicodeToString("\\u0025\\u0045\\u0034\\u0025\\u0042\\u0044\\u0025\\u0041\\u0030"),
            "\xE4\xBD\xA0");  // "%E4%BD%A0" as UTF-8
  EXPECT_EQ(StringUtility::UnicodeToString("\\u\\u0041"), "A");  // empty parts are dropped
  EXPECT_EQ(StringUtility::UnicodeToString(""), "");
  for (const char* bad : {"\\u12", "\\uZZZZ", "plain"}) EXPECT_THROW(StringUtility::UnicodeToString(bad), std::invalid_argument) << bad;
}

TEST(StringUtility, LetterSets) {
  using Test = bool (*)(char16_t);
  struct Case {
    const char* name;
    Test test;
    std::u16string in;
    std::u16string out;
  };
  for (const Case& c : {
           Case{"Ru", StringUtility::IsRu, u"\u0400\u0416\u044F\u052F", u"\u03FF\u0530A"},
           Case{"La", StringUtility::IsLa, u"\u0000Az\u007F\u0100\u02AF\u1E00\u1EFF", u"\u0080\u00E9\u02B0\u1F00"},
           Case{"De", StringUtility::IsDe, u"ÄÖÜßäöü", u"AéẞÀ"},
           Case{"Fr", StringUtility::IsFr, u"ÀÂÆÇÉŒœŸÿ", u"ÁñßA"},
           Case{"It", StringUtility::IsIt, u"ÀÁÌÒìù", u"ÂÇñ"},
           Case{"Es", StringUtility::IsEs, u"¡¿ÑñÁü", u"ÀÇ"},
           Case{"Pt", StringUtility::IsPt, u"ªºÃãÇÔü", u"ÑÈ"},
           Case{"Pl", StringUtility::IsPl, u"ĄąŁłŻżŎŏÓó", u"ÄÀ"},
           Case{"Ro", StringUtility::IsRo, u"ĂăȘșȚțÂÎ", u"ŞşÀ"},
           Case{"Tr", StringUtility::IsTr, u"IiİıĞğŞşÇ", u"ȘJ"},
       }) {
    for (char16_t ch : c.in) EXPECT_TRUE(c.test(ch)) << c.name << " U+" << std::hex << int(ch);
    for (char16_t ch : c.out) EXPECT_FALSE(c.test(ch)) << c.name << " U+" << std::hex << int(ch);
  }
}

TEST(StringUtility, EncodingHelpersReplaceMalformedInput) {
  EXPECT_EQ(StringUtility::SanitizeUtf8("ok \xE4\xBD\xA0"), "ok \xE4\xBD\xA0");
  // A cut-off sequence is one replacement, and the byte after it is read on its own.
  EXPECT_EQ(StringUtility::SanitizeUtf8("\xE4\xBD" "A"), "\xEF\xBF\xBD" "A");
  EXPECT_EQ(StringUtility::SanitizeUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // encoded surrogate
  EXPECT_EQ(StringUtility::SanitizeUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong
  EXPECT_EQ(StringUtility::Utf8ToUtf16("a\xF0\x9F\x98\x80"), u"a\U0001F600");
  EXPECT_EQ(StringUtility::Utf16ToUtf8(u"\xDC00x"), "\xEF\xBF\xBDx");
}

TEST(Ascii, TrimTakesOnlyTheGivenBlanksFromBothEnds) {
  using Engine::Ascii::Trim;
  struct Case {
    std::string_view text, blanks, trimmed;
  };
  const Case cases[] = {
      {"  a b \t\r\n", Engine::Ascii::kSpace, "a b"},
      {"\v\fx\f\v", Engine::Ascii::kSpace, "x"},
      {" \t\r\n", Engine::Ascii::kSpace, ""},
      {"", Engine::Ascii::kSpace, ""},
      {"\t a \t", " ", "\t a \t"},
      {"  a\t  ", " ", "a\t"},
      {"\r\n5\r\n", " \t\r\n", "5"},
      {"\xC2\xA0x\xC2\xA0", Engine::Ascii::kSpace, "\xC2\xA0x\xC2\xA0"},  // U+00A0 is no ASCII blank
  };
  for (const auto& c : cases) EXPECT_EQ(Trim(c.text, c.blanks), c.trimmed) << "[" << c.text << "]";
  static_assert(Trim("  x ") == "x");
}

TEST(Ascii, ToLowerFoldsOnlyAsciiLetters) {
  EXPECT_EQ(Engine::Ascii::ToLower("Ui/Main_AZ-az@[`{09"), "ui/main_az-az@[`{09");
  EXPECT_EQ(Engine::Ascii::ToLower("ÄÖÜ ÉCOLE Ж"), "ÄÖÜ École Ж");
  EXPECT_EQ(Engine::Ascii::ToLower(""), "");
  EXPECT_EQ(Engine::Ascii::ToLower('Q'), 'q');
  EXPECT_EQ(Engine::Ascii::ToLower('\xC3'), '\xC3');
}

}  // namespace
