// Replies ("ReceivePlatformReceipt", "onSDKDealDone", "onSDKDealFail").
#include "fuzz/ZQSDK/SdkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The start-up, the limit on handler calls and the abort on exceptions are in OneInput.
  return sdkfuzz::OneInput(data, size, [](const std::string& t) { ZQSDK_Package::ZQSDK_MainMono::dealSDKDealMsg(t); });
}
