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
void addReader(Engine::Lua::StaticClass& c, const char* name) {
  c.Static(name, [](std::string_view buf, std::int32_t& idx) { return Read(view(buf), idx); });
  c.Static(name, [](const Bytes& buf, std::int32_t& idx) { return Read(buf, idx); });
}

}  // namespace

void BindALProtocolCommon(lua_State* L) {
  using C = ALProtocolCommon;
  Engine::Lua::StaticClass c(L, "ALBasicProtocolPack.ALProtocolCommon");
  c.Static("byte2int", &C::byte2int);
  addReader<&C::get>(c, "get");
  addReader<&C::getShort>(c, "getShort");
  addReader<&C::getInt>(c, "getInt");
  addReader<&C::getFloat>(c, "getFloat");
  addReader<&C::getLong>(c, "getLong");
  addReader<&C::getDouble>(c, "getDouble");
  // getString(buf, idx) and getString(buf, length, idx), told apart by argument count.
  c.Static("getString", [](std::string_view buf, std::int32_t& idx) { return C::getString(view(buf), idx); });
  c.Static("getString", [](std::string_view buf, std::int32_t length, std::int32_t& idx) {
    return C::getString(view(buf), length, idx);
  });
  c.Static("getString", [](const Bytes& buf, std::int32_t& idx) { return C::getString(buf, idx); });
  c.Static("getString",
           [](const Bytes& buf, std::int32_t length, std::int32_t& idx) { return C::getString(buf, length, idx); });
  c.Static("GetIntZipSize", &C::GetIntZipSize);
  c.Static("GetLongZipSize", &C::GetLongZipSize);
  c.Static("ZipPutIntIntoBuf", &C::ZipPutIntIntoBuf);
  c.Static("ZipPutLongIntoBuf", &C::ZipPutLongIntoBuf);
  c.Static("ZipGetIntFromBuf", &C::ZipGetIntFromBuf);
  c.Static("ZipGetLongFromBuf", &C::ZipGetLongFromBuf);
  c.Static("GetStringBufSize",
           [](std::optional<std::string> s) { return C::GetStringBufSize(s.value_or(std::string())); });
  c.Static("GetStringDataBufSize",
           [](std::optional<std::string> s) { return C::GetStringDataBufSize(s.value_or(std::string())); });
}

namespace {
const Engine::Lua::AutoBind g_bind("ALProtocolCommon", &BindALProtocolCommon);
}  // namespace

}  // namespace ALBasicProtocolPack
