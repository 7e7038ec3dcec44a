/*
 * Routes a message by two keys: `mainOrder` picks a main dealer, which picks the sub dealer by
 * `subOrder` and hands it the text. An unknown key or a dealer that throws is logged and gives
 * false, so nothing derived from std::exception leaves dealMsg. Registration is stricter and
 * throws on a duplicate.
 */
#include "ZQSDK_Package/ZQSDK_MsgDispather.h"

#include <stdexcept>

#include "T7Framework/Utils/Log.h"
#include "ZQSDK_Package/ZQSDK.h"

namespace ZQSDK_Package {

using T7Framework::Utils::Log;

void ZQSDK_MsgMainDealer::regSubDealer(const std::string& subOrder, std::shared_ptr<_AZQSDK_MsgSubDealer> dealer) {
  // Checked by hand because emplace would silently keep the old dealer and discard the new one.
  if (subs_.count(subOrder))
    throw std::invalid_argument("a dealer for " + mainOrder_ + " - " + subOrder + " is registered already");
  subs_.emplace(subOrder, std::move(dealer));
}

bool ZQSDK_MsgMainDealer::dealMsg(const std::string& subOrder, const std::string& msg) {
  auto it = subs_.find(subOrder);
  // A null dealer can be registered and takes up its key, but counts as not found here.
  if (it == subs_.end() || !it->second) {
    Log::E("{0}", ZQSDK::g_zqEngineSdk_error_logTag + "Can not find sub dealer: " + mainOrder_ + " - " + subOrder);
    return false;
  }
  // Held across the call: a dealer may register others while it runs.
  auto dealer = it->second;
  try {
    dealer->dealMsg(msg);
    return true;
  } catch (const std::exception& e) {
    Log::E("{0}", ZQSDK::g_zqEngineSdk_error_logTag + "Deal Msg: " + mainOrder_ + " - " + subOrder + " Error [" +
                      e.what() + "]");
    return false;
  }
}

ZQSDK_MsgDispather& ZQSDK_MsgDispather::instance() {
  static ZQSDK_MsgDispather d;
  return d;
}

void ZQSDK_MsgDispather::regSubDealer(const std::string& mainOrder, const std::string& subOrder,
                                      std::shared_ptr<_AZQSDK_MsgSubDealer> dealer) {
  // The lookup creates an empty slot for a new `mainOrder`, filled on the next line.
  auto& main = mains_[mainOrder];
  if (!main) main = std::make_shared<ZQSDK_MsgMainDealer>(mainOrder);
  main->regSubDealer(subOrder, std::move(dealer));
}

bool ZQSDK_MsgDispather::dealMsg(const std::string& mainOrder, const std::string& subOrder, const std::string& msg) {
  auto it = mains_.find(mainOrder);
  if (it == mains_.end()) {
    Log::W("{0}", ZQSDK::g_zqEngineSdk_error_logTag + "Can not find main dealer: " + mainOrder);
    return false;
  }
  // The copy keeps the main dealer alive if `mains_` is cleared while it runs.
  auto main = it->second;
  return main->dealMsg(subOrder, msg);
}

void ZQSDK_MsgDispather::ResetState() { instance().mains_.clear(); }

}  // namespace ZQSDK_Package
