#include "tools/nativesdk/Profile.h"

#include <fstream>
#include <sstream>

namespace Tools::NativeSdk {
namespace {

using Json = nlohmann::json;

struct Reader {
  std::string origin;
  [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
    throw ProfileError(origin + ": field " + field + ": " + what);
  }
  const Json& Object(const Json& j, const std::string& field) const {
    if (!j.is_object()) Fail(field, std::string("an object expected, got ") + j.type_name());
    return j;
  }
  std::string Text(const Json& j, const std::string& field) const {
    if (!j.is_string()) Fail(field, std::string("a string expected, got ") + j.type_name());
    return j.get<std::string>();
  }
  void OnlyMembers(const Json& j, const std::string& field, std::initializer_list<const char*> known) const {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      if (!ok) {
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        Fail(field.empty() ? it.key() : field + "." + it.key(), "unknown member (known: " + list + ")");
      }
    }
  }
  std::vector<std::pair<std::string, std::string>> TextMap(const Json& j, const std::string& field) const {
    Object(j, field);
    std::vector<std::pair<std::string, std::string>> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.emplace_back(it.key(), Text(it.value(), field + "." + it.key()));
    return out;
  }
};

bool IsRequestName(const std::string& s, std::string* main, std::string* sub) {
  auto slash = s.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == s.size() || s.find('/', slash + 1) != std::string::npos)
    return false;
  *main = s.substr(0, slash);
  *sub = s.substr(slash + 1);
  return true;
}

}  // namespace

Profile Profile::Parse(const std::string& text, const std::string& origin) {
  Reader r{origin};
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& e) {
    throw ProfileError(origin + ": not JSON: " + e.what());
  }
  if (!root.is_object()) throw ProfileError(origin + ": the profile must be a JSON object");
  r.OnlyMembers(root, "", {"components", "info", "results", "rules", "webApi", "keys", "identities", "centre"});
  Profile p;
  if (root.contains("components")) {
    const Json& list = root["components"];
    if (!list.is_array()) r.Fail("components", std::string("an array expected, got ") + list.type_name());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string f = "components[" + std::to_string(i) + "]";
      const Json& c = r.Object(list[i], f);
      r.OnlyMembers(c, f, {"tag", "version", "status", "mark", "mark2", "mark3"});
      Component comp;
      auto get = [&](const char* k, std::string& out) {
        if (c.contains(k)) out = r.Text(c[k], f + "." + k);
      };
      get("tag", comp.tag);
      get("version", comp.version);
      get("status", comp.status);
      get("mark", comp.mark);
      get("mark2", comp.mark2);
      get("mark3", comp.mark3);
      p.components.push_back(std::move(comp));
    }
  }
  if (root.contains("info")) p.info = r.TextMap(root["info"], "info");
  if (root.contains("webApi")) {
    p.webApi = r.Text(root["webApi"], "webApi");
    if (!p.webApi.starts_with("http://") && !p.webApi.starts_with("https://"))
      r.Fail("webApi", "an http:// or https:// address expected");
  }
  if (root.contains("keys")) p.keys = r.TextMap(root["keys"], "keys");
  if (root.contains("identities")) p.identities = r.TextMap(root["identities"], "identities");
  if (root.contains("centre")) {
    p.centre = r.Text(root["centre"], "centre");
    if (p.centre != "bind" && p.centre != "switch" && p.centre != "close")
      r.Fail("centre", "\"" + p.centre + "\" is not one of bind, switch, close");
  }
  if (root.contains("results")) {
    p.results = r.TextMap(root["results"], "results");
    for (auto& [k, v] : p.results) {
      std::string m, s;
      if (!IsRequestName(k, &m, &s)) r.Fail("results." + k, "a request is named \"mainOrder/subOrder\"");
    }
  }
  if (root.contains("rules")) {
    const Json& list = root["rules"];
    if (!list.is_array()) r.Fail("rules", std::string("an array expected, got ") + list.type_name());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string f = "rules[" + std::to_string(i) + "]";
      const Json& j = r.Object(list[i], f);
      r.OnlyMembers(j, f, {"request", "tag", "result", "fail", "delay", "answer", "times"});
      Rule rule;
      if (!j.contains("request")) r.Fail(f + ".request", "missing (\"mainOrder/subOrder\")");
      if (!IsRequestName(r.Text(j["request"], f + ".request"), &rule.mainOrder, &rule.subOrder))
        r.Fail(f + ".request", "a request is named \"mainOrder/subOrder\"");
      if (j.contains("tag")) rule.tag = r.Text(j["tag"], f + ".tag");
      if (j.contains("result")) {
        const Json& res = j["result"];
        if (res.is_string())
          rule.result = res.get<std::string>();
        else if (res.is_object())
          rule.result = res.dump();
        else
          r.Fail(f + ".result", std::string("a string or an object expected, got ") + res.type_name());
      }
      if (j.contains("fail")) {
        const Json& fl = r.Object(j["fail"], f + ".fail");
        r.OnlyMembers(fl, f + ".fail", {"code", "message"});
        if (!fl.contains("code") || !fl["code"].is_number_integer())
          r.Fail(f + ".fail.code", "a whole number other than 0 expected");
        auto code = fl["code"].get<std::int64_t>();
        if (code == 0 || code < INT32_MIN || code > INT32_MAX)
          r.Fail(f + ".fail.code", "a 32-bit whole number other than 0 expected");
        rule.failCode = static_cast<std::int32_t>(code);
        if (fl.contains("message")) rule.failMessage = r.Text(fl["message"], f + ".fail.message");
      }
      if (rule.result && rule.failCode) r.Fail(f, "gives both a result and a failure");
      if (j.contains("delay")) {
        const Json& d = j["delay"];
        if (!d.is_number_integer() || d.get<std::int64_t>() < 1 || d.get<std::int64_t>() > 100000)
          r.Fail(f + ".delay", "a whole number of frames from 1 to 100000 expected");
        rule.delay = d.get<int>();
      }
      if (j.contains("answer")) {
        const std::string a = r.Text(j["answer"], f + ".answer");
        if (a == "once")
          rule.answer = AnswerCount::Once;
        else if (a == "none")
          rule.answer = AnswerCount::None;
        else if (a == "twice")
          rule.answer = AnswerCount::Twice;
        else
          r.Fail(f + ".answer", "\"" + a + "\" is not one of once, none, twice");
      }
      if (j.contains("times")) {
        const Json& t = j["times"];
        if (!t.is_number_integer() || t.get<std::int64_t>() < 1 || t.get<std::int64_t>() > 100000)
          r.Fail(f + ".times", "a whole number of requests from 1 to 100000 expected");
        rule.times = t.get<int>();
      }
      p.rules.push_back(std::move(rule));
    }
  }
  return p;
}

Profile Profile::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ProfileError(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

const std::string* Profile::Info(const std::string& tag) const {
  for (auto& [k, v] : info)
    if (k == tag) return &v;
  return nullptr;
}

const std::string* Profile::Result(const std::string& request) const {
  for (auto& [k, v] : results)
    if (k == request) return &v;
  return nullptr;
}

const Component* Profile::FindComponent(const std::string& tag) const {
  for (auto& c : components)
    if (c.tag == tag) return &c;
  return nullptr;
}

const Rule* Profile::Match(const std::string& mainOrder, const std::string& subOrder, const std::string* tag) const {
  for (auto& r : rules) {
    if (r.mainOrder != mainOrder || r.subOrder != subOrder) continue;
    if (r.tag && (!tag || *r.tag != *tag)) continue;
    if (r.times && r.taken >= *r.times) continue;
    ++r.taken;
    return &r;
  }
  return nullptr;
}

}  // namespace Tools::NativeSdk
