#pragma once
// Reply handlers and the registry that matches replies to the requests waiting for them.
//
// Ids start at 1 and grow by one per registration; they are never reused, and an entry is
// kept after its reply, so a second reply with the same id reaches the same handler. The
// registry's lock covers registration and lookup only, never a handler's run.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Engine/Core/ProcessState.h"
#include "ZQSDK_Package/ZQSDK_Error.h"
#include "ZQSDK_Package/ZQSDK_Json.h"

namespace ZQSDK_Package {

class _IZQSDK_CallbackDealer {
 public:
  virtual ~_IZQSDK_CallbackDealer() = default;
  virtual void onSDKDealFail(std::int32_t errCode, const std::string& content) = 0;
  virtual void onSDKDealDone(const std::string& content) = 0;
};

// Logs the failure when there is no callback for it.
void ZQSDK_DealFail(const ZQSDK_FailCallback& fail, std::int32_t errCode, const std::string& content);

// The reply text handed on unchanged.
class ZQSDK_CallbackDealer_Action final : public _IZQSDK_CallbackDealer {
 public:
  ZQSDK_CallbackDealer_Action(ZQSDK_TextCallback done, ZQSDK_FailCallback fail)
      : done_(std::move(done)), fail_(std::move(fail)) {}
  void onSDKDealFail(std::int32_t errCode, const std::string& content) override { ZQSDK_DealFail(fail_, errCode, content); }
  void onSDKDealDone(const std::string& content) override;

 private:
  ZQSDK_TextCallback done_;
  ZQSDK_FailCallback fail_;
};

void ZQSDK_LogModelReadError(const std::string& reason, const std::string& content);
void ZQSDK_LogDealDoneWithoutCallback(const std::string& content);

// The reply parsed into a T. Content that is not a T is logged, and the success callback
// gets no result (nullopt), which every consumer reads as a T with all fields empty.
template <class T>
class ZQSDK_CallbackDealer_Model final : public _IZQSDK_CallbackDealer {
 public:
  using Done = std::function<void(const std::optional<T>&)>;
  ZQSDK_CallbackDealer_Model(Done done, ZQSDK_FailCallback fail) : done_(std::move(done)), fail_(std::move(fail)) {}
  void onSDKDealFail(std::int32_t errCode, const std::string& content) override { ZQSDK_DealFail(fail_, errCode, content); }
  void onSDKDealDone(const std::string& content) override {
    std::optional<T> result;
    try {
      result = FromJson<T>(content);
    } catch (const std::exception& e) {
      ZQSDK_LogModelReadError(e.what(), content);
    }
    if (done_)
      done_(result);
    else
      ZQSDK_LogDealDoneWithoutCallback(content);
  }

 private:
  Done done_;
  ZQSDK_FailCallback fail_;
};

class ZQSDK_CallbackMgr {
 public:
  static ZQSDK_CallbackMgr& instance();
  // The new id; 0 and no entry for a missing dealer.
  std::int64_t regCallback(std::shared_ptr<_IZQSDK_CallbackDealer> dealer);
  // The handler of `id`, which stays registered; null (logged) when there is none.
  std::shared_ptr<_IZQSDK_CallbackDealer> popCallback(std::int64_t id);
  std::size_t size();

 private:
  std::mutex lock_;
  std::map<std::int64_t, std::shared_ptr<_IZQSDK_CallbackDealer>> callbacks_;
  std::int64_t nextId_ = 1;

  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset ZQSDK_CallbackMgr::processReset_{"ZQSDK_CallbackMgr", Engine::ResetStage::Services,
                                                                       &ZQSDK_CallbackMgr::ResetState};

}  // namespace ZQSDK_Package
