// The codec from the scripts' side: names, by-reference indexes as extra results, byte
// arrays as strings, and codec faults as errors a script can catch.
#include <gtest/gtest.h>

#include "Engine/Lua/Env.h"
#include "Engine/Lua/Error.h"
#include "tests/support/LuaTestEnv.h"

struct lua_State;
namespace ALBasicProtocolPack {
// Declared by hand so that their addresses can be taken below. Namespace, name and parameters have
// to match the definitions, or the test does not link.
void BindALProtocolBuf(lua_State* L);
void BindALProtocolCommon(lua_State* L);
}  // namespace ALBasicProtocolPack

namespace {

// The bindings register themselves when their object files are linked in; naming them
// here makes sure they are.
[[maybe_unused]] void (*volatile g_keep[])(lua_State*) = {&ALBasicProtocolPack::BindALProtocolBuf,
                                                          &ALBasicProtocolPack::BindALProtocolCommon};

// Sets globals, which the case scripts run later in the same Env can see. The parentheses in hex()
// cut gsub's two results to one, so the replacement count does not slip into eq's arguments.
const char* kPrelude = R"lua(
  Buf = ALBasicProtocolPack.ALProtocolBuf
  C = ALBasicProtocolPack.ALProtocolCommon
  function hex(s)
    return (s:gsub(".", function(c) return string.format("%02X", c:byte()) end))
  end
)lua";

// One script, with the name used both for the failure trace and as the chunk name.
struct Case {
  const char* name;
  const char* script;
};

// The first case fills a buffer of exactly the computed size, so a wrong size helper shows up as a
// cursor mismatch. Numbers are big-endian: the copied bytes AB CD read as a short give 43981 -
// 65536 = -21555. putString writes a two-byte length first, putStringData writes none, and a zip
// int starts with its byte count, so 255 becomes 02 00 FF. In the second case getFloat at index 7
// reads 3F 80 00 00, which is 1.0, while getInt at 9 finds two bytes where it needs four, and so
// returns 0 with the index unchanged.
const Case kCases[] = {
    {"writes and reads every field", R"lua(
      local size = 1 + 2 + 4 + 8 + 4 + 8 + C.GetStringBufSize("h\u{E9}") + C.GetStringDataBufSize("ok")
                   + 4 + 3 + C.GetIntZipSize(255) + C.GetLongZipSize(2147483647) + 2
      local b = Buf.allocate(size)
      b:putByte(254) b:putShort(-2) b:putInt(-2) b:putLong(math.mininteger) b:putFloat(1.5) b:putDouble(-0.25)
      b:putString("h\u{E9}") b:putStringData("ok") b:putByteBuffer("\1\2\3")
      C.ZipPutIntIntoBuf(b, 255) C.ZipPutLongIntoBuf(b, 2147483647) b:cpyByteBuffer({0xAB, 0xCD})
      eq(b:getCurPos(), size, "size")
      eq(hex(b:getBuf()), "FEFFFEFFFFFFFE80000000000000003FC00000BFD0000000000000000368C3A96F6B00000003010203"
                          .. "0200FF08000000007FFFFFFFABCD", "bytes")
      b:resetPosition()
      eq(b:getByte(), 254, "byte") eq(b:getShort(), -2, "short") eq(b:getInt(), -2, "int")
      eq(b:getLong(), math.mininteger, "long") eq(b:getFloat(), 1.5, "float") eq(b:getDouble(), -0.25, "double")
      eq(b:getString(), "h\u{E9}", "string") eq(b:getStringData(2), "ok", "string data")
      eq(b:getByteBuffer(), "\1\2\3", "byte buffer")
      eq(C.ZipGetIntFromBuf(b), 255, "zip int") eq(C.ZipGetLongFromBuf(b), 2147483647, "zip long")
      eq(b:getShort(), -21555, "copied bytes")
      eq(b:getShort(), 0, "past the end") eq(b:getCurPos(), size, "cursor kept")
    )lua"},
    {"common readers return the advanced index", R"lua(
      local data = "\0\3abc\255\254\63\128\0\0"
      local n, i = C.getShort(data, 0)    eq(n, 3, "length") eq(i, 2, "idx")
      local s, j = C.getString(data, 3, i) eq(s, "abc", "data") eq(j, 5, "idx")
      local v, k = C.get(data, j)          eq(v, 255, "byte") eq(k, 6, "idx")
      local f, m = C.getFloat(data, 7)     eq(f, 1.0, "float") eq(m, 11, "idx")
      local z, e = C.getInt(data, 9)       eq(z, 0, "short data") eq(e, 9, "idx kept")
      local t, q = C.getShort({0x80, 0x01}, 0) eq(t, -32767, "table") eq(q, 2, "idx")
      local none, r = C.getString("\0\0x", 0) eq(none, nil, "empty string") eq(r, 2, "idx")
      eq(C.getString("", 0, 0), "", "zero length")
      eq(C.byte2int(254), 254, "byte2int")
    )lua"},
    {"empty and absent values", R"lua(
      local b = Buf.allocate(C.GetStringBufSize(nil) + C.GetStringDataBufSize(nil) + 4)
      b:putString(nil) b:putStringData(nil) b:putByteBuffer(nil)
      eq(hex(b:getBuf()), "000000000000", "bytes")
      b:resetPosition()
      eq(b:getString(), nil, "string") eq(b:getByteBuffer(), "", "buffer")
      eq(Buf.__reverse("\1\2\3"), "\3\2\1", "reverse")
      local w = Buf("\7\8")
      eq(w:getShort(), 0x0708, "wrapped")
      w:dispose()
      eq(w:getBuf(), nil, "dropped array")
    )lua"},
    {"codec faults are catchable errors", R"lua(
      local ok, err = pcall(function() Buf("\0\0\0\9\1"):getByteBuffer() end)
      eq(ok, false, "short data fails")
      assert(err:find("length 9 at index 4 promises more than the 1 bytes that remain", 1, true), err)
      local b = Buf.allocate(2)
      ok, err = pcall(b.putInt, b, 1)
      eq(ok, false, "write past the end fails")
      assert(err:find("passes the end of the 2-byte buffer", 1, true), err)
      eq(b:getCurPos(), 0, "cursor kept")
      ok, err = pcall(C.ZipPutIntIntoBuf, b, 70000)
      eq(ok, false, "zip write past the end fails")
      ok, err = pcall(Buf.allocate, "big")
      eq(ok, false, "bad argument fails")
      assert(err:find("bad argument #1 to 'allocate'", 1, true), err)
      b:discard()
      ok, err = pcall(b.getInt, b)
      assert(not ok and err:find("discarded", 1, true), err)
    )lua"},
};

TEST(ALProtocolLua, ScriptsReachTheWholeCodec) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh environment for each case keeps the globals of one script, such as ones set by the
    // prelude, out of the next.
    Engine::Lua::Env env;
    try {
      // The checks and the prelude run before the case because its script calls eq, Buf, C and
      // hex.
      t7test::InstallLuaChecks(env);
      env.Run(kPrelude, "prelude");
      env.Run(c.script, c.name);
    } catch (const Engine::Lua::ScriptError& e) {
      // ADD_FAILURE does not end the test, so the leak check below and the remaining cases still
      // run after a script error.
      ADD_FAILURE() << e.Describe();
    }
    // Outside the try block, so it also runs when the script failed. A result other than 0 fails
    // the case.
    EXPECT_EQ(t7test::CollectAndDispose(env), 0);
  }
}

}  // namespace
