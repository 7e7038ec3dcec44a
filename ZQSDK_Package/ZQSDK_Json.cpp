/*
 * Builds an object of string values; a repeated key keeps its first place but takes the last
 * value, and invalid UTF-8 is replaced rather than throwing.
 */
#include "ZQSDK_Package/ZQSDK_Json.h"

namespace ZQSDK_Package {

std::string ArgsJson(std::initializer_list<std::pair<const char*, std::string>> members) {
  OrderedJson obj = OrderedJson::object();
  for (const auto& [k, v] : members) obj[k] = v;
  return obj.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ZQSDK_Package
