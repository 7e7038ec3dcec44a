// ALBasicProtocolPack.ALProtocolBuf as the scripts see it. Byte arrays cross as Lua
// strings (tables of byte values are accepted on the way in); a codec fault arrives as a
// catchable script error carrying ALProtocolError's message.
#include "ALBasicProtocolPack/ALProtocolBuf.h"
#include "Engine/Lua/Class.h"

namespace ALBasicProtocolPack {

using Engine::Lua::Bytes;

// Scripts read and write through the buffer's single cursor, so what was just written can be read
// back only after the position is set back. After allocate(6), putShort(1) and putInt(2) the
// position is 6 and getInt gives 0, because nothing is left to read; after resetPosition, getShort
// gives 1 and getInt gives 2. A 0 from a fixed-width getter can therefore mean a stored 0 or
// missing bytes, and an unchanged getCurPos tells the two apart.
void BindALProtocolBuf(lua_State* L) {
  using B = ALProtocolBuf;
  // Members whose C++ signature already suits a script are bound directly; lambdas stand in where
  // nil has to be accepted or returned, or where bytes must be converted. getBuf needs one in any
  // case, since it has a const and a non-const overload and its plain address would be ambiguous.
  // The text beside each entry states limits and error cases, so it has to change together with
  // the method it describes.
  Engine::Lua::Class<B>(L, "ALBasicProtocolPack.ALProtocolBuf")
      .Static("allocate", &B::allocate,
              "(size) -- a zero-filled buffer of exactly `size` bytes, position 0; it never grows (writing past "
              "the end is an error)")
      .Factory([](Bytes bytes) { return B(std::move(bytes)); },
              "(bytes) -- a buffer over a copy of the bytes, position 0 (a received message)")
      .Method("getCurPos", &B::getCurPos, "() -- the position: bytes read or written so far")
      // nil once the array has been dropped.
      .Method("getBuf",
              [](const B& b) -> std::optional<Bytes> {
                // getBuf() on a discarded buffer is an empty span, just as for allocate(0). This
                // test keeps them apart: the discarded buffer gives nil, the zero-length one an
                // empty string.
                if (b.isDiscarded()) return std::nullopt;
                // This copies the whole array on each call, whatever the position: a 100-byte
                // buffer with 6 bytes written still gives 100. The script's string is detached
                // from the buffer, so later puts do not show in it.
                return Bytes(b.getBuf().begin(), b.getBuf().end());
              },
              "() -- the whole array as a string: every allocated byte, not only those written so far; nil once "
              "discarded")
      .Method("setPosition", &B::setPosition, "(pos) -- moves the position (no check until the next read or write)")
      .Method("resetPosition", &B::resetPosition, "() -- position 0")
      .Method("discard", &B::discard,
              "() -- drops the array: every later read or write raises an error, `getBuf()` gives nil")
      .Method("dispose", &B::dispose, "() -- the same as `discard()`")
      .Method("getByte", &B::getByte, "() -- one byte, 0..255; 0 (position unchanged) past the end")
      .Method("getShort", &B::getShort,
              "() -- 2 bytes, signed, big-endian; 0 (position unchanged) when they do not fit")
      .Method("getInt", &B::getInt, "() -- 4 bytes, signed, big-endian; 0 (position unchanged) when they do not fit")
      .Method("getFloat", &B::getFloat, "() -- 4 bytes, IEEE single, big-endian; 0 when they do not fit")
      .Method("getLong", &B::getLong, "() -- 8 bytes, signed, big-endian; 0 when they do not fit")
      .Method("getDouble", &B::getDouble, "() -- 8 bytes, IEEE double, big-endian; 0 when they do not fit")
      .Method("getString", &B::getString,
              "() -- a short byte count n then n UTF-8 bytes; nil for n <= 0; a count past the end is an error")
      .Method("getStringData", &B::getStringData,
              "(length) -- `length` UTF-8 bytes with no count before them (\"\" for 0 or less)")
      .Method("getByteBuffer", &B::getByteBuffer, "() -- an int length n then n bytes, as a string (\"\" for n <= 0)")
      .Method("putByte", &B::putByte,
              "(b) -- one byte (-128..255); writing past the end is an error and writes nothing")
      .Method("putShort", &B::putShort, "(n) -- 2 bytes, big-endian")
      .Method("putInt", &B::putInt, "(n) -- 4 bytes, big-endian")
      .Method("putLong", &B::putLong, "(n) -- 8 bytes, big-endian")
      .Method("putFloat", &B::putFloat, "(x) -- 4 bytes, IEEE single, big-endian")
      .Method("putDouble", &B::putDouble, "(x) -- 8 bytes, IEEE double, big-endian")
      // nil is the absent text or array.
      .Method("putString", [](B& b, std::optional<std::string> s) { b.putString(s.value_or(std::string())); },
              "(text?) -- a u16 byte count then the UTF-8 bytes (nil and \"\" write the count 0 alone); more than "
              "32767 bytes is an error")
      .Method("putStringData", [](B& b, std::optional<std::string> s) { b.putStringData(s.value_or(std::string())); },
              "(text?) -- the UTF-8 bytes alone, no count")
      .Method("putByteBuffer", [](B& b, std::optional<Bytes> bytes) { b.putByteBuffer(bytes.value_or(Bytes())); },
              "(bytes?) -- an int length then the bytes (nil: the int 0 alone)")
      .Method("cpyByteBuffer", [](B& b, const Bytes& bytes) { b.cpyByteBuffer(bytes); },
              "(bytes) -- the bytes alone, no length")
      // Lua strings cannot change in place: the reversed bytes come back as the result.
      .Static("__reverse", [](Bytes& bytes) { B::__reverse(bytes); }, "(bytes) -- the bytes in reverse order");
}

namespace {
// Constructed during static initialization, when only the name and the function's address are
// handed over; the binding itself needs a lua_State and so has to run later. Nothing refers to
// g_bind by name, so its constructor is the whole point of the object. If this code is linked from
// a static library, the linker may leave the object file out unless something else refers to it.
const Engine::Lua::AutoBind g_bind("ALProtocolBuf", &BindALProtocolBuf);
}  // namespace

}  // namespace ALBasicProtocolPack
