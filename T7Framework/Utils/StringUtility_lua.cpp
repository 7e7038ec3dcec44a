// The text, input-check, bit and small engine utilities as the scripts see them:
// T7Framework.Utils.StringUtility, RegexUtility, GameUtilCS, EngineUtils and DateTime.
// Contact and Format take their items as the remaining arguments (nil for a null item);
// letter-set tests take a UTF-16 code unit as a number, or the first unit of a text.
#include <lua.hpp>

#include <memory>
#include <stdexcept>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Object.h"
#include "Engine/Lua/Tasks.h"
#include "Engine/Render/Camera.h"
#include "T7Framework/Utils/EngineUtils.h"
#include "T7Framework/Utils/GameUtilCS.h"
#include "T7Framework/Utils/RegexUtility.h"
#include "T7Framework/Utils/StringUtility.h"

namespace T7Framework::Utils {
namespace {

using Engine::Lua::FormatArgsFrom;

template <bool (*Test)(char16_t)>
void AddLetterTest(Engine::Lua::StaticClass& c, const char* name, Engine::Lua::Doc doc) {
  c.Static(name, [](std::int64_t unit) { return unit >= 0 && unit <= 0xFFFF && Test(static_cast<char16_t>(unit)); },
           "(unit)");
  c.Static(name, [](std::string_view text) {
    auto units = StringUtility::Utf8ToUtf16(text);
    return !units.empty() && Test(units[0]);
  }, doc);
}

// Whether the box holds a T that was destroyed. Scripts share scene objects, so a destroyed
// one is still in memory and its handle is not released: only the object knows.
template <class T>
bool DestroyedAs(const Engine::Lua::ObjectBox* box) {
  const auto* o = static_cast<const T*>(Engine::Lua::CastBox(box, Engine::Lua::ClassOf<T>()));
  return o && EngineUtils::IsObjNull(o);
}

// None, the texts "null"/"Null", engine objects whose script handle was released, and
// destroyed engine objects.
bool IsNullValue(lua_State* L) {
  switch (lua_type(L, 1)) {
    case LUA_TNONE:
    case LUA_TNIL: return true;
    case LUA_TSTRING: return EngineUtils::IsNull(Engine::Lua::Stack<Engine::FormatArg>::Get(L, 1));
    case LUA_TUSERDATA: {
      const Engine::Lua::ObjectBox* box = Engine::Lua::BoxAt(L, 1);
      if (!box) return false;
      if (!box->ptr) return true;
      return DestroyedAs<Engine::GameObject>(box) || DestroyedAs<Engine::Animation>(box) ||
             DestroyedAs<Engine::Camera>(box) || DestroyedAs<Engine::Font>(box) || DestroyedAs<Engine::Texture2D>(box);
    }
    default: return false;
  }
}

Engine::Async::Task<void> FinishAfter(std::shared_ptr<Engine::Lua::ScriptTask> ao,
                                      std::shared_ptr<Engine::Lua::ScriptTask> out, Engine::Async::Task<void> ended) {
  try {
    co_await EngineUtils::AsyncOperationToTask(std::move(ended));
  } catch (const std::exception& e) {
    out->Fail(e.what());  // the wait was cancelled (the process state is being reset)
    co_return;
  }
  if (ao->faulted)
    out->Fail(ao->error, ao->traceback);
  else
    out->Succeed(ao->value);
}

// A script task that finishes as `ao` did, at the update point of the frame after `ao` ended.
std::shared_ptr<Engine::Lua::ScriptTask> AsyncOperationToScriptTask(std::shared_ptr<Engine::Lua::ScriptTask> ao) {
  if (!ao) throw std::runtime_error("bad argument #1 to 'AsyncOperationToTask' (Engine.Async.Task expected, got nil)");
  Engine::Async::TaskCompletionSource<void> ended;
  ao->OnDone([ended]() mutable { ended.SetResult(); });
  // Its failure travels on to whoever holds the new task.
  ao->observed = true;
  auto out = std::make_shared<Engine::Lua::ScriptTask>();
  Engine::Async::Forget(FinishAfter(ao, out, ended.GetTask()), "EngineUtils.AsyncOperationToTask");
  return out;
}

}  // namespace

void BindStringUtility(lua_State* L) {
  using S = StringUtility;
  Engine::Lua::StaticClass s(L, "T7Framework.Utils.StringUtility");
  s.Static("Contact", [](lua_State* st) { return S::Contact(FormatArgsFrom(st, 1)); },
           "(...) -- the texts of the non-nil arguments, joined with nothing between them")
      .Static("Format",
              [](const std::string& content, lua_State* st) { return S::Format(content, FormatArgsFrom(st, 2)); },
              "(content, ...) -- the composite format (\"{0}\", \"{1:F2}\") over the arguments; a bad format is an "
              "error")
      .Static("FirstUpper", [](std::string_view text) { return S::FirstUpper(text); },
              "(text) -- the first character upper-cased (full Unicode case mapping)")
      .Static("UnicodeToString", [](std::string_view text) { return S::UnicodeToString(text); },
              "(text) -- \"\\u4F60\\u597D\" escapes decoded (then percent sequences); a short escape is an error")
      .Static("ToMD5x2", [](std::string_view text) { return S::ToMD5x2(text); },
              "(text) -- MD5 of the UTF-8 bytes, 32 lower-case hex digits")
      .Static("FormatNumberWithSuffix", &S::FormatNumberWithSuffix,
              "(number) -- 999 \"999\", 1500 \"1.5K\", 1999 \"2.00K\", 2000000 \"2M\"; up to \"T\"");
  AddLetterTest<&S::IsRu>(s, "IsRu",
                 "(text) -- whether the first character (or a UTF-16 code unit) is Cyrillic (U+0400..U+052F)");
  AddLetterTest<&S::IsLa>(s, "IsLa",
                 "(text) -- whether the first character (or a UTF-16 code unit) is ASCII or extended Latin");
  AddLetterTest<&S::IsDe>(s, "IsDe",
                 "(text) -- whether the first character (or a UTF-16 code unit) is a German letter beyond ASCII");
  AddLetterTest<&S::IsFr>(s, "IsFr",
                 "(text) -- whether the first character (or a UTF-16 code unit) is a French letter beyond ASCII");
  AddLetterTest<&S::IsIt>(s, "IsIt",
                 "(text) -- whether the first character (or a UTF-16 code unit) is an Italian letter beyond ASCII");
  AddLetterTest<&S::IsEs>(s, "IsEs",
                 "(text) -- whether the first character (or a UTF-16 code unit) is a Spanish letter beyond ASCII");
  AddLetterTest<&S::IsPt>(s, "IsPt",
                 "(text) -- whether the first character (or a UTF-16 code unit) is a Portuguese letter beyond ASCII");
  AddLetterTest<&S::IsPl>(s, "IsPl",
                 "(text) -- whether the first character (or a UTF-16 code unit) is a Polish letter beyond ASCII");
  AddLetterTest<&S::IsRo>(s, "IsRo",
                 "(text) -- whether the first character (or a UTF-16 code unit) is a Romanian letter beyond ASCII");
  AddLetterTest<&S::IsTr>(s, "IsTr",
                 "(text) -- whether the first character (or a UTF-16 code unit) is a Turkish letter beyond ASCII");

  Engine::Lua::StaticClass(L, "T7Framework.Utils.RegexUtility")
      .Static("GetColorsInUBB", [](std::optional<std::string> input) { return RegexUtility::GetColorsInUBB(input.value_or("")); },
              "(text?) -- every \"#\" with its hex digits, in order (\"[color=#FF0000]\" gives \"#FF0000\")")
      .Static("IsSpecialChar", [](std::string_view text) { return RegexUtility::IsSpecialChar(text); },
              "(text) -- whether it holds a space, ASCII punctuation (not \\ or |) or a full-width mark of that kind");

  Engine::Lua::Enum<DateTimeKind>(L, "T7Framework.Utils.DateTimeKind",
                                  {{"Unspecified", DateTimeKind::Unspecified, "neither UTC nor local is known"},
                                   {"Utc", DateTimeKind::Utc, "a UTC reading"},
                                   {"Local", DateTimeKind::Local, "a local-time reading"}});
  Engine::Lua::Class<DateTime>(L, "T7Framework.Utils.DateTime")
      .Property("Year", &DateTime::year, "e.g. 2024")
      .Property("Month", &DateTime::month, "1 to 12")
      .Property("Day", &DateTime::day, "1 to 31")
      .Property("Hour", &DateTime::hour, "0 to 23")
      .Property("Minute", &DateTime::minute, "0 to 59")
      .Property("Second", &DateTime::second, "0 to 59")
      .Property("Millisecond", &DateTime::millisecond, "0 to 999")
      .Property("Kind", &DateTime::kind, "whether the reading is UTC, local or unspecified");

  using G = GameUtilCS;
  Engine::Lua::StaticClass(L, "T7Framework.Utils.GameUtilCS")
      .Static("BitOr", &G::BitOr, "(a, b) -- as 32-bit integers")
      .Static("BitAnd", &G::BitAnd, "(a, b) -- as 32-bit integers")
      .Static("BitXOr", &G::BitXOr, "(a, b) -- as 32-bit integers")
      .Static("BitMove", &G::BitMove,
          "(n, bits) -- bits > 0: arithmetic right shift; otherwise left shift by -bits; mod 32")
      .Static("GetDateTime", &G::GetDateTime,
          "(ts, flag) -- Unix seconds as a UTC date-time when flag is 1, else local")
      .Static("GetUtcTimeStamp", &G::GetUtcTimeStamp,
              "(year, month, day, hour, minute, second) -- seconds since 1970 UTC; an error for a date that does not "
              "exist or does not fit 32 bits")
      .Static("ViewportToWorldPoint", [](Engine::Camera* camera, Engine::Vector3 v) { return G::ViewportToWorldPoint(camera, v); },
          "(camera, v) -- as `Engine.Camera:ViewportToWorldPoint`; no camera is an error")
      .Static("InvalidateBatchingState", [](Engine::UI::UIObject* o) { G::InvalidateBatchingState(o); },
          "(obj) -- asks the drawing to rebuild what it batched for the `Engine.UI.UIObject`; nil does nothing");

  Engine::Lua::StaticClass(L, "T7Framework.Utils.EngineUtils")
      .Static("IsNull", [](lua_State* st) { return IsNullValue(st); },
          "(value) -- true for nil, the texts \"null\" and \"Null\", a released object, and a destroyed "
          "`Engine.GameObject`, `Engine.Animation`, `Engine.Camera`, `Engine.Font` or `Engine.Texture2D`")
      .Static("Replace", [](std::string_view src, std::string_view toReplace, std::string_view content) {
        return EngineUtils::Replace(src, toReplace, content);
      }, "(src, toReplace, content) -- every occurrence replaced; an empty toReplace is an error")
      .Static("GetAnimationClipState",
              [](Engine::Animation* animation, const std::string& clip) -> std::shared_ptr<Engine::AnimationState> {
                auto* state = EngineUtils::GetAnimationClipState(animation, clip);
                // Shared, so that the script's handle outlives a clip replaced meanwhile.
                return state ? std::static_pointer_cast<Engine::AnimationState>(state->shared_from_this()) : nullptr;
              }, "(animation, clipName) -- the `Engine.AnimationState`, or nil")
      .Static("IncludedInFont", [](const std::string& str, Engine::Font* font) { return EngineUtils::IncludedInFont(str, font); },
          "(str, font?) -- whether the font (default: the packaged \"Fonts/MinionPro-Regular\") has every "
          "character but the two spaces")
      .Static("LoadImage",
              [](Engine::Texture2D* tex, std::string_view data) {
                return EngineUtils::LoadImage(
                    tex, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
              },
          "(tex, bytes) -- decodes PNG bytes (a Lua string) into the `Engine.Texture2D`; false and unchanged "
          "otherwise")
      .Static("GetMouseButtonDown", &EngineUtils::GetMouseButtonDown, "(button) -- went down this frame")
      .Static("GetMouseButtonUp", &EngineUtils::GetMouseButtonUp, "(button) -- went up this frame")
      .Static("GetMouseButton", &EngineUtils::GetMouseButton, "(button) -- held (0 left, 1 right, 2 middle)")
      .Static("GetTouch", &EngineUtils::GetTouch,
          "(index) -- an `Engine.Touch`; an index outside the frame's touches is an error")
      .Static("GetMousePosition", &EngineUtils::GetMousePosition,
          "an `Engine.Vector3` in screen pixels, y from the top, z 0")
      .Static("AsyncOperationToTask", &AsyncOperationToScriptTask,
          "an `Engine.Async.Task` that finishes as `task` does (result or error), at the update point of the frame "
          "after it");
}

namespace {
const Engine::Lua::AutoBind g_bind("StringUtility", &BindStringUtility);
}  // namespace

}  // namespace T7Framework::Utils
