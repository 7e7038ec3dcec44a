// The script-visible component libraries, bound from their tables: each operation takes its
// argument (a record object, a text, or none), a success function and a failure function
// (code, text). Record results arrive as objects of their class, an absent one as nil.
// Records are built by calling their class (`ZQSDK_Package.ZQSDK_VK_2SDK_vk_share()`) and
// have one read/write property per JSON member.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Function.h"
#include "ZQSDK_Package/ZQSDK_ComponentLibs.h"
#include "ZQSDK_Package/ZQSDK_EnumUtil.h"
#include "ZQSDK_Package/ZQSDK_LuaCallbacks.h"

namespace ZQSDK_Package {
namespace {

using namespace ZQSDK_Lua;

// Picks the type of the script's success function from the operation's result: ZQSDK_Text gives a
// function of a string, and a record type gives a function of an optional record, whose empty
// state arrives as nil.
template <class Result>
using LuaSuccess = std::conditional_t<std::is_same_v<Result, ZQSDK_Text>, std::function<void(std::string)>,
                                      std::function<void(std::optional<Result>)>>;

// Adapts a script function to the callback type the operation expects. The lambda holds its own
// copy of the function, so the callback stays usable after the binding call has returned.
template <class Result>
ZQSDK_ResultCallback<Result> Success(LuaSuccess<Result> fn) {
  // An omitted function has to stay an empty callback. Wrapped in a lambda it would look set, and
  // calling the empty std::function inside would throw std::bad_function_call.
  if (!fn) return nullptr;
  if constexpr (std::is_same_v<Result, ZQSDK_Text>)
    return [fn](const std::string& s) { fn(s); };
  else
    return [fn](const std::optional<Result>& r) { fn(r); };
}

// Where each record type appears in the script-visible tables, so that its page entries
// can say which operations send it, require which of its fields, or hand it back.
struct RecordUse {
  std::vector<std::string> argOf, resultOf;
  // std::less<> allows a lookup by `const char*` without building a std::string key, which
  // PropertyBinder does for each field.
  std::map<std::string, std::vector<std::string>, std::less<>> requiredBy;  // field -> operations
};
using RecordUses = std::map<std::type_index, RecordUse>;

// Puts the separator before each name but the first, so two names give "a, b" and an empty list
// gives an empty text.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The same for views; each is turned into a std::string because a `const char*` and a string_view
// cannot be joined with +.
std::string JoinViews(const std::vector<std::string_view>& names) {
  std::string out;
  for (auto n : names) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

// Visitor of the first pass: notes under each record type which operations send it or hand it
// back, without binding anything.
struct UseCollector {
  RecordUses* uses;
  template <class Op>
  void operator()(const Op& op) {
    using Arg = typename Op::ArgType;
    using Result = typename Op::ResultType;
    // Operations that take nothing or a plain text have no record to describe, so they add no
    // argument entry.
    if constexpr (Op::kTakesArg && !std::is_same_v<Arg, std::string>) {
      RecordUse& use = (*uses)[typeid(Arg)];
      use.argOf.push_back(op.row().name);
      // Required fields count only when the row has a message, the same condition under which
      // OpDoc announces them, so field and operation entries agree.
      if (op.row().message)
        for (auto f : op.row().required) use.requiredBy[std::string(f)].push_back(op.row().name);
    }
    if constexpr (!std::is_same_v<Result, ZQSDK_Text>) (*uses)[typeid(Result)].resultOf.push_back(op.row().name);
  }
};

// Yields a shared empty entry for a type that no visited operation uses, so callers need no null
// check. The reference otherwise points into `uses` and is valid only while that map lives.
const RecordUse& UseOf(const RecordUses& uses, std::type_index t) {
  static const RecordUse kNone;
  auto it = uses.find(t);
  return it == uses.end() ? kNone : it->second;
}

// One property per field the record declares, found by its place in the record.
template <class R>
struct PropertyBinder {
  // The three pointers refer to locals of BindRecord or to its `uses`, so a binder is good only
  // during that call.
  Engine::Lua::Class<R>* cls;
  R* proto;
  const RecordUse* use;
  template <class T>
  void operator()(const char* name, T& field) {
    // Distance in bytes from the start of the record to the field. If proto sits at address 1000
    // and the field at 1016, `at` is 16, and the accessors add 16 to the address of whichever
    // record the script holds. This needs the field to lie inside the record object itself.
    const std::ptrdiff_t at = reinterpret_cast<char*>(&field) - reinterpret_cast<char*>(proto);
    std::string doc;
    if (!use->argOf.empty()) doc = std::string("sent as JSON member `") + name + "`";
    // A type that is both sent and received gets both phrases, joined by "; ".
    if (!use->resultOf.empty()) doc += std::string(doc.empty() ? "" : "; ") + "the reply's JSON member `" + name + "`";
    if (doc.empty()) doc = std::string("JSON member `") + name + "`";
    if (auto it = use->requiredBy.find(name); it != use->requiredBy.end())
      doc += "; must not be empty for " + JoinNames(it->second);
    // The accessors capture only the offset. Capturing proto or the field would leave them with a
    // dangling reference once BindRecord returns.
    cls->Property(
        name, [at](R& r) -> T { return *reinterpret_cast<T*>(reinterpret_cast<char*>(&r) + at); },
        [at](R& r, T v) { *reinterpret_cast<T*>(reinterpret_cast<char*>(&r) + at) = std::move(v); }, doc.c_str());
  }
};

// Registers one record class with its factory and its properties. `uses` must already be complete,
// because the page texts are built here and not updated later.
template <class R>
void BindRecord(lua_State* L, const char* fullName, const RecordUses& uses) {
  const RecordUse& use = UseOf(uses, typeid(R));
  std::string doc = "() -- a new record with its default values";
  if (!use.argOf.empty()) doc += "; the argument of " + JoinNames(use.argOf);
  if (!use.resultOf.empty()) doc += "; the result of " + JoinNames(use.resultOf);
  Engine::Lua::Class<R> cls(L, fullName);
  cls.Factory([] { return R{}; }, doc.c_str());
  // A throwaway instance that gives Fields real members to visit, so that their offsets can be
  // measured.
  R proto{};
  PropertyBinder<R> binder{&cls, &proto, &use};
  R::Fields(binder, proto);
}

// The page entry of an operation, from its row: the request, what the argument must hold,
// whether readiness is checked first and what the success function receives.
template <class Op>
std::string OpDoc(const Op& op) {
  using Arg = typename Op::ArgType;
  using Result = typename Op::ResultType;
  // The text is assembled in a fixed order: signature, request, conditions on the argument,
  // readiness, result. A text operation with a message and a checked row reads "(text?, success,
  // failure) -- sends A.B; the text must not be empty; fails when the library is not ready;
  // success gets ...".
  const auto& row = op.row();
  std::string doc;
  if constexpr (!Op::kTakesArg)
    doc = "(success, failure)";
  else if constexpr (std::is_same_v<Arg, std::string>)
    doc = "(text?, success, failure)";
  else
    doc = "(record?, success, failure)";
  doc += std::string(" -- sends ") + row.mainOrder + "." + row.subOrder;
  if constexpr (Op::kTakesArg) {
    if (row.encode) doc += std::string(" (the argument converted first)");
    if (row.message) {
      if constexpr (std::is_same_v<Arg, std::string>)
        doc += "; the text must not be empty";
      else
        doc += "; needs a record with " + JoinViews(row.required) + " not empty";
    }
    if (row.extraCheck) doc += ", and one more check of its values";
  }
  doc += row.checked ? "; fails when the library is not ready" : "; sent whether or not the library is ready";
  if constexpr (std::is_same_v<Result, ZQSDK_Text>) {
    doc += "; success gets the reply's text";
  } else {
    std::string name = Engine::Lua::detail::TypeName<Result>();
    // Keeps what follows the last dot, so "ZQSDK_Package.X" becomes "X"; a name without a dot
    // stays whole.
    if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
    doc += "; success gets a " + name + " (nil when the reply has none)";
  }
  return doc;
}

// Visitor of the second pass: adds one static function per operation. The three branches exist
// because the argument shapes need lambdas with different parameters.
struct OpBinder {
  Engine::Lua::StaticClass* cls;
  template <class Op>
  void operator()(const Op& op) {
    using Arg = typename Op::ArgType;
    using Result = typename Op::ResultType;
    const std::string doc = OpDoc(op);
    // The lambdas keep a reference to the operation, which is valid because the operations are
    // static class members and outlive this visit.
    if constexpr (!Op::kTakesArg) {
      cls->Static(
          op.row().name,
          [&op](LuaSuccess<Result> s, LuaFail f) { op(Success<Result>(std::move(s)), Fail(std::move(f))); },
          doc.c_str());
    } else if constexpr (std::is_same_v<Arg, std::string>) {
      cls->Static(
          op.row().name,
          [&op](std::optional<std::string> a, LuaSuccess<Result> s, LuaFail f) {
            // A nil text becomes an empty one, so the operation cannot tell the two apart.
            op(a.value_or(""), Success<Result>(std::move(s)), Fail(std::move(f)));
          },
          doc.c_str());
    } else {
      cls->Static(
          op.row().name,
          [&op](std::optional<Arg> a, LuaSuccess<Result> s, LuaFail f) {
            // A nil record is passed on as an empty optional, which leaves its handling to the
            // operation.
            op(a, Success<Result>(std::move(s)), Fail(std::move(f)));
          },
          doc.c_str());
    }
  }
};

// Uses the type's spelling as its script name, so the real class name must be given: an alias such
// as ZQSDK_PurchaseBase would register the class under the alias. It expects `L` and `uses` in
// scope.
#define T7_BIND_RECORD(R) BindRecord<R>(L, "ZQSDK_Package." #R, uses)

void BindComponentLibraries(lua_State* L) {
  RecordUses uses;
  ZQSDK_ComponentLibraries::ForEach([&uses]<class Lib>() {
    // Leaves only this library's visit; ForEach goes on. Hidden libraries are skipped here as well
    // as in the binding pass, so record pages do not name operations that scripts cannot call.
    if (!Lib::library.def().scriptVisible) return;
    UseCollector collect{&uses};
    Lib::Ops(collect);
  });
  // The records come after the collecting pass, whose findings their page texts quote.
  T7_BIND_RECORD(ZQSDK_2SDK_ThirdParty_purchaseEvent_base);
  T7_BIND_RECORD(ZQSDK_2SDK_ThirdParty_customEvent_base);
  T7_BIND_RECORD(ZQSDK_Facebook_2SDK_facebook_shareImg);
  T7_BIND_RECORD(ZQSDK_Facebook_2SDK_facebook_shareLink);
  T7_BIND_RECORD(ZQSDK_PhpApiCommon_Facebook_UserInfo);
  T7_BIND_RECORD(ZQSDK_PhpApiCommon_Google_UserInfo);
  T7_BIND_RECORD(ZQSDK_PhpApiCommon_VK_UserInfo);
  T7_BIND_RECORD(ZQSDK_VK_2SDK_vk_share);
  T7_BIND_RECORD(ZQSDK_Adjust_2SDK_adjust_purchaseEvent);
  T7_BIND_RECORD(ZQSDK_Adjust_2SDK_adjust_customEvent);
  T7_BIND_RECORD(ZQSDK_AppLovin_2SDK_maxAd_interstitial);
  T7_BIND_RECORD(ZQSDK_AppLovin_2SDK_maxAd_rewarded);
  T7_BIND_RECORD(ZQSDK_AppLovin_2SDK_maxAd_banner);
  T7_BIND_RECORD(ZQSDK_AppLovin_2SDK_maxAd_mrec);
  T7_BIND_RECORD(ZQSDK_AppLovin_2Engine_maxAd);
  T7_BIND_RECORD(ZQSDK_WebView_2SDK_webView_show);
  T7_BIND_RECORD(ZQSDK_AIHelp_2SDK_aihelp_setUserInfo);
  T7_BIND_RECORD(ZQSDK_AIHelp_2SDK_aihelp_showRPA);
  T7_BIND_RECORD(ZQSDK_JGPush_2Engine_jgPush_local);
  T7_BIND_RECORD(ZQSDK_JGPush_2Engine_jgPush_tag);
  T7_BIND_RECORD(ZQSDK_MobPush_2SDK_noti_local);
  T7_BIND_RECORD(ZQSDK_MobPush_2Engine_noti_local);

  ZQSDK_ComponentLibraries::ForEach([L]<class Lib>() {
    const ZQSDK_ComponentLibrary& lib = Lib::library;
    if (!lib.def().scriptVisible) return;
    // The script name comes from the table's definition and not from the C++ class, so a table
    // such as ZQSDK_GoogleAccountTable can add to a class with another name.
    Engine::Lua::StaticClass cls(L, std::string(ZQSDK_Mgr_Mark::ZQSDK_Namespace) + lib.def().className);
    // The store library already shows the shared flag.
    if (lib.def().ownsInit) cls.StaticProperty("g_isInit", [] { return Lib::library.ready(); },
        "ready: the component was listed and every version check passed");
    OpBinder binder{&cls};
    Lib::Ops(binder);
  });

  // Each value's page entry is its bound text, the name the service shows for it.
  const std::pair<const char*, E_ZQSDK_LanType> languages[] = {
       {"en", E_ZQSDK_LanType::en}, {"zh_CN", E_ZQSDK_LanType::zh_CN}, {"zh_TW", E_ZQSDK_LanType::zh_TW},
       {"ko", E_ZQSDK_LanType::ko}, {"ja", E_ZQSDK_LanType::ja},       {"ru", E_ZQSDK_LanType::ru},
       {"ar", E_ZQSDK_LanType::ar}, {"tr", E_ZQSDK_LanType::tr},       {"de", E_ZQSDK_LanType::de},
       {"fr", E_ZQSDK_LanType::fr}, {"es", E_ZQSDK_LanType::es},       {"pt", E_ZQSDK_LanType::pt},
       {"it", E_ZQSDK_LanType::it}, {"vi", E_ZQSDK_LanType::vi},       {"id", E_ZQSDK_LanType::id},
       {"pl", E_ZQSDK_LanType::pl}, {"th", E_ZQSDK_LanType::th},       {"el", E_ZQSDK_LanType::el},
       {"fa", E_ZQSDK_LanType::fa}, {"hi", E_ZQSDK_LanType::hi},       {"hu", E_ZQSDK_LanType::hu},
       {"ms", E_ZQSDK_LanType::ms}, {"my", E_ZQSDK_LanType::my},       {"nl", E_ZQSDK_LanType::nl},
       {"ro", E_ZQSDK_LanType::ro}, {"sv", E_ZQSDK_LanType::sv},       {"ta", E_ZQSDK_LanType::ta},
       {"te", E_ZQSDK_LanType::te}, {"tl", E_ZQSDK_LanType::tl}};
  // Filled completely before any c_str() is taken: a push_back that reallocates can move the
  // characters of short strings and leave earlier pointers dangling. It also has to outlive the
  // Enum call below.
  std::vector<std::string> bound;
  for (const auto& language : languages)
    bound.push_back("bound text \"" + ZQSDK_EnumUtil::GetBindString(language.second) + "\"");
  std::vector<Engine::Lua::EnumValue<E_ZQSDK_LanType>> documented;
  for (std::size_t i = 0; i < std::size(languages); ++i)
    documented.emplace_back(languages[i].first, languages[i].second, bound[i].c_str());
  Engine::Lua::Enum<E_ZQSDK_LanType>(L, "ZQSDK_Package.E_ZQSDK_LanType", documented);
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_EnumUtil")
      .Static("GetLanBindString", [](E_ZQSDK_LanType v) { return ZQSDK_EnumUtil::GetBindString(v); },
          "(lanType) -- the display name of an `E_ZQSDK_LanType`");
}

// After the bridge's and the stores' bindings, whose classes these add to.
const Engine::Lua::AutoBind g_bind("ZQSDK_ComponentLibs", &BindComponentLibraries, "ZQSDK_Pay");

}  // namespace
}  // namespace ZQSDK_Package
