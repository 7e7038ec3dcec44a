#pragma once
// What the desktop native layer answers, read from a JSON profile:
//
//   {
//     "components": [{"tag": "ZQSDK_Common", "version": "0.2.4.0", "status": "1"}, ...],
//     "info":       {"lan": "en", "device_id": "desktop-0001"},     "sys"/"info" by tag
//     "results":    {"zq/initSDK": "ok", "sys/appStore": "opened"},  text results by request
//     "rules": [{"request": "sys/info", "tag": "lan",                what to do instead
//                "result": "ru" | {...}, "fail": {"code": 7, "message": "no"},
//                "delay": 3, "answer": "once" | "none" | "twice", "times": 1}],
//     "webApi":     "http://127.0.0.1:8080",          the account service (t7 serve --accounts)
//     "keys":       {"facebook": "..."},               what each stand-in provider signs with
//     "identities": {"facebook": "fb-42"},             the outside account each one logs in
//     "centre":     "bind" | "switch" | "close"        what the ZQ account centre's player does
//   }
//
// Every member is optional. "components" is what "zq"/"componentInfo" lists, and "sys"/
// "version" answers a tag with the version given there. A rule matches its request (and,
// when it names one, the request's "tag" argument); the first that matches decides: its
// result or failure, the frames before the answer (at least 1), and whether the answer
// comes once, never or twice. A rule with "times" takes only that many requests, and the
// next ones go on to the rules after it (a failure the first time only). A request no rule takes gets the profile's answer on the
// next frame. With "webApi", the web service's calls (accountLogin, user, mobile, order,
// orderVerify, trace, net, translation) go to that service instead (WebApi.h). The
// stand-in outside accounts, stores and other components (StandIns.h) answer what no rule
// or result takes: "<provider>/userInfo", the purchases and local prices, and every other
// component request with a result of its shape. A profile that does not read is a ProfileError naming the file and field.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Tools::NativeSdk {

class ProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Component {
  std::string tag, version, status, mark, mark2, mark3;
};

enum class AnswerCount { Once, None, Twice };

struct Rule {
  std::string mainOrder, subOrder;
  std::optional<std::string> tag;
  std::optional<std::string> result;  // a text, or the JSON text of an object given
  std::optional<std::int32_t> failCode;
  std::string failMessage;
  int delay = 1;
  AnswerCount answer = AnswerCount::Once;
  std::optional<int> times;  // how many matching requests it takes; then it steps aside
  mutable int taken = 0;
};

struct Profile {
  std::vector<Component> components;
  std::vector<std::pair<std::string, std::string>> info;     // tag -> text
  std::vector<std::pair<std::string, std::string>> results;  // "main/sub" -> text
  std::vector<Rule> rules;
  std::string webApi;
  std::vector<std::pair<std::string, std::string>> keys;        // provider -> key
  std::vector<std::pair<std::string, std::string>> identities;  // provider -> account id
  // The ZQ account centre's player binds the "zqacc" identity to the current user (the
  // default), switches to the user holding it, or closes the centre without a choice.
  std::string centre = "bind";

  // `origin` names the source in errors ("FILE: field rules[1].delay: ...").
  static Profile Parse(const std::string& text, const std::string& origin);
  static Profile Load(const std::string& path);

  const std::string* Info(const std::string& tag) const;
  const std::string* Result(const std::string& request) const;
  const Component* FindComponent(const std::string& tag) const;
  // The first rule that takes the request; a rule with "times" counts it.
  const Rule* Match(const std::string& mainOrder, const std::string& subOrder, const std::string* tag) const;
};

}  // namespace Tools::NativeSdk
