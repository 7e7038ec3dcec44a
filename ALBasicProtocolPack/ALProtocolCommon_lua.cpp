// ALBasicProtocolPack.ALProtocolCommon as the scripts see it. Every `_idx` argument comes
// back as an extra result, after the value: `local v, idx = ALProtocolCommon.getInt(buf, idx)`.
// The byte array is a Lua string (read in place, not copied) or a table of byte values.
#include <string_view>

#include "ALBasicProtocolPack/ALProtocolBuf.h"
#include "ALBasicProtocolPack/ALProtocolCommon.h"
#include "Engine/Lua/Class.h"

namespace ALBasicProtocolPack {

using Engine::Lua::Bytes;

namespace {

std::span<const std::uint8_t> view(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A reader of (array, index) for both forms of the array.
template <auto Read>
void addReader(Engine::Lua::StaticClass& c, const char* name, Engine::Lua::Doc doc) {
  c.Static(name, [](std::string_view buf, std::int32_t& idx) { return Read(view(buf), idx); }, doc);
  c.Static(name, [](const Bytes& buf, std::int32_t& idx) { return Read(buf, idx); }, doc);
}

}  // namespace

void BindALProtocolCommon(lua_State* L) {
  using C = ALProtocolCommon;
  Engine::Lua::StaticClass c(L, "ALBasicProtocolPack.ALProtocolCommon");
  c.Static("byte2int", &C::byte2int, "(b) -- the byte as a number 0..255");
  // Every reader takes the array (a string or a table of bytes) and a 0-based index, and
  // gives the value and the index after it; a value that does not fit reads as 0 and leaves
  // the index as it was.
  addReader<&C::get>(c, "get", "(buf, idx) -- one byte");
  addReader<&C::getShort>(c, "getShort", "(buf, idx) -- 2 bytes, signed, big-endian");
  addReader<&C::getInt>(c, "getInt", "(buf, idx) -- 4 bytes, signed, big-endian");
  addReader<&C::getFloat>(c, "getFloat", "(buf, idx) -- 4 bytes, IEEE single, big-endian");
  addReader<&C::getLong>(c, "getLong", "(buf, idx) -- 8 bytes, signed, big-endian");
  addReader<&C::getDouble>(c, "getDouble", "(buf, idx) -- 8 bytes, IEEE double, big-endian");
  // getString(buf, idx) and getString(buf, length, idx), told apart by argument count.
  constexpr const char* kCounted = "(buf, idx) -- a u16 byte count n then n UTF-8 bytes (nil for n <= 0)";
  constexpr const char* kUncounted = "(buf, length, idx) -- `length` UTF-8 bytes with no count (\"\" for 0 or less)";
  c.Static("getString", [](std::string_view buf, std::int32_t& idx) { return C::getString(view(buf), idx); }, kCounted);
  c.Static("getString", [](std::string_view buf, std::int32_t length, std::int32_t& idx) {
    return C::getString(view(buf), length, idx);
  }, kUncounted);
  c.Static("getString", [](const Bytes& buf, std::int32_t& idx) { return C::getString(buf, idx); }, kCounted);
  c.Static("getString",
           [](const Bytes& buf, std::int32_t length, std::int32_t& idx) { return C::getString(buf, length, idx); },
           kUncounted);
  c.Static("GetIntZipSize", &C::GetIntZipSize, "(n) -- bytes the variable-width form of n takes: 2, 3 or 5");
  c.Static("GetLongZipSize", &C::GetLongZipSize, "(n) -- bytes the variable-width form of n takes: 2, 3, 5 or 9");
  c.Static("ZipPutIntIntoBuf", &C::ZipPutIntIntoBuf,
           "(buf, n) -- writes n in its variable-width form (a tag byte, then the value)");
  c.Static("ZipPutLongIntoBuf", &C::ZipPutLongIntoBuf, "(buf, n) -- writes n in its variable-width form");
  c.Static("ZipGetIntFromBuf", &C::ZipGetIntFromBuf, "(buf) -- reads a variable-width int at the buffer's position");
  c.Static("ZipGetLongFromBuf", &C::ZipGetLongFromBuf, "(buf) -- reads a variable-width long at the buffer's position");
  c.Static("GetStringBufSize",
           [](std::optional<std::string> s) { return C::GetStringBufSize(s.value_or(std::string())); },
           "(text?) -- bytes `putString` writes: 2 + the UTF-8 length (after invalid sequences become U+FFFD)");
  c.Static("GetStringDataBufSize",
           [](std::optional<std::string> s) { return C::GetStringDataBufSize(s.value_or(std::string())); },
           "(text?) -- bytes `putStringData` writes: the UTF-8 length");
}

namespace {
const Engine::Lua::AutoBind g_bind("ALProtocolCommon", &BindALProtocolCommon);
}  // namespace

}  // namespace ALBasicProtocolPack
