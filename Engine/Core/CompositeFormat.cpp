// Composite formatting with the invariant culture: "." decimal point, "," group separator,
// groups of three, "-" sign, "NaN"/"Infinity", "True"/"False".
//
// Every numeric format works on one decimal form of the value (its significant digits and
// a scale), so integers and doubles share the rounding and layout code. Doubles enter with
// their exact binary value spelled out in decimal, and rounding is half away from zero on
// that exact value, which keeps "{0:F2}" of 2.675 at "2.67" (2.675 is below the tie) while
// "{0:F0}" of 2.5 gives "3".
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "Engine/Core/FormatArg.h"

namespace Engine {
namespace {

// Large enough for the precision of any sane layout; a bigger one is a typo or an attack
// on memory, not a wish.
constexpr int kMaxPrecision = 999;
// The parser compares the running value with this limit after each digit, so the widest accepted
// field is 999,999 and the accumulation stops long before a long could overflow.
constexpr int kMaxAlignment = 1'000'000;
constexpr int kMaxIndex = 1'000'000;

// value = 0.d1d2d3... x 10^scale; no leading or trailing zeros in digits; zero has none.
struct Decimal {
  bool negative = false;
  std::string digits;
  // The decimal point sits `scale` places right of the start of digits: 12.5 is "125" with scale
  // 2, and 0.05 is "5" with scale -1.
  int scale = 0;

  bool IsZero() const { return digits.empty(); }
};

// Dropping trailing zeros leaves scale alone, because the value is anchored at its first digit.
// All-zero digits collapse to the single form of zero, but the sign flag stays.
void Trim(Decimal& d) {
  auto last = d.digits.find_last_not_of('0');
  if (last == std::string::npos) {
    d.digits.clear();
    d.scale = 0;
    return;
  }
  d.digits.resize(last + 1);
}

Decimal FromInteger(std::int64_t v) {
  Decimal d;
  d.negative = v < 0;
  // Negating in unsigned arithmetic also covers the smallest int64, whose magnitude does not fit
  // the signed type.
  std::uint64_t mag = d.negative ? (~static_cast<std::uint64_t>(v) + 1) : static_cast<std::uint64_t>(v);
  if (mag == 0) return d;
  d.digits = std::to_string(mag);
  // Taken before Trim, while the length still counts every integer digit: 1200 becomes "12" with
  // scale 4.
  d.scale = static_cast<int>(d.digits.size());
  Trim(d);
  return d;
}

// From to_chars scientific output "d.ddddde+XX" (or "de+XX").
Decimal FromScientific(std::string_view text, bool negative) {
  Decimal d;
  d.negative = negative;
  auto e = text.find('e');
  for (char c : text.substr(0, e))
    if (c != '.') d.digits.push_back(c);
  // The copy gives atoi the terminator a view lacks. "1.25e+02" has exponent 2 and becomes "125"
  // with scale 3, since the point here stands before the first digit.
  int exp = std::atoi(std::string(text.substr(e + 1)).c_str());
  d.scale = exp + 1;
  // Only a zero input has no nonzero digit. It keeps the sign given by the caller, so negative
  // zero stays negative.
  auto first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    d.digits.clear();
    d.scale = 0;
    return d;
  }
  Trim(d);
  return d;
}

// Exact decimal expansion of a finite double (767 significant digits cover every double).
Decimal FromDoubleExact(double v) {
  // The longest output is 768 digits plus the point and a five-character exponent, which fits in
  // 800. The buffer can be reused on each call because FromScientific copies the digits out.
  static thread_local std::array<char, 800> buf;
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::scientific, 767);
  return FromScientific(std::string_view(buf.data(), r.ptr - buf.data()), std::signbit(v));
}

// Fewest digits that read back as the same double.
Decimal FromDoubleShortest(double v) {
  std::array<char, 64> buf;
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::scientific);
  return FromScientific(std::string_view(buf.data(), r.ptr - buf.data()), std::signbit(v));
}

// Keeps `count` significant digits, rounding half away from zero. Rounding up past all
// nines (or from no digits at all) carries into a new leading 1.
void RoundDigits(Decimal& d, int count) {
  if (d.IsZero()) return;
  // A negative count means the value is below a tenth of the last kept place, so it cannot reach
  // the half: 0.05 with no decimals has count -1 and becomes zero.
  if (count < 0) {
    d.digits.clear();
    d.scale = 0;
    return;
  }
  if (static_cast<std::size_t>(count) >= d.digits.size()) return;
  // The first dropped digit alone settles half away from zero; whatever follows it cannot change
  // the outcome.
  bool up = d.digits[count] >= '5';
  d.digits.resize(count);
  if (up) {
    int i = count - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // 9.96 to two digits is "996" with scale 1: the nines turn into "00", a 1 goes in front and
      // scale becomes 2, which trims to "1", that is 10. With count 0, 0.7 becomes 1 the same way.
      d.digits.insert(d.digits.begin(), '1');
      ++d.scale;
    }
  }
  Trim(d);
}

// Keeps `places` digits after the decimal point.
void RoundFraction(Decimal& d, int places) { RoundDigits(d, d.IsZero() ? 0 : d.scale + places); }

// Positions outside the stored digits read as '0' on both sides. This supplies the trimmed
// trailing zeros and the zeros between the point and the first digit of a small value.
char DigitAt(const Decimal& d, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < d.digits.size() ? d.digits[i] : '0';
}

std::string IntegerPart(const Decimal& d) {
  if (d.scale <= 0) return "0";
  std::string s;
  for (int i = 0; i < d.scale; ++i) s.push_back(DigitAt(d, i));
  return s;
}

// Cuts without rounding, so callers round first. The start index may be negative: 0.05 has scale
// -1, and two places read indices -1 and 0, giving "05".
std::string FractionPart(const Decimal& d, int places) {
  std::string s;
  for (int i = 0; i < places; ++i) s.push_back(DigitAt(d, d.scale + i));
  return s;
}

std::string Group(const std::string& integer) {
  std::string out;
  int n = static_cast<int>(integer.size());
  for (int i = 0; i < n; ++i) {
    out.push_back(integer[i]);
    int left = n - 1 - i;
    // A comma follows a digit when a nonzero multiple of three digits remains, so "1234567" gets
    // one after the 1 and one after the 4.
    if (left > 0 && left % 3 == 0) out.push_back(',');
  }
  return out;
}

// Works on its own copy of the value. The sign flag outlives rounding, so -0.001 with two places
// gives "-0.00", whereas Render leaves the sign off a rounded zero.
std::string Fixed(Decimal d, int places, bool grouped) {
  RoundFraction(d, places);
  std::string s = d.negative ? "-" : "";
  std::string integer = IntegerPart(d);
  s += grouped ? Group(integer) : integer;
  if (places > 0) s += "." + FractionPart(d, places);
  return s;
}

std::string ExponentText(int exp, char letter, int minDigits) {
  std::string s(1, letter);
  s.push_back(exp < 0 ? '-' : '+');
  std::string n = std::to_string(std::abs(exp));
  if (static_cast<int>(n.size()) < minDigits) n.insert(0, minDigits - n.size(), '0');
  return s + n;
}

std::string Scientific(Decimal d, int places, char letter) {
  // One digit stands before the point, hence places + 1 significant digits: 1234.5 with two places
  // gives "1.23E+003".
  RoundDigits(d, places + 1);
  std::string s = d.negative ? "-" : "";
  s.push_back(DigitAt(d, 0));
  if (places > 0) {
    s.push_back('.');
    for (int i = 1; i <= places; ++i) s.push_back(DigitAt(d, i));
  }
  // Zero has scale 0, which would otherwise print as exponent -1.
  return s + ExponentText(d.IsZero() ? 0 : d.scale - 1, letter, 3);
}

// The general layout: fixed while the exponent fits the precision, scientific otherwise;
// never trailing zeros.
std::string General(const Decimal& d, int maxDigits, char letter) {
  std::string s = d.negative ? "-" : "";
  if (d.IsZero()) return s + "0";
  int n = static_cast<int>(d.digits.size());
  // The lower bound keeps 0.0001 (scale -3) in fixed layout, while 0.00001 (scale -4) becomes
  // "1E-05".
  if (d.scale > maxDigits || d.scale < -3) {
    s.push_back(d.digits[0]);
    if (n > 1) s += "." + d.digits.substr(1);
    return s + ExponentText(d.scale - 1, letter, 2);
  }
  if (d.scale <= 0) {
    s += "0.";
    s.append(-d.scale, '0');
    return s + d.digits;
  }
  for (int i = 0; i < d.scale; ++i) s.push_back(DigitAt(d, i));
  if (n > d.scale) s += "." + d.digits.substr(d.scale);
  return s;
}

// Prints the two's complement bits of the 64-bit value, so -1 gives sixteen F digits whatever type
// the caller started from. Width only pads with zeros and never shortens.
std::string Hex(std::int64_t v, int width, bool upper) {
  auto bits = static_cast<std::uint64_t>(v);
  std::string s = upper ? fmt::format("{:X}", bits) : fmt::format("{:x}", bits);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

// ---- custom patterns of 0, #, '.', ',', '%', '‰', E0 and literals -------------------

struct Token {
  enum Kind { Literal, IntDigit, FracDigit, Point, Exponent } kind;
  std::string text;  // Literal: the text; Exponent: the letter and sign option
  // Number of zeros written after the E in the pattern; the exponent is padded to that length.
  int minExpDigits = 0;
};

struct Section {
  std::vector<Token> tokens;
  int intPlaces = 0;     // placeholders before the point
  int minInt = 0;        // of those, how many from the first '0' to the point
  int fracPlaces = 0;    // placeholders after the point
  int minFrac = 0;       // position after the last '0' behind the point
  // Set by a comma that has integer placeholders on both sides.
  bool grouped = false;
  int scaleShift = 0;    // % (+2), ‰ (+3), trailing commas (-3 each)
  bool scientific = false;
};

// Splits at ';' outside quotes and escapes.
std::vector<std::string_view> SplitSections(std::string_view f) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\\') {
      // Steps over the escaped character, so "\;" does not end a section.
      ++i;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.push_back(f.substr(start, i - start));
      start = i + 1;
    }
  }
  // Added even when empty, so the result has at least one entry; Custom relies on that when it
  // reads the first section.
  out.push_back(f.substr(start));
  return out;
}

// Turns one section into tokens in pattern order plus the counts that Prepare and Render need. For
// "#,##0.00" that is intPlaces 4, minInt 1, fracPlaces 2, minFrac 2 and grouped set.
Section ParseSection(std::string_view f) {
  Section s;
  bool afterPoint = false;
  int firstZero = -1;           // index among integer placeholders
  int pendingCommas = 0;        // commas seen right after the last integer placeholder
  bool sawIntDigit = false;
  // Joins adjacent literal pieces into one token, so plain text does not cost a token per byte.
  auto literal = [&](std::string text) {
    if (!s.tokens.empty() && s.tokens.back().kind == Token::Literal)
      s.tokens.back().text += text;
    else
      s.tokens.push_back({Token::Literal, std::move(text)});
  };
  for (std::size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    switch (c) {
      case '0':
      case '#':
        if (pendingCommas > 0 && !afterPoint) {
          // Commas between placeholders ask for grouping, not scaling.
          if (sawIntDigit) s.grouped = true;
          pendingCommas = 0;
        }
        if (afterPoint) {
          ++s.fracPlaces;
          // Each later '0' moves the mark, so any '#' before the last '0' is printed as a required
          // digit too: "0.#0" has minFrac 2.
          if (c == '0') s.minFrac = s.fracPlaces;
          s.tokens.push_back({Token::FracDigit, {}});
        } else {
          if (c == '0' && firstZero < 0) firstZero = s.intPlaces;
          ++s.intPlaces;
          sawIntDigit = true;
          s.tokens.push_back({Token::IntDigit, {}});
        }
        break;
      case '.':
        if (afterPoint) {
          break;  // only the first point counts; later ones vanish
        }
        afterPoint = true;
        // Commas directly before the point divide by a thousand each: "0,.0" shows 1234 as "1.2".
        s.scaleShift -= 3 * pendingCommas;
        pendingCommas = 0;
        s.tokens.push_back({Token::Point, {}});
        break;
      case ',':
        // A comma ahead of the first integer placeholder or behind the point has no effect and is
        // not printed.
        if (!afterPoint && sawIntDigit) ++pendingCommas;
        break;
      case '%':
        s.scaleShift += 2;
        literal("%");
        break;
      case '\\':
        // The next character is taken literally whatever it is; a backslash at the end of the
        // section prints nothing.
        if (i + 1 < f.size()) literal(std::string(1, f[++i]));
        break;
      case '\'':
      case '"': {
        auto end = f.find(c, i + 1);
        // An unclosed quote takes the rest of the section as literal text.
        if (end == std::string_view::npos) end = f.size();
        literal(std::string(f.substr(i + 1, end - i - 1)));
        i = end;
        break;
      }
      case 'E':
      case 'e': {
        std::size_t j = i + 1;
        std::string sign;
        if (j < f.size() && (f[j] == '+' || f[j] == '-')) sign = f[j++];
        int zeros = 0;
        while (j < f.size() && f[j] == '0') ++zeros, ++j;
        // An E counts as an exponent only with at least one zero after it, and only the first such
        // one does; otherwise the scanned characters are printed as they are.
        if (zeros == 0 || s.scientific) {
          literal(std::string(f.substr(i, j - i)));
        } else {
          s.scientific = true;
          s.tokens.push_back({Token::Exponent, std::string(1, c) + sign, zeros});
        }
        // The loop's own increment then lands on the first character after the exponent.
        i = j - 1;
        break;
      }
      default:
        // The per mille sign takes three bytes in UTF-8, so the whole sequence is compared and the
        // two remaining bytes are skipped.
        if (static_cast<unsigned char>(c) == 0xE2 && f.substr(i, 3) == "\u2030") {
          s.scaleShift += 3;
          literal("\u2030");
          i += 2;
        } else {
          literal(std::string(1, c));
        }
    }
  }
  // Without a point, commas after the last integer placeholder scale as well: "0," shows 5000 as
  // "5".
  if (!afterPoint) s.scaleShift -= 3 * pendingCommas;
  s.minInt = firstZero < 0 ? 0 : s.intPlaces - firstZero;
  return s;
}

// Applies the section's scale and rounding; the result decides which section is used.
Decimal Prepare(Decimal d, const Section& s, int& exponent) {
  exponent = 0;
  // Zero must keep scale 0, or Render would produce integer digits for it.
  if (!d.IsZero()) d.scale += s.scaleShift;
  if (s.scientific) {
    RoundDigits(d, s.intPlaces + s.fracPlaces);
    if (!d.IsZero()) {
      // Read after rounding, since a carry can raise scale. 12345 with "0.00E0" rounds to "123"
      // with scale 5, so the exponent is 4 and the mantissa, now with scale 1, prints as 1.23.
      exponent = d.scale - s.intPlaces;
      d.scale = s.intPlaces;
    }
  } else {
    RoundFraction(d, s.fracPlaces);
  }
  return d;
}

std::string Render(const Decimal& d, const Section& s, int exponent, bool withSign) {
  // Stays empty for values below one instead of becoming "0", so only a '0' placeholder forces a
  // leading zero: 0.5 with "#.##" gives ".5".
  std::string integer;
  if (d.scale > 0)
    for (int i = 0; i < d.scale; ++i) integer.push_back(DigitAt(d, i));
  if (static_cast<int>(integer.size()) < s.minInt) integer.insert(0, s.minInt - integer.size(), '0');
  std::string fraction = FractionPart(d, s.fracPlaces);
  int fracLen = s.fracPlaces;
  while (fracLen > s.minFrac && fraction[fracLen - 1] == '0') --fracLen;

  std::string out;
  // The value is already rounded here, so -0.001 with "0.00" prints "0.00" without a sign.
  if (withSign && d.negative && !d.IsZero()) out.push_back('-');
  int n = static_cast<int>(integer.size());
  auto emitInt = [&](int index) {  // index: position counted from the left of integer
    out.push_back(integer[index]);
    int left = n - 1 - index;
    if (s.grouped && left > 0 && left % 3 == 0) out.push_back(',');
  };
  int intSeen = 0;
  int fracSeen = 0;
  for (const auto& t : s.tokens) {
    switch (t.kind) {
      case Token::Literal:
        out += t.text;
        break;
      case Token::IntDigit: {
        int fromRight = s.intPlaces - 1 - intSeen;
        // The first placeholder also prints the surplus digits on its left. With "##" and 1234,
        // positions 0 and 1 are printed here, then 2 and 3 by the two placeholders.
        if (intSeen == 0)
          for (int i = 0; i < n - fromRight - 1; ++i) emitInt(i);  // digits with no placeholder of their own
        int index = n - 1 - fromRight;
        // The index is negative when the number has fewer digits than the pattern has places; such
        // a '#' prints nothing.
        if (index >= 0) emitInt(index);
        ++intSeen;
        break;
      }
      case Token::Point:
        // A pattern such as ".00" has no integer placeholder, yet 12.5 must still give "12.50".
        if (s.intPlaces == 0)
          for (int i = 0; i < n; ++i) emitInt(i);  // no placeholder of their own: before the point
        // The point goes away together with the optional digits: 3 with "0.##" gives "3".
        if (fracLen > 0) out.push_back('.');
        break;
      case Token::FracDigit:
        if (fracSeen < fracLen) out.push_back(fraction[fracSeen]);
        ++fracSeen;
        break;
      case Token::Exponent: {
        char letter = t.text[0];
        bool plus = t.text.size() > 1 && t.text[1] == '+';
        std::string e = std::to_string(std::abs(exponent));
        if (static_cast<int>(e.size()) < t.minExpDigits) e.insert(0, t.minExpDigits - e.size(), '0');
        out.push_back(letter);
        if (exponent < 0)
          out.push_back('-');
        else if (plus)
          out.push_back('+');
        out += e;
        break;
      }
    }
  }
  return out;
}

// Sections stand for positive, negative and zero values in that order, and a missing or empty one
// falls back to the first. Sections after the third are ignored.
std::string Custom(const Decimal& value, std::string_view pattern) {
  auto parts = SplitSections(pattern);
  std::vector<Section> sections;
  for (std::size_t i = 0; i < std::min<std::size_t>(parts.size(), 3); ++i) sections.push_back(ParseSection(parts[i]));

  int exponent = 0;
  Decimal d = Prepare(value, sections[0], exponent);
  const Section* chosen = &sections[0];
  bool sign = true;
  if (value.negative && !value.IsZero() && sections.size() >= 2 && !parts[1].empty()) {
    chosen = &sections[1];
    // The negative section supplies its own marking, so -5 with "0;(0)" gives "(5)".
    sign = false;
    d = Prepare(value, *chosen, exponent);
  }
  // Tests the rounded result rather than the input, so 0.001 with "0.00;-0.00;nil" selects the
  // third section. Preparation then restarts from the original value, because each section has its
  // own scale and rounding.
  if (d.IsZero() && sections.size() >= 3 && !parts[2].empty()) {
    chosen = &sections[2];
    sign = false;
    d = Prepare(value, *chosen, exponent);
  }
  return Render(d, *chosen, exponent, sign);
}

// ---- one value ------------------------------------------------------------------------

struct Standard {
  char letter = 0;
  int precision = -1;  // -1: none given
};

// "F2", "x8", "N": a letter and up to nine digits; anything else is a custom pattern.
bool ParseStandard(std::string_view f, Standard& out) {
  if (f.empty() || !((f[0] >= 'A' && f[0] <= 'Z') || (f[0] >= 'a' && f[0] <= 'z'))) return false;
  if (f.size() == 1) {
    out.letter = f[0];
    return true;
  }
  // Nine digits at most keep the value below within an int.
  if (f.size() > 1 + 9) return false;
  int p = 0;
  for (char c : f.substr(1)) {
    if (c < '0' || c > '9') return false;
    p = p * 10 + (c - '0');
  }
  // `out` is written only on success, so a rejected text leaves it unchanged.
  out.letter = f[0];
  out.precision = p;
  return true;
}

[[noreturn]] void BadSpecifier(std::string_view spec, const char* forWhat) {
  throw FormatError(fmt::format("format specifier \"{}\" is not valid for {}", spec, forWhat));
}

// `shortest` must point to a value for doubles and may be null for integers, whose branches do not
// read it. `intValue` serves only the hexadecimal format, which needs the bits rather than the
// decimal digits.
std::string FormatNumber(const Decimal& exact, std::string_view spec, bool isInteger, std::int64_t intValue,
                         const Decimal* shortest) {
  Standard st;
  if (spec.empty() || !ParseStandard(spec, st)) {
    if (spec.empty()) {
      // The limit is far above the 19 digits of an int64, so an integer never switches to
      // scientific layout here.
      if (isInteger) return General(exact, 1 << 30, 'E');
      // Fixed layout holds up to 15 integer digits, or more if the shortest form has more digits:
      // 1e14 prints in full, while 1e15 has scale 16 and becomes "1E+15".
      return General(*shortest, std::max<int>(static_cast<int>(shortest->digits.size()), 15), 'E');
    }
    if (!isInteger) {
      // Patterns see a double through its 15 significant digits, so 0.1 + 0.2 shows as 0.3.
      Decimal d = exact;
      RoundDigits(d, 15);
      return Custom(d, spec);
    }
    return Custom(exact, spec);
  }
  const char* kind = isInteger ? "an integer" : "a floating-point number";
  int p = st.precision;
  if (p > kMaxPrecision)
    throw FormatError(fmt::format("precision of \"{}\" is above the limit of {}", spec, kMaxPrecision));
  switch (st.letter) {
    case 'D':
    case 'd': {
      if (!isInteger) BadSpecifier(spec, kind);
      std::string digits = IntegerPart(exact);
      // Padding counts digits only and the sign is added afterwards, so -42 with "D5" gives
      // "-00042".
      if (static_cast<int>(digits.size()) < p) digits.insert(0, p - digits.size(), '0');
      return (exact.negative ? "-" : "") + digits;
    }
    case 'X':
    case 'x':
      if (!isInteger) BadSpecifier(spec, kind);
      return Hex(intValue, p, st.letter == 'X');
    case 'F':
    case 'f':
      return Fixed(exact, p < 0 ? 2 : p, false);
    case 'N':
    case 'n':
      return Fixed(exact, p < 0 ? 2 : p, true);
    case 'E':
    case 'e':
      return Scientific(exact, p < 0 ? 6 : p, st.letter);
    case 'P':
    case 'p': {
      Decimal d = exact;
      // Raising scale by two multiplies by 100 exactly and before rounding: 0.1234 gives "12.34
      // %".
      if (!d.IsZero()) d.scale += 2;
      return Fixed(d, p < 0 ? 2 : p, true) + " %";
    }
    case 'G':
    case 'g': {
      char letter = st.letter == 'G' ? 'E' : 'e';
      if (p <= 0) {
        if (isInteger) return General(exact, 1 << 30, letter);
        return General(*shortest, std::max<int>(static_cast<int>(shortest->digits.size()), 15), letter);
      }
      Decimal d = exact;
      // The precision both rounds and sets the switch to scientific: 1234.5 with "G3" rounds to
      // "123" with scale 4, which exceeds 3, so the result is "1.23E+03".
      RoundDigits(d, p);
      return General(d, p, letter);
    }
    case 'R':
    case 'r':
      if (isInteger) BadSpecifier(spec, kind);
      return General(*shortest, std::max<int>(static_cast<int>(shortest->digits.size()), 15), 'E');
    default:
      throw FormatError(fmt::format("unknown format specifier \"{}\"", spec));
  }
}

std::string FormatValue(const FormatArg& arg, std::string_view spec) {
  // The case numbers are the positions of the alternatives in FormatArg, so reordering that
  // variant means renumbering here. Null, bool and string arguments ignore the specifier.
  switch (arg.index()) {
    case 0:
      return {};
    case 1:
      return std::get<bool>(arg) ? "True" : "False";
    case 2: {
      auto v = std::get<std::int64_t>(arg);
      if (spec.empty()) return std::to_string(v);
      return FormatNumber(FromInteger(v), spec, true, v, nullptr);
    }
    case 3: {
      double v = std::get<double>(arg);
      // NaN and infinity leave before the decimal conversion, which expects digits and an
      // exponent.
      if (std::isnan(v)) return "NaN";
      if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
      Decimal shortest = FromDoubleShortest(v);
      Standard st;
      // The long exact expansion is made only for formats that round. The empty, R and
      // precision-free G layouts read the shortest form alone, so the call below can pass it in
      // both roles.
      bool needsExact = !spec.empty() && !(ParseStandard(spec, st) && (st.letter == 'R' || st.letter == 'r' ||
                                                                       ((st.letter == 'G' || st.letter == 'g') &&
                                                                        st.precision <= 0)));
      if (!needsExact) return FormatNumber(shortest, spec, false, 0, &shortest);
      return FormatNumber(FromDoubleExact(v), spec, false, 0, &shortest);
    }
    default:
      return std::get<std::string>(arg);
  }
}

[[noreturn]] void Malformed(std::string_view format, std::size_t pos, std::string_view what) {
  throw FormatError(fmt::format("bad format at position {}: {} in \"{}\"", pos, what, format));
}

}  // namespace

std::string ToText(const FormatArg& arg) { return FormatValue(arg, {}); }

// Scans once from left to right, copying literal runs and replacing each placeholder. Any fault
// throws, so a partly built text is never returned.
std::string CompositeFormat(std::string_view format, const FormatArgs& args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  const std::size_t n = format.size();
  std::size_t i = 0;
  // Does not return, because Malformed throws; the code after each call relies on this and does
  // not repeat the bounds check.
  auto fail = [format](std::size_t pos, std::string_view what) { Malformed(format, pos, what); };
  while (i < n) {
    char c = format[i];
    if (c == '}') {
      if (i + 1 < n && format[i + 1] == '}') {
        out.push_back('}');
        i += 2;
        continue;
      }
      fail(i, "unescaped '}'");
    }
    if (c != '{') {
      auto next = format.find_first_of("{}", i);
      if (next == std::string_view::npos) next = n;
      out.append(format.substr(i, next - i));
      i = next;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }
    const std::size_t start = i++;
    // index
    if (i >= n || format[i] < '0' || format[i] > '9') fail(start, "placeholder without an index");
    long index = 0;
    while (i < n && format[i] >= '0' && format[i] <= '9') {
      index = index * 10 + (format[i++] - '0');
      // Checked on every digit, so a long run of digits fails before index can overflow.
      if (index >= kMaxIndex) fail(start, "placeholder index too large");
    }
    while (i < n && format[i] == ' ') ++i;
    // alignment
    long width = 0;
    bool left = false;
    if (i < n && format[i] == ',') {
      ++i;
      while (i < n && format[i] == ' ') ++i;
      // A minus sign puts the padding after the text: "{0,-5}" of 42 gives "42" and three spaces,
      // "{0,5}" gives the spaces first.
      if (i < n && format[i] == '-') left = true, ++i;
      if (i >= n || format[i] < '0' || format[i] > '9') fail(start, "alignment is not a number");
      while (i < n && format[i] >= '0' && format[i] <= '9') {
        width = width * 10 + (format[i++] - '0');
        if (width >= kMaxAlignment) fail(start, "alignment too large");
      }
      while (i < n && format[i] == ' ') ++i;
    }
    // format text
    std::string_view spec;
    if (i < n && format[i] == ':') {
      std::size_t specStart = ++i;
      // The specifier ends at the first '}', even inside quotes, so a custom pattern cannot
      // contain a closing brace.
      while (i < n && format[i] != '}') {
        if (format[i] == '{') fail(i, "'{' inside a format specifier");
        ++i;
      }
      spec = format.substr(specStart, i - specStart);
    }
    if (i >= n) fail(start, "placeholder not closed with '}'");
    if (format[i] != '}') fail(i, "unexpected character in placeholder");
    ++i;
    // Reached only once the placeholder is well formed, so a syntax fault is reported ahead of a
    // missing argument.
    if (static_cast<std::size_t>(index) >= args.size())
      throw FormatError(fmt::format("format \"{}\" refers to argument {{{}}} but only {} argument{} given", format,
                                    index, args.size(), args.size() == 1 ? " is" : "s are"));
    std::string text = FormatValue(args[index], spec);
    // Text that already fills the field gets no padding and is not cut; the comparison also keeps
    // the unsigned subtraction from wrapping.
    std::size_t pad = static_cast<std::size_t>(width) > text.size() ? width - text.size() : 0;
    if (!left) out.append(pad, ' ');
    out += text;
    if (left) out.append(pad, ' ');
  }
  return out;
}

}  // namespace Engine
