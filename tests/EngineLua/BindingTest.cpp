// Registration of C++ classes: statics, methods, properties, overloads, in/out arguments,
// bytes, callbacks, enums, object identity and ownership, and the errors scripts see.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Lua/Lua.h"

using namespace Engine::Lua;

namespace {

// Bound sample class with one cursor for reading and writing. It counts its live instances so that
// the ownership test can tell when an object is really destroyed.
struct Buffer {
  Bytes data;
  int pos = 0;
  std::string label = "buf";
  static inline int alive = 0;

  explicit Buffer(Bytes d) : data(std::move(d)) { ++alive; }
  // Written out because the implicit copy constructor would not count the copy, while the
  // destructor would still subtract it.
  Buffer(const Buffer& o) : data(o.data), pos(o.pos), label(o.label) { ++alive; }
  ~Buffer() { --alive; }

  static std::shared_ptr<Buffer> allocate(int size) {
    // Must come before the cast: -1 converted to size_t would ask for a huge allocation.
    if (size < 0) throw std::invalid_argument("negative buffer size " + std::to_string(size));
    return std::make_shared<Buffer>(Bytes(static_cast<std::size_t>(size)));
  }
  int getCurPos() const { return pos; }
  void setPosition(int p) { pos = p; }
  // Keeps the low eight bits of b. The cursor moves before at() checks the range, so it has
  // advanced even when the call throws std::out_of_range.
  void putByte(int b) { data.at(static_cast<std::size_t>(pos++)) = static_cast<std::uint8_t>(b); }
  int getByte() { return data.at(static_cast<std::size_t>(pos++)); }
  const Bytes& getBuf() const { return data; }
};

// Reads a big-endian short at idx and advances it: the in/out argument shape.
int GetShort(const Bytes& buf, int& idx) {
  // Both bytes must lie inside the buffer. With 4 bytes, idx 2 is the last that reads; idx 4
  // returns 0 and stays as it is.
  if (idx + 1 >= static_cast<int>(buf.size())) return 0;
  // The cast to 16 bits brings back the sign: 0xff 0xfe gives 65534, which becomes -2.
  int v = static_cast<std::int16_t>((buf[idx] << 8) | buf[idx + 1]);
  idx += 2;
  return v;
}
void Reverse(Bytes& b) { std::reverse(b.begin(), b.end()); }

struct Shape {
  virtual ~Shape() = default;
  virtual double Area() const = 0;
  std::string name = "shape";
};
struct Square : Shape {
  double side = 2;
  double Area() const override { return side * side; }
};
double AreaOf(const Shape& s) { return s.Area(); }

// The gap between the values matters: a binding that passed an enumerator's position would give 1
// for Release, not 2.
enum class Mode { Debug = 0, Release = 2 };
int ModeNumber(Mode m) { return static_cast<int>(m); }

// Bound by address, so a script's assignment writes straight to this variable and would outlast
// the test; whoever changes it puts 5 back.
int g_volume = 5;

// Registers the sample classes, functions and enum in a fresh Env for each test. Tests then run
// script text through Eval or ErrorOf and compare what comes back. Some add further static classes
// of their own, whose lambdas capture test locals by reference.
class LuaBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    L = env.L();
    // pos has a getter and a setter, size only a getter and is therefore read-only. getBuf and
    // getBufTable give the same bytes, the first as a Lua string, the second as a table.
    Class<Buffer>(L, "ALBasicProtocolPack.ALProtocolBuf")
        .Static("allocate", &Buffer::allocate)
        .Constructor<Bytes>()
        .Method("getCurPos", &Buffer::getCurPos)
        .Method("setPosition", &Buffer::setPosition)
        .Method("putByte", &Buffer::putByte)
        .Method("getByte", &Buffer::getByte)
        .Method("getBuf", &Buffer::getBuf)
        .Method("getBufTable", [](const Buffer& b) { return ByteTable{b.data}; })
        .Property("pos", &Buffer::getCurPos, &Buffer::setPosition)
        .Property("size", [](const Buffer& b) { return static_cast<int>(b.data.size()); })
        .Property("label", &Buffer::label);
    // The pick overloads differ in argument count or type, and each returns a name for the one
    // chosen. answer has no setter, so scripts cannot assign it.
    StaticClass(L, "ALBasicProtocolPack.ALProtocolCommon")
        .Static("getShort", &GetShort)
        .Static("__reverse", &Reverse)
        .Static("pick", [](int) { return std::string("int"); })
        .Static("pick", [](double) { return std::string("double"); })
        .Static("pick", [](const std::string&) { return std::string("string"); })
        .Static("pick", [](int, int) { return std::string("int,int"); })
        .Static("pick", [](const Buffer&) { return std::string("buffer"); })
        .Static("pick", [] { return std::string("none"); })
        .StaticProperty("volume", &g_volume)
        .StaticProperty("answer", [] { return 42; })
        .Constant("EXTENTION", ".lua.txt");
    Class<Shape>(L, "Geo.Shape").Method("Area", &Shape::Area).Property("name", &Shape::name);
    Class<Square, Shape>(L, "Geo.Square").Constructor<>().Property("side", &Square::side);
    StaticClass(L, "Geo").Static("AreaOf", &AreaOf);
    Enum<Mode>(L, "T7Framework.EnumBuildType", {{"Debug", Mode::Debug}, {"Release", Mode::Release}});
    StaticClass(L, "T7Framework").Static("ModeNumber", &ModeNumber);
  }
  template <class R>
  R Eval(const std::string& text) {
    return env.Eval<R>(text, "test");
  }
  // Returns the message instead of throwing. A script that runs through yields text that matches
  // none of the expected messages, so the check fails readably. Only ScriptError is caught here.
  std::string ErrorOf(const std::string& text) {
    try {
      env.Run(text, "test");
    } catch (const ScriptError& e) {
      return e.what();
    }
    return "(no error)";
  }

  Env env;
  lua_State* L = nullptr;
};

TEST_F(LuaBinding, StaticsMethodsAndPropertiesUnderDottedNames) {
  // The two writes leave the cursor at 2; setting pos to 0 rewinds it, so the read returns 7 and
  // leaves pos at 1.
  env.Run(
      "buf = ALBasicProtocolPack.ALProtocolBuf.allocate(8)\n"
      "buf:putByte(7) buf:putByte(255)\n"
      "buf.pos = 0\n"
      "first = buf:getByte()\n"
      "buf.label = 'renamed'",
      "test");
  EXPECT_EQ(Eval<int>("return first"), 7);
  EXPECT_EQ(Eval<int>("return buf.pos"), 1);
  EXPECT_EQ(Eval<int>("return buf.size"), 8);
  EXPECT_EQ(Eval<std::string>("return buf.label"), "renamed");
  EXPECT_EQ(Eval<std::string>("return ALBasicProtocolPack.ALProtocolCommon.EXTENTION"), ".lua.txt");
  EXPECT_EQ(Eval<int>("return ALBasicProtocolPack.ALProtocolCommon.answer"), 42);
  env.Run("ALBasicProtocolPack.ALProtocolCommon.volume = 9", "test");
  EXPECT_EQ(g_volume, 9);
  g_volume = 5;
  // Byte arrays: Lua strings both ways, a table where asked, tables accepted.
  EXPECT_EQ(Eval<std::string>("return buf:getBuf():sub(1, 2)"), "\x07\xff");
  EXPECT_EQ(Eval<int>("return buf:getBufTable()[2]"), 255);
  EXPECT_EQ(Eval<int>("return ALBasicProtocolPack.ALProtocolBuf({1, 2, 3}).size"), 3);
  EXPECT_EQ(Eval<int>("return ALBasicProtocolPack.ALProtocolBuf('abcd').size"), 4);
}

TEST_F(LuaBinding, OverloadsByCountAndType) {
  struct Case {
    const char* call;
    const char* expected;
  };
  const Case cases[] = {
      {"pick(1)", "int"},          {"pick(1.5)", "double"}, {"pick('x')", "string"},
      {"pick(1, 2)", "int,int"},   {"pick()", "none"},      {"pick(ALBasicProtocolPack.ALProtocolBuf.allocate(1))", "buffer"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Eval<std::string>(std::string("return ALBasicProtocolPack.ALProtocolCommon.") + c.call), c.expected)
        << c.call;
  EXPECT_NE(ErrorOf("ALBasicProtocolPack.ALProtocolCommon.pick(true)").find("no overload of 'pick' takes (boolean)"),
            std::string::npos);
}

TEST_F(LuaBinding, InOutArgumentsComeBackAsExtraResults) {
  // Each call returns the short and then the updated idx, which the script has to pass on itself,
  // since the number it handed over cannot change. Over 01 02 ff fe the results are 258 with idx
  // 2, then -2 with idx 4.
  env.Run(
      "local C = ALBasicProtocolPack.ALProtocolCommon\n"
      "local bytes = '\\x01\\x02\\xff\\xfe'\n"
      "a, idx = C.getShort(bytes, 0)\n"
      "b, idx2 = C.getShort(bytes, idx)\n"
      "c, idx3 = C.getShort(bytes, idx2)\n"
      "rev = C.__reverse('abc')",
      "test");
  EXPECT_EQ(Eval<int>("return a"), 0x0102);
  EXPECT_EQ(Eval<int>("return idx"), 2);
  EXPECT_EQ(Eval<int>("return b"), -2);
  EXPECT_EQ(Eval<int>("return idx2"), 4);
  EXPECT_EQ(Eval<int>("return c"), 0);  // past the end: 0, index unchanged
  EXPECT_EQ(Eval<int>("return idx3"), 4);
  EXPECT_EQ(Eval<std::string>("return rev"), "cba");
}

TEST_F(LuaBinding, ArgumentErrorsReadLikeLuasOwn) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Messages are matched as substrings, so a script position may stand in front. b.getByte(3) uses
  // a dot in place of a colon, which makes 3 the self argument. The last case overruns a one-byte
  // buffer and looks only for a fragment, as the wording of that message comes from the standard
  // library.
  const Case cases[] = {
      {"ALBasicProtocolPack.ALProtocolBuf.allocate('x')", "bad argument #1 to 'allocate' (number expected, got string)"},
      {"ALBasicProtocolPack.ALProtocolBuf.allocate(1.5)", "bad argument #1 to 'allocate' (number has no integer representation)"},
      {"ALBasicProtocolPack.ALProtocolBuf.allocate()", "bad argument #1 to 'allocate' (number expected, got no value)"},
      {"Geo.AreaOf(5)", "bad argument #1 to 'AreaOf' (Shape expected, got number)"},
      {"Geo.AreaOf(ALBasicProtocolPack.ALProtocolBuf.allocate(1))", "bad argument #1 to 'AreaOf' (Shape expected, got ALProtocolBuf)"},
      {"local b = ALBasicProtocolPack.ALProtocolBuf.allocate(1) b.getByte(3)", "calling 'getByte' on bad self (ALProtocolBuf expected, got number)"},
      {"local b = ALBasicProtocolPack.ALProtocolBuf.allocate(1) b:setPosition('z')", "bad argument #1 to 'setPosition' (number expected, got string)"},
      {"local b = ALBasicProtocolPack.ALProtocolBuf.allocate(1) b.pos = 'z'", "bad value for property 'pos' (number expected, got string)"},
      {"local b = ALBasicProtocolPack.ALProtocolBuf.allocate(1) b.size = 3", "property 'size' of ALProtocolBuf is read-only"},
      {"local b = ALBasicProtocolPack.ALProtocolBuf.allocate(1) b.colour = 3", "ALProtocolBuf has no property 'colour'"},
      {"ALBasicProtocolPack.ALProtocolCommon.answer = 1", "property 'answer' is read-only"},
      {"T7Framework.ModeNumber('Beta')", "bad argument #1 to 'ModeNumber' (invalid value 'Beta', expected one of 'Debug', 'Release')"},
      // A C++ exception inside the call arrives with its message and the script position.
      {"ALBasicProtocolPack.ALProtocolBuf.allocate(-1)", "test:1: negative buffer size -1"},
      {"local b = ALBasicProtocolPack.ALProtocolBuf.allocate(1) b:getByte() b:getByte()", "vector"},
  };
  int top = lua_gettop(L);
  for (const auto& c : cases) EXPECT_NE(ErrorOf(c.script).find(c.message), std::string::npos) << c.script << "\n" << ErrorOf(c.script);
  EXPECT_EQ(lua_gettop(L), top);
  // The errors are ordinary Lua errors: scripts can catch them.
  EXPECT_FALSE(Eval<bool>("return (pcall(ALBasicProtocolPack.ALProtocolBuf.allocate, -1))"));
}

TEST_F(LuaBinding, ExceptionUnwindsTheCallsOwnObjects) {
  struct Tracker {
    int* count;
    ~Tracker() { ++*count; }
  };
  int destroyed = 0;
  // A 1000-character string taken by value owns heap memory, so its destructor matters as much as
  // the Tracker's. Both must run before the failure turns into a Lua error, because jumping
  // straight out of the call would skip them.
  StaticClass(L, "Probe").Static("fail", [&destroyed](std::string longText) {
    Tracker t{&destroyed};
    throw std::runtime_error("failed with " + longText.substr(0, 5));
  });
  std::string err = ErrorOf("Probe.fail(string.rep('y', 1000))");
  EXPECT_NE(err.find("failed with yyyyy"), std::string::npos);
  EXPECT_EQ(destroyed, 1);  // and the sanitizer build sees no leak of the argument
}

TEST_F(LuaBinding, EnumsAreNamedNumbers) {
  EXPECT_EQ(Eval<int>("return T7Framework.EnumBuildType.Release"), 2);
  EXPECT_EQ(Eval<int>("return T7Framework.ModeNumber(T7Framework.EnumBuildType.Release)"), 2);
  EXPECT_EQ(Eval<int>("return T7Framework.ModeNumber('Release')"), 2);
}

TEST_F(LuaBinding, DerivedClassesUseBaseMembersAndPassAsBase) {
  // side is Square's own; Area comes from the Shape binding and still dispatches to the override:
  // 3 * 3 = 9.
  EXPECT_DOUBLE_EQ(Eval<double>("local s = Geo.Square() s.side = 3 return s:Area()"), 9.0);
  EXPECT_DOUBLE_EQ(Eval<double>("return Geo.AreaOf(Geo.Square())"), 4.0);
  EXPECT_EQ(Eval<std::string>("local s = Geo.Square() s.name = 'sq' return s.name"), "sq");
}

TEST_F(LuaBinding, OneObjectOneIdentity) {
  auto shared = Buffer::allocate(4);
  Buffer* raw = shared.get();
  Table g = env.Global();
  g.Set("a", shared);
  g.Set("b", shared);
  // A raw pointer to an object Lua already knows must yield the existing value, not a second
  // wrapper; use as a table key depends on that.
  g.Set("c", raw);
  EXPECT_TRUE(Eval<bool>("return rawequal(a, b) and rawequal(b, c)"));
  EXPECT_TRUE(Eval<bool>("local t = {} t[a] = 1 return t[b] == 1"));
}

TEST_F(LuaBinding, SharedObjectsOutliveEitherSide) {
  Buffer::alive = 0;
  std::shared_ptr<Buffer> kept;
  StaticClass(L, "Keep").Static("it", [&kept](std::shared_ptr<Buffer> b) { kept = std::move(b); });
  env.Run("local b = ALBasicProtocolPack.ALProtocolBuf.allocate(2) b:putByte(9) Keep.it(b)", "test");
  // Collect the script's handle and run the pending releases, so that kept is the only owner left.
  env.FullGc();
  env.Tick();
  ASSERT_TRUE(kept);  // the script dropped it; C++ still holds a valid object
  EXPECT_EQ(kept->data[0], 9);
  EXPECT_EQ(Buffer::alive, 1);

  // The other way round: C++ lets go while the script holds it.
  env.Global().Set("held", kept);
  kept.reset();
  EXPECT_EQ(Eval<int>("return held.size"), 2);
  env.Run("held = nil", "test");
  // Collection only queues the release; the destructor runs in Tick, so alive drops from 1 to 0
  // there.
  env.FullGc();
  EXPECT_EQ(env.PendingReleases(), 1u);  // released at the tick, not inside the collector
  EXPECT_EQ(Buffer::alive, 1);
  env.Tick();
  EXPECT_EQ(Buffer::alive, 0);
}

TEST_F(LuaBinding, UseAfterReleaseIsAClearError) {
  Buffer owned(Bytes(2));
  env.Global().Set("lent", &owned);
  EXPECT_EQ(Eval<int>("return lent.size"), 2);
  // Marks the script's value as released. owned itself stays alive until the end of the test, so
  // the errors below come from the mark and not from freed memory.
  ReleaseObject(L, &owned);
  EXPECT_NE(ErrorOf("return lent:getByte()").find("attempt to use a released ALProtocolBuf"), std::string::npos);
  EXPECT_NE(ErrorOf("return lent.size").find("attempt to use a released ALProtocolBuf"), std::string::npos);
  // A Buffer is no Shape either, but the release is reported ahead of the type mismatch.
  EXPECT_NE(ErrorOf("Geo.AreaOf(lent)").find("attempt to use a released ALProtocolBuf"), std::string::npos);
  EXPECT_EQ(Eval<std::string>("return tostring(lent)"), "ALProtocolBuf (released)");
}

TEST_F(LuaBinding, LuaFunctionsAsCallbacks) {
  std::function<int(int, const std::string&)> callback;
  StaticClass(L, "Events").Static("On", [&callback](std::function<int(int, const std::string&)> fn) {
    callback = std::move(fn);
  });
  env.Run("Events.On(function(n, s) if s == 'bad' then error('rejected ' .. n) end return n * #s end)", "cb");
  EXPECT_EQ(callback(3, "abcd"), 12);
  try {
    callback(5, "bad");
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("rejected 5"), std::string::npos);
  }
  EXPECT_EQ(env.LiveRefs(), 1);  // the callback's handle
  // Dropping the std::function gives up its reference to the Lua function.
  callback = nullptr;
  EXPECT_EQ(env.LiveRefs(), 0);

  env.Run("Events.On(function() return 1 end)", "cb");
  // The callback outlives the environment here; calling it must throw and not reach into the
  // closed state.
  env.Dispose();
  EXPECT_THROW(callback(1, ""), DisposedError);
}

TEST_F(LuaBinding, NamespacesAreSharedAndCollisionsRefused) {
  EXPECT_TRUE(Eval<bool>("return ALBasicProtocolPack.ALProtocolBuf ~= nil and ALBasicProtocolPack.ALProtocolCommon ~= nil"));
  env.Run("Taken = 5", "test");
  // Taken holds a number, so it cannot serve as a namespace table; the next name is refused for
  // its empty part, with a different exception type.
  EXPECT_THROW(StaticClass(L, "Taken.Inner"), std::runtime_error);
  EXPECT_THROW(StaticClass(L, "Bad..Name"), std::invalid_argument);
}

}  // namespace
