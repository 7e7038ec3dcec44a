/*
 * Checks the text CompositeFormat produces for .NET-style format strings. A table of cases runs
 * through one parameterised test, each row giving a format, a single argument and the exact text
 * expected. The plain tests after it cover what one value cannot show: several placeholders in a
 * string, escaped braces, malformed formats and specifiers that refuse the argument's type. Bad
 * input must surface as FormatError, never as partly formatted text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Engine/Core/FormatArg.h"

using Engine::Arg;
using Engine::Args;
using Engine::CompositeFormat;
using Engine::FormatArg;
using Engine::FormatError;
using Engine::ToText;

namespace {

struct Case {
  const char* format;
  FormatArg value;
  const char* expected;
};

class FormatOne : public ::testing::TestWithParam<Case> {};

TEST_P(FormatOne, GivesExpectedText) {
  const auto& c = GetParam();
  // The value becomes a one-element argument list, so 0 is the only index a row can use. The
  // format is streamed because it identifies the row when a comparison fails.
  EXPECT_EQ(CompositeFormat(c.format, {c.value}), c.expected) << c.format;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Halves round away from zero on the stored value: 1.25 is exact and gives 1.3 with F1, while
// 2.675 is stored slightly below and gives 2.67. F20 shows the stored digits of 0.1, but a custom
// pattern rounds 0.1 + 0.2 to 0.3 before filling its 17 places. Size alone does not choose the
// exponent form: 1e15 uses it, the longer 1234567890123456.8 does not. A pattern drops the minus
// when the result rounds to zero, as -0.001 does.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatOne,
    ::testing::Values(
        // default texts
        Case{"{0}", std::int64_t{-42}, "-42"}, Case{"{0}", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        Case{"{0}", 1.5, "1.5"}, Case{"{0}", 3.0, "3"}, Case{"{0}", 0.1, "0.1"}, Case{"{0}", 0.1 + 0.2, "0.30000000000000004"},
        Case{"{0}", 1e15, "1E+15"}, Case{"{0}", 1e14, "100000000000000"}, Case{"{0}", 1234567890123456.8, "1234567890123456.8"},
        Case{"{0}", 0.0001, "0.0001"}, Case{"{0}", 0.00001, "1E-05"}, Case{"{0}", -0.0, "-0"}, Case{"{0}", 1.0 / 3, "0.3333333333333333"},
        Case{"{0}", kNaN, "NaN"}, Case{"{0:F2}", -kInf, "-Infinity"}, Case{"{0}", true, "True"}, Case{"{0}", false, "False"},
        Case{"{0}", std::monostate{}, ""}, Case{"{0}", std::string("text"), "text"}, Case{"{0:F2}", std::string("s"), "s"},
        // D and X
        Case{"{0:D2}", std::int64_t{5}, "05"}, Case{"{0:D2}", std::int64_t{123}, "123"}, Case{"{0:D4}", std::int64_t{-7}, "-0007"},
        Case{"{0:X}", std::int64_t{255}, "FF"}, Case{"{0:x4}", std::int64_t{255}, "00ff"}, Case{"{0:X}", std::int64_t{-1}, "FFFFFFFFFFFFFFFF"},
        // F, N, E, P, G
        Case{"{0:F1}", 1.25, "1.3"}, Case{"{0:F2}", 2.675, "2.67"}, Case{"{0:F0}", 2.5, "3"}, Case{"{0:F2}", 0.125, "0.13"},
        Case{"{0:F2}", 9.999, "10.00"}, Case{"{0:F2}", std::int64_t{3}, "3.00"}, Case{"{0:F}", 1.0, "1.00"}, Case{"{0:F3}", 0.0, "0.000"},
        Case{"{0:F20}", 0.1, "0.10000000000000000555"}, Case{"{0:F1}", 0.04, "0.0"}, Case{"{0:F2}", -1.005, "-1.00"},
        Case{"{0:N}", 1234567.891, "1,234,567.89"}, Case{"{0:N0}", std::int64_t{-1234}, "-1,234"}, Case{"{0:N1}", 999.96, "1,000.0"},
        Case{"{0:E}", 12345.678, "1.234568E+004"}, Case{"{0:e2}", 0.000123, "1.23e-004"}, Case{"{0:P}", 0.1234, "12.34 %"},
        Case{"{0:P0}", std::int64_t{1}, "100 %"}, Case{"{0:G3}", 12345.0, "1.23E+04"}, Case{"{0:G3}", 0.5, "0.5"}, Case{"{0:G}", 2.5, "2.5"},
        Case{"{0:R}", 0.1, "0.1"},
        // custom patterns
        Case{"{0:0.00}", 3.14159, "3.14"}, Case{"{0:0.00}", std::int64_t{7}, "7.00"}, Case{"{0:0.##}", 1.5, "1.5"}, Case{"{0:0.##}", 2.0, "2"},
        Case{"{0:#.#}", 0.0, ""}, Case{"{0:#.##}", 0.5, ".5"}, Case{"{0:000}", std::int64_t{7}, "007"}, Case{"{0:#}", std::int64_t{12345}, "12345"},
        Case{"{0:#,##0}", std::int64_t{1234567}, "1,234,567"}, Case{"{0:#,##0.00}", -1234.5, "-1,234.50"}, Case{"{0:0,}", std::int64_t{12345}, "12"},
        Case{"{0:0.0%}", 0.256, "25.6%"}, Case{"{0:##-##}", std::int64_t{1234}, "12-34"}, Case{"{0:0 'pts'}", std::int64_t{5}, "5 pts"},
        Case{"{0:\\#0}", std::int64_t{5}, "#5"}, Case{"{0:0;(0);zero}", std::int64_t{-5}, "(5)"}, Case{"{0:0;(0);zero}", std::int64_t{0}, "zero"},
        Case{"{0:0.00}", -0.001, "0.00"}, Case{"{0:0.0E+00}", 12345.0, "1.2E+04"}, Case{"{0:0.00000000000000000}", 0.1 + 0.2, "0.30000000000000000"},
        // alignment
        Case{"[{0,5}]", std::int64_t{42}, "[   42]"}, Case{"[{0,-5}]", std::int64_t{42}, "[42   ]"}, Case{"[{0,5:F1}]", 1.25, "[  1.3]"},
        Case{"[{0,2}]", std::string("long"), "[long]"}, Case{"[{0 , -3 }]", std::string("a"), "[a  ]"}));

TEST(CompositeFormat, JoinsTextAndPlaceholders) {
  EXPECT_EQ(CompositeFormat("{1}-{0}-{1}", Args("a", 2)), "2-a-2");
  // The first of the three closing braces ends the placeholder; the remaining two are an escaped
  // pair and print one brace.
  EXPECT_EQ(CompositeFormat("{{literal}} {0}}}", Args(1)), "{literal} 1}");
  EXPECT_EQ(CompositeFormat("no placeholders", {}), "no placeholders");
  EXPECT_EQ(CompositeFormat("", {}), "");
  // An empty specifier after the colon means the default text, the same as no colon.
  EXPECT_EQ(CompositeFormat("{0:}", Args(1.5)), "1.5");
  EXPECT_EQ(ToText(Arg(2.0)), "2");
  EXPECT_EQ(ToText(Arg(static_cast<const char*>(nullptr))), "");
}

TEST(CompositeFormat, MalformedFormatsThrowNamingTheFault) {
  struct Bad {
    const char* format;
    const char* mentions;
  };
  // Every row is given exactly one argument, so {1} parses but points past the end of the list.
  for (const Bad& b : {Bad{"{0", "not closed"}, Bad{"a } b", "'}'"}, Bad{"{x}", "index"}, Bad{"{}", "index"},
                       Bad{"{0,}", "alignment"}, Bad{"{0,a}", "alignment"}, Bad{"{0:F{1}}", "'{'"},
                       Bad{"{0 x}", "unexpected"}, Bad{"{0,99999999}", "alignment"}, Bad{"{1}", "argument {1}"},
                       Bad{"{0:F9999}", "precision"}, Bad{"{0:Q}", "\"Q\""}}) {
    try {
      CompositeFormat(b.format, Args(1));
      // ADD_FAILURE does not leave the test, so the remaining rows still run.
      ADD_FAILURE() << b.format << " did not throw";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(b.mentions), std::string::npos) << b.format << ": " << e.what();
    }
  }
}

TEST(CompositeFormat, IntegerOnlySpecifiersRejectDoubles) {
  EXPECT_THROW(CompositeFormat("{0:D2}", Args(1.5)), FormatError);
  EXPECT_THROW(CompositeFormat("{0:X}", Args(1.5)), FormatError);
  // The reverse case: R takes doubles (0.1 in the table above), so an integer argument is refused.
  EXPECT_THROW(CompositeFormat("{0:R}", Args(1)), FormatError);
}

}  // namespace
