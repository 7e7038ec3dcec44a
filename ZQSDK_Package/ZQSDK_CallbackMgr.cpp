/*
 * Delivers replies to the callbacks that wait for them and keeps the handlers under numeric ids.
 * regCallback gives out an id, and popCallback later finds the handler for it. A reply that has no
 * callback to go to is written to the log.
 */
#include "ZQSDK_Package/ZQSDK_CallbackMgr.h"

#include "T7Framework/Utils/Log.h"
#include "ZQSDK_Package/ZQSDK_LogText.h"

namespace ZQSDK_Package {

using T7Framework::Utils::Log;

void ZQSDK_DealFail(const ZQSDK_FailCallback& fail, std::int32_t errCode, const std::string& content) {
  // The test is needed because calling an empty std::function throws.
  if (fail)
    fail(errCode, content);
  else
    Log::E("Msg DealFail: Err[{0}] - Content[{1}]", errCode, ZQSDK_LogText(content));
}

void ZQSDK_LogModelReadError(const std::string& reason, const std::string& content) {
  // The text is an argument of "{0}" and not the format itself, since JSON is full of braces that
  // could be taken for placeholders.
  Log::E("{0}", "Read Version Error json error! errorMessage[" + reason + "] json[" + ZQSDK_LogText(content) + "]");
}

void ZQSDK_LogDealDoneWithoutCallback(const std::string& content) { Log::E("{0}", "Msg DealDone: " + ZQSDK_LogText(content)); }

void ZQSDK_CallbackDealer_Action::onSDKDealDone(const std::string& content) {
  if (done_)
    done_(content);
  else
    ZQSDK_LogDealDoneWithoutCallback(content);
}

ZQSDK_CallbackMgr& ZQSDK_CallbackMgr::instance() {
  static ZQSDK_CallbackMgr mgr;
  return mgr;
}

std::int64_t ZQSDK_CallbackMgr::regCallback(std::shared_ptr<_IZQSDK_CallbackDealer> dealer) {
  if (!dealer) return 0;
  std::lock_guard guard(lock_);
  std::int64_t id = nextId_++;
  callbacks_.emplace(id, std::move(dealer));
  return id;
}

std::shared_ptr<_IZQSDK_CallbackDealer> ZQSDK_CallbackMgr::popCallback(std::int64_t id) {
  {
    std::lock_guard guard(lock_);
    auto it = callbacks_.find(id);
    // Returns a second owner of the handler, so it stays alive while it runs even if ResetState
    // clears the map meanwhile.
    if (it != callbacks_.end()) return it->second;
  }
  Log::E("Can not find SDK callback {0}", id);
  return nullptr;
}

std::size_t ZQSDK_CallbackMgr::size() {
  std::lock_guard guard(lock_);
  return callbacks_.size();
}

void ZQSDK_CallbackMgr::ResetState() {
  auto& m = instance();
  std::lock_guard guard(m.lock_);
  m.callbacks_.clear();
  m.nextId_ = 1;
}

}  // namespace ZQSDK_Package
