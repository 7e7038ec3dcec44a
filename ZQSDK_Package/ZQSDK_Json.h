#pragma once
// JSON of the bridge's plain records, with the serializer rules the native side relies on:
// every declared field is written, in declaration order, under its own name (an empty
// text as "", a number as 0, a list as []); on reading, absent members and nulls keep the
// empty value and undeclared members are ignored. A member of the wrong kind is an error.
//
// A record declares its fields once, in order: T7_ZQ_FIELDS(R, mainOrder, subOrder, ...)
// below makes its Fields(v, r), which calls v("mainOrder", r.mainOrder) and so on.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// Fields(v, r) calling v("name", r.name) for each listed member, in order: a record
// declares its fields once, with T7_ZQ_FIELDS(Record, a, b, c) (T7_ZQ_FIELDS_AFTER for a
// record whose base record's fields come first).
#define T7_ZQ_F1(m) v(#m, r.m);
#define T7_ZQ_F2(m, ...) T7_ZQ_F1(m) T7_ZQ_F1(__VA_ARGS__)
#define T7_ZQ_F3(m, ...) T7_ZQ_F1(m) T7_ZQ_F2(__VA_ARGS__)
#define T7_ZQ_F4(m, ...) T7_ZQ_F1(m) T7_ZQ_F3(__VA_ARGS__)
#define T7_ZQ_F5(m, ...) T7_ZQ_F1(m) T7_ZQ_F4(__VA_ARGS__)
#define T7_ZQ_F6(m, ...) T7_ZQ_F1(m) T7_ZQ_F5(__VA_ARGS__)
#define T7_ZQ_F7(m, ...) T7_ZQ_F1(m) T7_ZQ_F6(__VA_ARGS__)
#define T7_ZQ_F8(m, ...) T7_ZQ_F1(m) T7_ZQ_F7(__VA_ARGS__)
#define T7_ZQ_F9(m, ...) T7_ZQ_F1(m) T7_ZQ_F8(__VA_ARGS__)
#define T7_ZQ_F10(m, ...) T7_ZQ_F1(m) T7_ZQ_F9(__VA_ARGS__)
#define T7_ZQ_F11(m, ...) T7_ZQ_F1(m) T7_ZQ_F10(__VA_ARGS__)
#define T7_ZQ_F12(m, ...) T7_ZQ_F1(m) T7_ZQ_F11(__VA_ARGS__)
#define T7_ZQ_F13(m, ...) T7_ZQ_F1(m) T7_ZQ_F12(__VA_ARGS__)
#define T7_ZQ_F14(m, ...) T7_ZQ_F1(m) T7_ZQ_F13(__VA_ARGS__)
#define T7_ZQ_F15(m, ...) T7_ZQ_F1(m) T7_ZQ_F14(__VA_ARGS__)
#define T7_ZQ_F16(m, ...) T7_ZQ_F1(m) T7_ZQ_F15(__VA_ARGS__)
#define T7_ZQ_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, N, ...) N
#define T7_ZQ_EACH(...) \
  T7_ZQ_PICK(__VA_ARGS__, T7_ZQ_F16, T7_ZQ_F15, T7_ZQ_F14, T7_ZQ_F13, T7_ZQ_F12, T7_ZQ_F11, T7_ZQ_F10, T7_ZQ_F9, T7_ZQ_F8, T7_ZQ_F7, T7_ZQ_F6, T7_ZQ_F5, T7_ZQ_F4, T7_ZQ_F3, T7_ZQ_F2, T7_ZQ_F1, )(__VA_ARGS__)
#define T7_ZQ_FIELDS(R, ...)          \
  template <class V>                  \
  static void Fields(V& v, R& r) {    \
    T7_ZQ_EACH(__VA_ARGS__)           \
  }
#define T7_ZQ_FIELDS_AFTER(R, Base, ...) \
  template <class V>                     \
  static void Fields(V& v, R& r) {       \
    Base::Fields(v, r);                  \
    T7_ZQ_EACH(__VA_ARGS__)              \
  }

namespace ZQSDK_Package {

using OrderedJson = nlohmann::ordered_json;

class ZQSDK_JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace json_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
OrderedJson Write(const T& value);

struct Writer {
  OrderedJson* out;
  template <class T>
  void operator()(const char* name, const T& value) {
    (*out)[name] = Write(value);
  }
};

template <class T>
OrderedJson Write(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<T, bool>) {
    return value;
  } else if constexpr (std::is_same_v<T, float>) {
    // The float's shortest decimal form, so 4.99f is written 4.99 and not as the double
    // nearest to the float.
    char digits[32];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    *end = '\0';
    return std::strtod(digits, nullptr);
  } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
    return value;
  } else if constexpr (IsVector<T>::value) {
    OrderedJson list = OrderedJson::array();
    for (const auto& item : value) list.push_back(Write(item));
    return list;
  } else {
    OrderedJson obj = OrderedJson::object();
    Writer w{&obj};
    T::Fields(w, const_cast<T&>(value));
    return obj;
  }
}

template <class T>
void Read(const OrderedJson& j, T& value, const std::string& where);

struct Reader {
  const OrderedJson* in;
  const std::string* where;
  template <class T>
  void operator()(const char* name, T& value) {
    auto it = in->find(name);
    if (it == in->end() || it->is_null()) return;
    Read(*it, value, where->empty() ? std::string(name) : *where + "." + name);
  }
};

inline std::string KindName(const OrderedJson& j) { return j.type_name(); }

template <class T>
void Read(const OrderedJson& j, T& value, const std::string& where) {
  auto wrong = [&](const char* expected) {
    return ZQSDK_JsonError("member '" + where + "': " + expected + " expected, got " + KindName(j));
  };
  if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) throw wrong("string");
    value = j.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) throw wrong("boolean");
    value = j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!j.is_number_integer()) throw wrong("integer");
    if (j.is_number_unsigned()) {
      auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        throw ZQSDK_JsonError("member '" + where + "': " + std::to_string(v) + " is out of range");
      value = static_cast<T>(v);
    } else {
      auto v = j.get<std::int64_t>();
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        throw ZQSDK_JsonError("member '" + where + "': " + std::to_string(v) + " is out of range");
      value = static_cast<T>(v);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) throw wrong("number");
    value = j.get<T>();
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) throw wrong("array");
    value.clear();
    std::size_t i = 0;
    for (const auto& item : j) {
      typename T::value_type v{};
      Read(item, v, where + "[" + std::to_string(i++) + "]");
      value.push_back(std::move(v));
    }
  } else {
    if (!j.is_object()) throw wrong("object");
    Reader r{&j, &where};
    T::Fields(r, value);
  }
}

}  // namespace json_detail

// The record's JSON text.
template <class T>
std::string ToJson(const T& record) {
  return json_detail::Write(record).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The record read from `text`; nullopt for an empty (or blank) text, which holds no record.
// Throws ZQSDK_JsonError for text that is not JSON or not a record of this shape.
template <class T>
std::optional<T> FromJson(const std::string& text) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  OrderedJson j;
  try {
    j = OrderedJson::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw ZQSDK_JsonError(e.what());
  }
  if (j.is_null()) return std::nullopt;
  if (!j.is_object()) throw ZQSDK_JsonError("a JSON object expected, got " + json_detail::KindName(j));
  T record{};
  json_detail::Read(j, record, "");
  return record;
}

// A small argument object written from key/value pairs, in the order given.
std::string ArgsJson(std::initializer_list<std::pair<const char*, std::string>> members);

}  // namespace ZQSDK_Package
