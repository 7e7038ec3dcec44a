#pragma once
// What the bridge writes to the log of a text that crossed it. Login and payment replies
// carry tokens, passwords and signatures, and a reply that fails to parse is logged whole:
// the value of every member whose name says it holds a secret is masked first, in plain
// JSON and in JSON nested as an escaped string alike, and in a text cut off mid-value.
#include <string>
#include <string_view>

namespace ZQSDK_Package {

std::string ZQSDK_LogText(std::string_view text);

}  // namespace ZQSDK_Package
