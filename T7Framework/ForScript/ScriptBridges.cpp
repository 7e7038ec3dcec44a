/*
 * Adapts tables of Lua functions to C++ interfaces, so that the rest of the program calls scripts
 * through ordinary virtual methods. For a global table, an enum gives each function an id, a name
 * array lists the Lua names in the same order, and a bridge class turns each override into one
 * Call with the matching id. The public Bind functions pass these pieces to BindAs, which looks
 * the global up and wraps the result. Path points take another route: the caller hands the table
 * in, and its enumerator is walked into a vector on request.
 */
#include "T7Framework/ForScript/ScriptBridges.h"

#include "Engine/UI/UIComponent.h"
#include "Engine/UI/UIObject.h"

namespace T7Framework::ForScript {

namespace {

using Engine::Lua::Bridge;
using Engine::Lua::Table;
using Engine::UI::UIComponent;
using Engine::UI::UIObject;

// Callers name the interface, the bridge class and the enum; N is deduced from the name array, so
// a longer list needs no change here. Impl must be constructible from a Bridge<E>.
template <class I, class Impl, class E, std::size_t N>
std::shared_ptr<I> BindAs(const Engine::Lua::Env& env, const char* global, const char* const (&names)[N]) {
  auto bridge = Engine::Lua::BindGlobal<E>(env, global, names);
  // An absent table becomes a null pointer, so callers test the pointer once and never hold a
  // bridge with nothing behind it.
  if (!bridge) return nullptr;
  return std::make_shared<Impl>(std::move(*bridge));
}

// Only position ties an id to its Lua name: LateUpdate has the value 1, and kLoopsNames[1] is
// "LateUpdate". Insert or move an entry in both lists together.
enum class LoopsFn { Update, LateUpdate, FixedUpdate, OnApplicationPause, OnApplicationQuit, OnApplicationFocus };
constexpr const char* kLoopsNames[] = {"Update",           "LateUpdate",        "FixedUpdate",
                                       "OnApplicationPause", "OnApplicationQuit", "OnApplicationFocus"};
constexpr Engine::Lua::CalledFunction kLoopsDoc[] = {
    {"Update", "()", "every frame, at the update point"},
    {"LateUpdate", "()", "every frame, after the updates"},
    {"FixedUpdate", "()", "at each fixed time step (`Engine.Time.fixedDeltaTime`)"},
    {"OnApplicationPause", "(paused: boolean)", "the application was paused or resumed"},
    {"OnApplicationQuit", "()", "once, as the application quits (the server connections are closed first)"},
    {"OnApplicationFocus", "(hasFocus: boolean)", "the window gained or lost the focus"},
};
// Compares the names with the documentation at compile time. The enum takes no part in this check,
// so its order has to be kept by hand.
static_assert(Engine::Lua::SameNames(kLoopsNames, kLoopsDoc));
// Binding does not depend on this object: BindLoops passes only the global's name and kLoopsNames.
const Engine::Lua::CalledTable g_loopsDoc(
    kLoopsGlobal,
    "The frame loop's calls into the scripts. Looked up once, when `T7Framework.ForScript.MonoLoops.Attach` adds the "
    "frame-loop component; a table set later is not seen.",
    kLoopsDoc);

// Holds the bound table for as long as the service keeps the interface pointer. Nothing is caught
// in these methods, so an exception from Call reaches whoever drives the frame loop.
class LoopsBridge final : public ILoops {
 public:
  explicit LoopsBridge(Bridge<LoopsFn> b) : b_(std::move(b)) {}
  void Update() override { b_.Call(LoopsFn::Update); }
  void LateUpdate() override { b_.Call(LoopsFn::LateUpdate); }
  void FixedUpdate() override { b_.Call(LoopsFn::FixedUpdate); }
  void OnApplicationPause(bool paused) override { b_.Call(LoopsFn::OnApplicationPause, paused); }
  void OnApplicationQuit() override { b_.Call(LoopsFn::OnApplicationQuit); }
  void OnApplicationFocus(bool hasFocus) override { b_.Call(LoopsFn::OnApplicationFocus, hasFocus); }

 private:
  Bridge<LoopsFn> b_;
};

enum class LuaLanguageFn { Replace };
constexpr const char* kLuaLanguageNames[] = {"Replace"};
constexpr Engine::Lua::CalledFunction kLuaLanguageDoc[] = {
    {"Replace", "(text: string): string", "a language text holding \"[[\" markers, before it is shown: returns the text to show"},
};
static_assert(Engine::Lua::SameNames(kLuaLanguageNames, kLuaLanguageDoc));
const Engine::Lua::CalledTable g_languageDoc(
    kLuaLanguageGlobal, "Fills the markers of language texts. Looked up by `T7Framework.ForScreen.Language.RegLuaLanguage()`.",
    kLuaLanguageDoc);

// Unlike the loop callbacks, this call needs a result: the template argument of Call asks for the
// script's return value as a std::string.
class LuaLanguageBridge final : public ILuaLanguage {
 public:
  explicit LuaLanguageBridge(Bridge<LuaLanguageFn> b) : b_(std::move(b)) {}
  std::string Replace(const std::string& text) override { return b_.Call<std::string>(LuaLanguageFn::Replace, text); }

 private:
  Bridge<LuaLanguageFn> b_;
};

// The name array below wraps over several lines, so count along it when changing either list:
// OnRest has the value 5 and must stay the sixth name.
enum class BinderFn { Bind, OnConstruct, OnDispose, OnInit, OnGet, OnRest, OnScreenObjectSetupAfterAdd };
constexpr const char* kBinderNames[] = {"Bind",  "OnConstruct", "OnDispose",
                                        "OnInit", "OnGet",       "OnRest",
                                        "OnScreenObjectSetupAfterAdd"};
constexpr Engine::Lua::CalledFunction kBinderDoc[] = {
    {"Bind", "(packageName: string, componentName: string, component: Engine.UI.UIComponent): table?",
     "a UI component of a package item is being made: the script object to bind to it, or nil (then "
     "\"extensionBinder\" is asked)"},
    {"OnConstruct", "(obj: Engine.UI.UIObject)", "a bound component was constructed"},
    {"OnDispose", "(obj: Engine.UI.UIObject)", "a bound component is being disposed"},
    {"OnInit", "(obj: Engine.UI.UIObject)", "an object pool made the object"},
    {"OnGet", "(obj: Engine.UI.UIObject)", "an object pool handed the object out"},
    {"OnRest", "(obj: Engine.UI.UIObject)", "the object went back to its pool"},
    {"OnScreenObjectSetupAfterAdd", "(obj: Engine.UI.UIObject)", "an object was set up after being added to a screen"},
};
static_assert(Engine::Lua::SameNames(kBinderNames, kBinderDoc));
const Engine::Lua::CalledTable g_binderDoc(
    kScreenBinderGlobal,
    "Binds script objects to UI components. Looked up by `T7Framework.ForScreen.T7ScreenUtility.Init()`; components "
    "are bound only while both it and \"extensionBinder\" are there.",
    kBinderDoc);

// Bind is the one method here that uses what the script returns. The others call without a result
// type, so a value returned by those script functions is not seen.
class ScreenBinderBridge final : public IScreenComponentBindLua {
 public:
  explicit ScreenBinderBridge(Bridge<BinderFn> b) : b_(std::move(b)) {}
  Table Bind(const std::string& packageName, const std::string& componentName,
             const std::shared_ptr<UIComponent>& component) override {
    // The script may return nil to decline the component, so the caller has to test the Table
    // before using it.
    return b_.Call<Table>(BinderFn::Bind, packageName, componentName, component);
  }
  void OnConstruct(const std::shared_ptr<UIObject>& o) override { b_.Call(BinderFn::OnConstruct, o); }
  void OnDispose(const std::shared_ptr<UIObject>& o) override { b_.Call(BinderFn::OnDispose, o); }
  void OnInit(const std::shared_ptr<UIObject>& o) override { b_.Call(BinderFn::OnInit, o); }
  void OnGet(const std::shared_ptr<UIObject>& o) override { b_.Call(BinderFn::OnGet, o); }
  void OnRest(const std::shared_ptr<UIObject>& o) override { b_.Call(BinderFn::OnRest, o); }
  void OnScreenObjectSetupAfterAdd(const std::shared_ptr<UIObject>& o) override {
    b_.Call(BinderFn::OnScreenObjectSetupAfterAdd, o);
  }

 private:
  Bridge<BinderFn> b_;
};

// A separate enum from BinderFn although both have a Bind: the two Lua functions take different
// arguments, and each bridge accepts ids of its own enum.
enum class ExtensionFn { Bind, RegisterExtensionTypes, GetExtensionParams };
constexpr const char* kExtensionNames[] = {"Bind", "RegisterExtensionTypes", "GetExtensionParams"};
constexpr Engine::Lua::CalledFunction kExtensionDoc[] = {
    {"Bind", "(componentUrl: string, component: Engine.UI.UIComponent): table?",
     "asked when \"screenbinder\" gave nothing: `componentUrl` is the package id then the item id"},
    {"RegisterExtensionTypes", "()", "once, when the table is looked up"},
    {"GetExtensionParams", "(componentUrl: string): string", "the parameters of an extension component"},
};
static_assert(Engine::Lua::SameNames(kExtensionNames, kExtensionDoc));
const Engine::Lua::CalledTable g_extensionDoc(
    kExtensionBinderGlobal, "The fallback binder of UI components. Looked up by `T7Framework.ForScreen.T7ScreenUtility.Init()`.",
    kExtensionDoc);

// The fallback counterpart of ScreenBinderBridge. It identifies a component by a single URL string
// where the other passes package and component names.
class ExtensionBinderBridge final : public IScreenComponentExtensionBindLua {
 public:
  explicit ExtensionBinderBridge(Bridge<ExtensionFn> b) : b_(std::move(b)) {}
  Table Bind(const std::string& componentUrl, const std::shared_ptr<UIComponent>& component) override {
    return b_.Call<Table>(ExtensionFn::Bind, componentUrl, component);
  }
  // BindExtensionBinder does not run this itself, so the call is left to the holder of the new
  // bridge.
  void RegisterExtensionTypes() override { b_.Call(ExtensionFn::RegisterExtensionTypes); }
  std::string GetExtensionParams(const std::string& componentUrl) override {
    return b_.Call<std::string>(ExtensionFn::GetExtensionParams, componentUrl);
  }

 private:
  Bridge<ExtensionFn> b_;
};

// Two enums because two tables are involved: the sequence, which offers GetEnumerator, and the
// enumerator it returns, which offers MoveNext and a Current field.
enum class PathFn { GetEnumerator };
constexpr const char* kPathNames[] = {"GetEnumerator"};
enum class EnumeratorFn { MoveNext };
constexpr const char* kEnumeratorNames[] = {"MoveNext"};

class PathPointSequenceBridge final : public IPathPointSequence {
 public:
  // Expects a table that is not nil; BindPathPointSequence filters nil out beforehand.
  explicit PathPointSequenceBridge(Table t) : b_(std::move(t), kPathNames) {}
  // Asks for a new enumerator on each call and reads it to the end before returning. If a step
  // throws, the points gathered so far are dropped. For example, points (1, 2) and (3, 4,
  // curveType 1) take three MoveNext calls, true, true and false, and give {1, 2, 0} and {3, 4,
  // 1}.
  std::vector<PathPoint> Points() override {
    Table e = b_.Call<Table>(PathFn::GetEnumerator);
    if (!e) throw Engine::Lua::ScriptError(Engine::Lua::ErrorKind::Contract, "GetEnumerator gave no enumerator table");
    // The table is passed without a move because Current is still read from e inside the loop.
    Bridge<EnumeratorFn> enumerator(e, kEnumeratorNames);
    std::vector<PathPoint> out;
    // MoveNext comes before the first read of Current, since an enumerator starts in front of its
    // first element.
    while (enumerator.Call<bool>(EnumeratorFn::MoveNext)) {
      // Bounds an enumerator that never ends. The test runs before the point is added, so exactly
      // kMaxPathPoints points are accepted: with a limit of 3, sizes 0, 1 and 2 pass and a fourth
      // point throws.
      if (static_cast<int>(out.size()) >= kMaxPathPoints)
        throw Engine::Lua::ScriptError(Engine::Lua::ErrorKind::Contract,
                                       "the path point enumerator gave more than " + std::to_string(kMaxPathPoints) + " points");
      // Read again on each pass, as MoveNext is what puts the next point there.
      Table p = e.Get<Table>("Current");
      // The size of out is the zero-based index of the point being read, so a bad first point is
      // reported as path point 0.
      if (!p) throw Engine::Lua::ScriptError(Engine::Lua::ErrorKind::Contract, "path point " + std::to_string(out.size()) + " is not a table");
      // Only curveType may be left out, and it then counts as 0; x and y have no default here.
      out.push_back({p.Get<float>("x"), p.Get<float>("y"), p.Get<std::optional<int>>("curveType").value_or(0)});
    }
    return out;
  }

 private:
  Bridge<PathFn> b_;
};

// The names and the bridge for this table are in the header, because the bridge is a template over
// the message type.
const Engine::Lua::CalledTable g_sdkDoc(
    kSDKGlobal,
    "The native SDK's messages. Looked up at each message until the scripts have defined it (again after a new "
    "environment).",
    kSDKMsgDoc);

}  // namespace

// The table comes straight from a script call, so no environment or global name is needed.
std::shared_ptr<IPathPointSequence> BindPathPointSequence(Table table) {
  if (!table) return nullptr;
  return std::make_shared<PathPointSequenceBridge>(std::move(table));
}

// Each call looks the global up again and makes a new bridge; one obtained earlier is not updated.
std::shared_ptr<ILoops> BindLoops(const Engine::Lua::Env& env) {
  return BindAs<ILoops, LoopsBridge, LoopsFn>(env, kLoopsGlobal, kLoopsNames);
}
std::shared_ptr<ILuaLanguage> BindLuaLanguage(const Engine::Lua::Env& env) {
  return BindAs<ILuaLanguage, LuaLanguageBridge, LuaLanguageFn>(env, kLuaLanguageGlobal, kLuaLanguageNames);
}
std::shared_ptr<IScreenComponentBindLua> BindScreenBinder(const Engine::Lua::Env& env) {
  return BindAs<IScreenComponentBindLua, ScreenBinderBridge, BinderFn>(env, kScreenBinderGlobal, kBinderNames);
}
// Independent of BindScreenBinder: either table may be absent while the other binds, so the caller
// checks both pointers.
std::shared_ptr<IScreenComponentExtensionBindLua> BindExtensionBinder(const Engine::Lua::Env& env) {
  return BindAs<IScreenComponentExtensionBindLua, ExtensionBinderBridge, ExtensionFn>(env, kExtensionBinderGlobal,
                                                                                       kExtensionNames);
}

}  // namespace T7Framework::ForScript
