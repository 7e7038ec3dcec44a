// The reference page's signatures: types deduced from bound callables and merged with the
// hand-written names, and the records registrations leave for the page's generator.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Engine/Lua/Lua.h"

using namespace Engine::Lua;
using detail::DocShape;
using detail::FunctionInfoOf;
using detail::Render;

namespace {

// The two members cover both shapes a binding can take: resize is non-const and goes in as a
// method, while the const getSize goes in alone as a property getter.
struct Gadget {
  int size = 0;
  void resize(int n) { size = n; }
  int getSize() const { return size; }
};
enum class Tone { Low = 0, High = 1 };

// One row of the signature table. The text is rendered under the name "f" against info, and both
// halves of the result are compared, so an empty meaning is an expectation too.
struct Case {
  const char* what;
  detail::FunctionInfo info;
  const char* text;
  const char* member;   // expected member cell
  const char* meaning;  // expected meaning
};

// Each test gets its own Env, built as a member before SetUp runs, so both dotted names are
// registered before a test body renders anything.
class DocSignatures : public ::testing::Test {
 protected:
  void SetUp() override {
    // Class and enum names are known once registered; the signatures ask for them late.
    Class<Gadget>(env.L(), "Test.Gadget");
    Enum<Tone>(env.L(), "Test.Tone", {{"Low", Tone::Low}, {"High", Tone::High}});
  }
  Env env;
};

// Only the type of the argument matters: F is deduced from it and the callable is never run.
// Method comes after F, so a caller that sets it must spell out F as well, as the resize row does.
template <class F, bool Method = false>
detail::FunctionInfo Info(F) {
  return FunctionInfoOf<F, Method>();
}

TEST_F(DocSignatures, TypesComeFromTheBoundFunctionAndNamesFromTheText) {
  // A text has up to three parts: names in parentheses, a result after a colon, and a meaning
  // after "--". In the first row "(host, port) -- connects" meets a string and an optional int, so
  // port gains its "?" from the type and "connects" goes to the meaning.
  const Case cases[] = {
      {"names merge with deduced types; optional marked",
       Info([](const std::string&, std::optional<int>) { return true; }), "(host, port) -- connects",
       "f(host: string, port?: integer): boolean", "connects"},
      {"no names: types alone", Info([](double, std::int64_t) {}), "", "f(number, integer)", ""},
      {"out parameter comes back as an extra result", Info([](const Bytes&, std::int32_t&) { return 0.5f; }),
       "(buf, idx)", "f(buf: string, idx: integer): number, integer", ""},
      {"tuple gives several results", Info([] { return std::make_tuple(true, std::string()); }), "",
       "f(): boolean, string", ""},
      {"the calling state takes no argument", Info([](lua_State*, int) {}), "(n)", "f(n: integer)", ""},
      {"bound classes and enums by dotted name", Info([](Gadget&, Tone) { return std::make_shared<Gadget>(); }),
       "(g, tone)", "f(g: Test.Gadget, tone: Test.Tone): Test.Gadget", ""},
      {"method: the object is not a parameter", Info<decltype(&Gadget::resize), true>(&Gadget::resize), "(n)",
       "f(n: integer)", ""},
      {"containers, functions, tables, optional results",
       Info([](std::vector<std::string>, std::map<std::string, int>, Function, Table) -> std::optional<Bytes> {
         // The lambda needs its written return type, because nullopt alone would deduce
         // std::nullopt_t instead of an optional string.
         return std::nullopt;
       }),
       "", "f({string}, {[string]: integer}, function, table): string?", ""},
      {"tasks", Info([] { return Engine::Async::Task<int>(); }), "-- later", "f(): task<integer>", "later"},
      {"a written type or result replaces the deduced one", Info([](int) { return 1; }),
       "(n: number): string -- as text", "f(n: number): string", "as text"},
      {"a list of another length is shown as written", Info([](lua_State*) { return 0; }), "(fn, ...) -- varargs",
       "f(fn, ...): integer", "varargs"},
      {"a hand '?' marks a parameter that takes nil", Info([](bool) {}), "(flag?)", "f(flag?: boolean)", ""},
      {"meaning alone", Info([] {}), "what it does", "f()", "what it does"},
      {"raw: only the text", detail::NothingKnown(), "(a: string, ...): integer -- counts", "f(a: string, ...): integer",
       "counts"},
      {"raw without text", detail::NothingKnown(), "", "f(...)", ""},
  };
  // All rows share these two checks, so c.what is streamed to tell which row failed.
  for (const Case& c : cases) {
    auto r = Render("f", c.text, c.info, DocShape::Function);
    EXPECT_EQ(r.member, c.member) << c.what;
    EXPECT_EQ(r.meaning, c.meaning) << c.what;
  }
}

TEST_F(DocSignatures, ValuesAndConstructorsHaveTheirOwnShape) {
  // A text with neither parentheses nor a leading colon is all meaning, so the type still comes
  // from std::int32_t.
  EXPECT_EQ(Render("size", "bytes held", detail::ValueInfoOf<std::int32_t>(), DocShape::Value).member, "size: integer");
  // The leading colon marks a written type, which replaces the integer deduced from int; its "?"
  // stays with the type and not with the name.
  EXPECT_EQ(Render("owner", ": Test.Gadget? -- who", detail::ValueInfoOf<int>(), DocShape::Value).member,
            "owner: Test.Gadget?");
  // The callable returns a shared Gadget, yet the constructor shape shows no result, since the
  // name already says what is made.
  auto ctor = Render("Gadget", "(size)", Info([](int) { return std::make_shared<Gadget>(); }), DocShape::Constructor);
  EXPECT_EQ(ctor.member, "Gadget(size: integer)");
}

// What the page's generator reads: a record per registration (one per overload), with the
// file set for it and a renderer; a doc text where a setter could go is not a setter.
TEST(DocRecords, RegistrationsLeaveRecordsTheGeneratorCanRender) {
  Env::Options trusted;
  trusted.trusted = true;  // the registry, as the generator sees it
  Env env(trusted);
  lua_State* L = env.L();
  // The section is set before the registrations because their records carry it; the script reads
  // it back from the first resize record.
  SetDocSection(L, "Some/Where_lua.cpp");
  // Registering resize twice leaves two records in registration order, the second without text.
  // The string after getSize stands where a setter could go, so it must end up as the doc text and
  // leave size read-only.
  Class<Gadget>(L, "Test.Gadget")
      .Method("resize", &Gadget::resize, "(n) -- changes the size")
      .Method("resize", [](Gadget& g, const std::string& n) { g.resize(std::stoi(n)); })
      .Property("size", &Gadget::getSize, "the size")
      .Static("make", [] { return Gadget(); });
  {
    // Meanings built on the fly: the record keeps its own copy.
    std::vector<std::string> texts = {"quiet", "loud"};
    // These entries hold bare pointers into texts, so the strings must stay unchanged until Enum
    // has read them.
    const std::vector<EnumValue<Tone>> values = {{"Low", Tone::Low, texts[0].c_str()},
                                                 {"High", Tone::High, texts[1].c_str()}};
    Enum<Tone>(L, "Test.Tone", values);
    // Overwriting the strings makes the pointers in values useless for the old words. A record
    // that had kept a pointer would then fail the script's check for "loud".
    texts.assign(2, std::string(32, 'x'));
  }
  // Records are keyed by class name, then by kind, a tab and the member name, and each key holds a
  // list. render takes a name and a text and returns the member cell and the meaning; without a
  // text it falls back to types alone, as in resize(string).
  env.Run(R"lua(
    local docs = debug.getregistry()["t7.docs"]["Test.Gadget"]
    local resize = docs["method\tresize"]
    assert(#resize == 2, "one record per overload")
    assert(resize[1].section == "Some/Where_lua.cpp", tostring(resize[1].section))
    local cell, meaning = resize[1].render("resize", resize[1].text)
    assert(cell == "resize(n: integer)" and meaning == "changes the size", cell .. " / " .. meaning)
    cell = resize[2].render("resize", resize[2].text)
    assert(cell == "resize(string)", cell)
    local size = docs["property\tsize"][1]
    assert(size.render("size", size.text) == "size: integer")
    assert(docs["static\tmake"][1].render("make", nil) == "make(): Test.Gadget")
    local tones = debug.getregistry()["t7.docs"]["Test.Tone"]
    local high = tones["enum\tHigh"][1]
    assert(high.text == "loud", tostring(high.text))
    assert(select(2, high.render("High", high.text)) == "loud")
    assert(Test.Tone.High == 1 and Test.Tone.Low == 0)
    local ok, err = pcall(function() Test.Gadget.make().size = 3 end)
    assert(not ok and tostring(err):find("read%-only"), "a doc text is not a setter: " .. tostring(err))
  )lua",
          "doc");
}

}  // namespace
