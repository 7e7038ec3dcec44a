#pragma once
// The one shape every component library has, so that a library is a table and not code:
// a component tag, its own version, the minimum versions its init needs (bridge, web API
// library, native component), a ready flag, and operations that each check readiness, then
// their required fields, then send one request with a reply handler of their result type.
//
// An operation is a const object with a call operator, so callers write
// `ZQSDK_AIHelpLib::aihelp_init(done, failed)` as if it were a static function. Its row
// names the operation, the request, whether readiness is checked, the required fields of
// its argument record (by JSON member name) and the one message for any of them missing.
//
// Arguments: ZQSDK_NoArg (sent as ""), a record (sent as its JSON; an absent record fails
// the required check, or is sent as an empty record when nothing is required), or a text
// (required when the row has a message). A row may replace the argument's text (`encode`)
// and add one more check after the required fields (`extraCheck`).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_CallbackMgr.h"
#include "ZQSDK_Package/ZQSDK_Error.h"
#include "ZQSDK_Package/ZQSDK_Json.h"
#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"
#include "ZQSDK_Package/ZQSDK_Version.h"

namespace ZQSDK_Package {

struct ZQSDK_NoArg {};
// The result marker of an operation whose reply is handed on as text.
struct ZQSDK_Text {};

using ZQSDK_VersionNumbers = std::array<std::int32_t, 4>;

struct ZQSDK_LibraryDef {
  const char* className;  // "ZQSDK_FacebookLib", as Invoke_ZQSDKMethod names it
  const char* tag;        // "ZQSDK_Facebook"
  ZQSDK_VersionNumbers own;
  std::optional<ZQSDK_VersionNumbers> bridge, webApi, native;
  bool scriptVisible;
  // False for a library whose class enters its own init by name (the store library that
  // shares the tag), which then runs this table's.
  bool ownsInit = true;
};

class ZQSDK_ComponentLibrary {
 public:
  ZQSDK_ComponentLibrary(ZQSDK_LibraryDef def, bool* ready)
      : def_(def), version_(def.tag, def.own[0], def.own[1], def.own[2], def.own[3]), ready_(ready) {}

  const ZQSDK_LibraryDef& def() const { return def_; }
  const ZQSDK_Component_Version& version() const { return version_; }
  bool ready() const { return *ready_; }
  // Forgets readiness; for the process reset.
  void reset() const { *ready_ = false; }

  // Runs the version checks in the order bridge, web API library, native component, each
  // reported and stored when it fails; ready only when all pass.
  void init(const std::optional<ZQSDK_Basic_ComponentInfo>& info) const;
  bool checkInitState(const ZQSDK_FailCallback& failure) const {
    return ZQSDK_Tool_Lib::checkInitState(def_.tag, *ready_, failure);
  }

 private:
  ZQSDK_LibraryDef def_;
  ZQSDK_Component_Version version_;
  bool* ready_;
};

namespace component_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Finds whether any of `names` is an empty text or an empty list in the record.
struct MissingFinder {
  const std::vector<std::string_view>* names;
  bool missing = false;
  template <class T>
  void operator()(const char* name, T& value) {
    bool listed = false;
    for (auto n : *names) listed = listed || n == name;
    if (!listed) return;
    if constexpr (std::is_same_v<T, std::string> || IsVector<T>::value) missing = missing || value.empty();
  }
};

template <class R>
bool AnyMissing(const R& record, const std::vector<std::string_view>& names) {
  MissingFinder f{&names};
  R::Fields(f, const_cast<R&>(record));
  return f.missing;
}

}  // namespace component_detail

template <class Result>
using ZQSDK_ResultCallback =
    std::conditional_t<std::is_same_v<Result, ZQSDK_Text>, ZQSDK_TextCallback, ZQSDK_ModelCallback<Result>>;

template <class Arg, class Result>
class ZQSDK_LibOp {
 public:
  using ArgType = Arg;
  using ResultType = Result;
  using Success = ZQSDK_ResultCallback<Result>;
  // What the argument takes: a record, a text, or nothing.
  using ArgParam = std::conditional_t<std::is_same_v<Arg, std::string>, std::string, std::optional<Arg>>;

  struct Row {
    const char* name;
    const char* mainOrder;
    const char* subOrder;
    bool checked = true;                         // runs the readiness check
    std::vector<std::string_view> required = {};  // member names of the record
    const char* message = nullptr;               // for a missing required field (or text)
    std::string (*encode)(const Arg&) = nullptr;
    const char* (*extraCheck)(const Arg&) = nullptr;
  };

  ZQSDK_LibOp(const ZQSDK_ComponentLibrary& library, Row row) : library_(&library), row_(std::move(row)) {}

  const Row& row() const { return row_; }
  const ZQSDK_ComponentLibrary& library() const { return *library_; }
  static constexpr bool kTakesArg = !std::is_same_v<Arg, ZQSDK_NoArg>;

  void operator()(const ArgParam& arg, Success success, ZQSDK_FailCallback failure) const
    requires kTakesArg
  {
    Run(&arg, std::move(success), std::move(failure));
  }
  void operator()(Success success, ZQSDK_FailCallback failure) const
    requires(!kTakesArg)
  {
    Run(nullptr, std::move(success), std::move(failure));
  }

 private:
  void Run(const ArgParam* arg, Success success, ZQSDK_FailCallback failure) const {
    if (row_.checked && !library_->checkInitState(failure)) return;
    std::string text;
    if constexpr (kTakesArg) {
      if (const char* why = Check(*arg)) {
        // Silent without a failure callback: nothing was sent and nobody asked.
        if (failure) failure(ZQSDK_Error::C_Engine_Param_Miss, why);
        return;
      }
      text = Encode(*arg);
    }
    std::shared_ptr<_IZQSDK_CallbackDealer> dealer;
    if constexpr (std::is_same_v<Result, ZQSDK_Text>)
      dealer = std::make_shared<ZQSDK_CallbackDealer_Action>(std::move(success), std::move(failure));
    else
      dealer = std::make_shared<ZQSDK_CallbackDealer_Model<Result>>(std::move(success), std::move(failure));
    ZQSDK::sendMsgToPhonePlatform(row_.mainOrder, row_.subOrder, text, std::move(dealer));
  }

  // The message when the argument is short of what the row requires, or null.
  const char* Check(const ArgParam& arg) const {
    if constexpr (std::is_same_v<Arg, std::string>) {
      if (row_.message && arg.empty()) return row_.message;
      if (row_.extraCheck) return row_.extraCheck(arg);
    } else {
      if (row_.message && (!arg || component_detail::AnyMissing(*arg, row_.required))) return row_.message;
      if (row_.extraCheck) return row_.extraCheck(arg ? *arg : Arg{});
    }
    return nullptr;
  }

  std::string Encode(const ArgParam& arg) const {
    if constexpr (std::is_same_v<Arg, std::string>) {
      return row_.encode ? row_.encode(arg) : arg;
    } else {
      const Arg& record = arg ? *arg : Arg{};
      return row_.encode ? row_.encode(record) : ToJson(record);
    }
  }

  const ZQSDK_ComponentLibrary* library_;
  Row row_;
};

// Every library's table is visited through its class's `Ops(visitor)`, which calls the
// visitor with each operation object in table order; the name registry and the script
// bindings are filled that way.
template <class... Libs>
struct ZQSDK_LibraryList {
  template <class F>
  static void ForEach(F&& f) {
    (f.template operator()<Libs>(), ...);
  }
};

}  // namespace ZQSDK_Package
