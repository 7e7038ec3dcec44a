/*
 * Keeps the hand-written documentation of script registrations in the Lua registry and turns it
 * into signature text on request. Registering goes through Record, which files an entry under
 * owner and member and stamps it with the section last given to SetDocSection, so the section must
 * be set first. Later the entry's render function reaches Render, which has Parse split the text
 * and merges it with the types deduced from C++. Separately, CalledTable objects fill a
 * process-wide list that PublishCalledTables copies into one Lua state.
 */
#include "Engine/Lua/Doc.h"

#include <string_view>

#include "Engine/Lua/Stack.h"

namespace Engine::Lua {

namespace {

// Under this key the registry nests owner, then slot and member, then an array of records with the
// fields text, render and section.
constexpr const char* kDocsKey = "t7.docs";
constexpr const char* kSectionKey = "t7.docsection";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Pushes registry[key] (or t[key] for the table at idx), creating a table there if needed.
void PushSubTable(lua_State* L, int idx, std::string_view key) {
  // The pushes below would shift a relative index such as the -1 that Record passes, so it is made
  // absolute first.
  idx = lua_absindex(L, idx);
  lua_pushlstring(L, key.data(), key.size());
  if (lua_rawget(L, idx) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushlstring(L, key.data(), key.size());
  lua_pushvalue(L, -2);
  lua_rawset(L, idx);
}

// Splits a parameter list at the commas that are not inside brackets.
std::vector<std::string_view> SplitParams(std::string_view list) {
  std::vector<std::string_view> out;
  // An empty list means no parameters; without this exit "()" would yield one empty name and never
  // match a function that takes none.
  if (Trim(list).empty()) return out;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    char c = list[i];
    if (c == '(' || c == '{' || c == '[' || c == '<') ++depth;
    if (c == ')' || c == '}' || c == ']' || c == '>') --depth;
    // A comma inside brackets belongs to a type: "a, m: {x, y}" gives "a" and "m: {x, y}".
    if (c == ',' && depth == 0) {
      out.push_back(Trim(list.substr(start, i - start)));
      start = i + 1;
    }
  }
  out.push_back(Trim(list.substr(start)));
  return out;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (auto& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

struct Parsed {
  // Unset means no list was written, while "()" gives a set but empty view; Render treats the two
  // differently. All three views point into the parsed text, which must outlive them.
  std::optional<std::string_view> params;
  std::optional<std::string_view> type;  // the result (functions) or the value's type
  std::string_view meaning;
};

// "(a, b?): string -- meaning", ": integer -- meaning", "-- meaning" or "meaning".
Parsed Parse(std::string_view text) {
  Parsed p;
  text = Trim(text);
  if (!text.empty() && text.front() == '(') {
    int depth = 0;
    std::size_t close = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '(') ++depth;
      if (text[i] == ')' && --depth == 0) {
        close = i;
        break;
      }
    }
    // RenderRecord catches this and shows the message in place of the meaning.
    if (close == std::string_view::npos) throw std::runtime_error("unclosed parameter list in \"" + std::string(text) + "\"");
    p.params = text.substr(1, close - 1);
    text = Trim(text.substr(close + 1));
  }
  // For "(a, b?): string -- meaning" the list is already cut off, leaving ": string -- meaning";
  // the dashes are found at 9, so the type is the trimmed "string" and the rest "-- meaning".
  // Without dashes everything after the colon is the type.
  if (!text.empty() && text.front() == ':') {
    auto dash = text.find("--");
    p.type = Trim(text.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1));
    text = dash == std::string_view::npos ? std::string_view() : text.substr(dash);
  }
  if (text.substr(0, 2) == "--") text = Trim(text.substr(2));
  p.meaning = text;
  return p;
}

// Derived from this file's own compile path: "/src/Engine/Lua/Doc.cpp" gives "/src/". A path with
// another ending gives an empty root, which SourcePath skips.
const std::string& SourceRoot() {
  static const std::string root = [] {
    std::string self = __FILE__;
    constexpr std::string_view tail = "Engine/Lua/Doc.cpp";
    if (self.size() >= tail.size() && self.compare(self.size() - tail.size(), tail.size(), tail) == 0)
      return self.substr(0, self.size() - tail.size());
    return std::string();
  }();
  return root;
}

}  // namespace

std::string SourcePath(const char* file) {
  std::string f = file ? file : "";
  const std::string& root = SourceRoot();
  if (!root.empty() && f.rfind(root, 0) == 0) return f.substr(root.size());
  if (f.rfind("./", 0) == 0) return f.substr(2);
  return f;
}

void SetDocSection(lua_State* L, std::string_view file) {
  lua_pushlstring(L, file.data(), file.size());
  lua_setfield(L, LUA_REGISTRYINDEX, kSectionKey);
}

std::vector<ScriptTableDoc>& CalledTables() {
  // Built on first use, because CalledTable objects at namespace scope in other source files may
  // register before this file's own globals are initialised.
  static std::vector<ScriptTableDoc> tables;
  return tables;
}

CalledTable::CalledTable(const char* table, const char* what, std::span<const CalledFunction> functions,
                         const char* file) {
  // Only the file path is copied; the strings and the function array are kept by pointer and must
  // live as long as the list.
  CalledTables().push_back(ScriptTableDoc{table, what, functions, SourcePath(file)});
}

void PublishCalledTables(lua_State* L) {
  StackGuard guard(L);
  auto& tables = CalledTables();
  lua_createtable(L, static_cast<int>(tables.size()), 0);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const ScriptTableDoc& t = tables[i];
    lua_createtable(L, 0, 4);
    lua_pushstring(L, t.table);
    lua_setfield(L, -2, "table");
    lua_pushstring(L, t.what);
    lua_setfield(L, -2, "what");
    lua_pushlstring(L, t.file.data(), t.file.size());
    lua_setfield(L, -2, "file");
    lua_createtable(L, static_cast<int>(t.functions.size()), 0);
    for (std::size_t j = 0; j < t.functions.size(); ++j) {
      lua_createtable(L, 0, 3);
      lua_pushstring(L, t.functions[j].name);
      lua_setfield(L, -2, "name");
      lua_pushstring(L, t.functions[j].params);
      lua_setfield(L, -2, "params");
      lua_pushstring(L, t.functions[j].when);
      lua_setfield(L, -2, "when");
      lua_rawseti(L, -2, static_cast<lua_Integer>(j + 1));
    }
    lua_setfield(L, -2, "functions");
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  lua_setfield(L, LUA_REGISTRYINDEX, "t7.calledtables");
}

namespace detail {

Rendered Render(std::string_view member, std::string_view text, const FunctionInfo& info, DocShape shape) {
  Parsed p = Parse(text);
  Rendered r{std::string(member), std::string(p.meaning)};
  if (shape == DocShape::Value) {
    // A written type wins even when it is empty, which drops the suffix.
    std::string type = p.type ? std::string(*p.type) : Join(info.results);
    if (!type.empty()) r.member += ": " + type;
    return r;
  }
  std::string params;
  if (!info.deduced) {
    params = p.params ? std::string(*p.params) : "...";
  } else {
    std::vector<std::string_view> names;
    if (p.params) names = SplitParams(*p.params);
    if (p.params && names.size() != info.params.size()) {
      params = std::string(*p.params);  // varargs and the like: as written
    } else {
      // Names and deduced types pair up by position: "(host, port?)" with string and integer
      // becomes "host: string, port?: integer".
      std::vector<std::string> parts;
      for (std::size_t i = 0; i < info.params.size(); ++i) {
        const ParamInfo& d = info.params[i];
        if (!p.params) {
          parts.push_back(d.type + (d.optional ? "?" : ""));
          continue;
        }
        std::string_view name = names[i], type;
        if (auto colon = name.find(':'); colon != std::string_view::npos) {
          // The type is taken before the name is shortened, since colon indexes the full view.
          type = Trim(name.substr(colon + 1));
          name = Trim(name.substr(0, colon));
        }
        bool optional = d.optional;
        if (!name.empty() && name.back() == '?') {
          optional = true;
          name.remove_suffix(1);
        }
        parts.push_back(std::string(name) + (optional ? "?" : "") + ": " + (type.empty() ? d.type : std::string(type)));
      }
      params = Join(parts);
    }
  }
  r.member += "(" + params + ")";
  std::string results = p.type ? std::string(*p.type) : Join(info.results);
  if (shape == DocShape::Function && !results.empty()) r.member += ": " + results;
  return r;
}

void Record(lua_State* L, std::string_view owner, const char* slot, std::string_view member, Doc doc,
            lua_CFunction render) {
  StackGuard guard(L);
  PushSubTable(L, LUA_REGISTRYINDEX, kDocsKey);
  PushSubTable(L, -1, owner);
  // The slot is part of the key, so a static and a method of the same name keep separate lists.
  std::string key = std::string(slot) + "\t" + std::string(member);
  PushSubTable(L, -1, key);  // [-1] the member's records (one per overload)
  lua_createtable(L, 0, 3);
  if (doc.text) {
    lua_pushstring(L, doc.text);
    lua_setfield(L, -2, "text");
  }
  lua_pushcfunction(L, render);
  lua_setfield(L, -2, "render");
  lua_getfield(L, LUA_REGISTRYINDEX, kSectionKey);
  lua_setfield(L, -2, "section");
  // Appends: with two overloads stored, the length is 2 and this record lands at index 3.
  lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2) + 1));
}

}  // namespace detail

void DocumentRaw(lua_State* L, std::string_view owner, const char* slot, std::string_view member, Doc doc) {
  detail::Record(L, owner, slot, member, doc, &detail::RenderRecord<&detail::NothingKnown, detail::DocShape::Function>);
}

}  // namespace Engine::Lua
