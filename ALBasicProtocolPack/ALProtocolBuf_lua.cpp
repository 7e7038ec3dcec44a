// ALBasicProtocolPack.ALProtocolBuf as the scripts see it. Byte arrays cross as Lua
// strings (tables of byte values are accepted on the way in); a codec fault arrives as a
// catchable script error carrying ALProtocolError's message.
#include "ALBasicProtocolPack/ALProtocolBuf.h"
#include "Engine/Lua/Class.h"

namespace ALBasicProtocolPack {

using Engine::Lua::Bytes;

void BindALProtocolBuf(lua_State* L) {
  using B = ALProtocolBuf;
  Engine::Lua::Class<B>(L, "ALBasicProtocolPack.ALProtocolBuf")
      .Static("allocate", &B::allocate)
      .Factory([](Bytes bytes) { return B(std::move(bytes)); })
      .Method("getCurPos", &B::getCurPos)
      // nil once the array has been dropped.
      .Method("getBuf",
              [](const B& b) -> std::optional<Bytes> {
                if (b.isDiscarded()) return std::nullopt;
                return Bytes(b.getBuf().begin(), b.getBuf().end());
              })
      .Method("setPosition", &B::setPosition)
      .Method("resetPosition", &B::resetPosition)
      .Method("discard", &B::discard)
      .Method("dispose", &B::dispose)
      .Method("getByte", &B::getByte)
      .Method("getShort", &B::getShort)
      .Method("getInt", &B::getInt)
      .Method("getFloat", &B::getFloat)
      .Method("getLong", &B::getLong)
      .Method("getDouble", &B::getDouble)
      .Method("getString", &B::getString)
      .Method("getStringData", &B::getStringData)
      .Method("getByteBuffer", &B::getByteBuffer)
      .Method("putByte", &B::putByte)
      .Method("putShort", &B::putShort)
      .Method("putInt", &B::putInt)
      .Method("putLong", &B::putLong)
      .Method("putFloat", &B::putFloat)
      .Method("putDouble", &B::putDouble)
      // nil is the absent text or array.
      .Method("putString", [](B& b, std::optional<std::string> s) { b.putString(s.value_or(std::string())); })
      .Method("putStringData", [](B& b, std::optional<std::string> s) { b.putStringData(s.value_or(std::string())); })
      .Method("putByteBuffer", [](B& b, std::optional<Bytes> bytes) { b.putByteBuffer(bytes.value_or(Bytes())); })
      .Method("cpyByteBuffer", [](B& b, const Bytes& bytes) { b.cpyByteBuffer(bytes); })
      // Lua strings cannot change in place: the reversed bytes come back as the result.
      .Static("__reverse", [](Bytes& bytes) { B::__reverse(bytes); });
}

namespace {
const Engine::Lua::AutoBind g_bind("ALProtocolBuf", &BindALProtocolBuf);
}  // namespace

}  // namespace ALBasicProtocolPack
