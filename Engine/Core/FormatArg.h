#pragma once
// One argument of a composite format ("{0}", "{1:F2}"): what the engine log, the text
// utilities and the scripts hand to the formatter.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

// monostate is a null argument (formats as the empty text).
using FormatArg = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using FormatArgs = std::vector<FormatArg>;

// Thrown for a malformed format text or a placeholder whose index has no argument.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline FormatArg Arg(int v) { return std::int64_t{v}; }
inline FormatArg Arg(long v) { return std::int64_t{v}; }
inline FormatArg Arg(long long v) { return std::int64_t{v}; }
inline FormatArg Arg(unsigned v) { return std::int64_t{v}; }
inline FormatArg Arg(double v) { return v; }
inline FormatArg Arg(float v) { return double{v}; }
inline FormatArg Arg(bool v) { return v; }
inline FormatArg Arg(const char* v) { return v ? FormatArg{std::string(v)} : FormatArg{}; }
inline FormatArg Arg(std::string_view v) { return std::string(v); }
inline FormatArg Arg(const std::string& v) { return v; }
inline FormatArg Arg(FormatArg v) { return v; }

template <class... Ts>
FormatArgs Args(Ts&&... values) {
  return FormatArgs{Arg(std::forward<Ts>(values))...};
}

// Composite formatting: "{index[,alignment][:format]}" with "{{" and "}}" as literal braces.
// Numeric formats: D<n>, F<n>, N<n>, X<n>/x<n>, and custom patterns made of 0, # and one '.'.
// Throws FormatError naming the position of the fault.
std::string CompositeFormat(std::string_view format, const FormatArgs& args);

// The text of one argument as "{0}" would give it.
std::string ToText(const FormatArg& arg);

}  // namespace Engine
