#pragma once
// The dispatcher of unsolicited messages: main dealers by `mainOrder`, each with sub
// dealers by `subOrder`. Its maps take no lock: dealers are registered before messages
// arrive, on the frame thread.
#include <map>
#include <memory>
#include <string>

#include "Engine/Core/ProcessState.h"

namespace ZQSDK_Package {

class _AZQSDK_MsgSubDealer {
 public:
  virtual ~_AZQSDK_MsgSubDealer() = default;
  // The whole raw message text (the JSON of the ZQSDK_SDKMsg, not only its `msg`).
  virtual void dealMsg(const std::string& msg) = 0;
};

class ZQSDK_MsgMainDealer {
 public:
  explicit ZQSDK_MsgMainDealer(std::string mainOrder) : mainOrder_(std::move(mainOrder)) {}
  const std::string& getMainOrder() const { return mainOrder_; }
  // Throws std::invalid_argument for a `subOrder` already held; the first dealer stays.
  void regSubDealer(const std::string& subOrder, std::shared_ptr<_AZQSDK_MsgSubDealer> dealer);
  // Whether a sub dealer took the message (logged when none did).
  bool dealMsg(const std::string& subOrder, const std::string& msg);

 private:
  std::string mainOrder_;
  std::map<std::string, std::shared_ptr<_AZQSDK_MsgSubDealer>> subs_;
};

class ZQSDK_MsgDispather {
 public:
  static ZQSDK_MsgDispather& instance();
  void regSubDealer(const std::string& mainOrder, const std::string& subOrder,
                    std::shared_ptr<_AZQSDK_MsgSubDealer> dealer);
  bool dealMsg(const std::string& mainOrder, const std::string& subOrder, const std::string& msg);

 private:
  std::map<std::string, std::shared_ptr<ZQSDK_MsgMainDealer>> mains_;

  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset ZQSDK_MsgDispather::processReset_{
    "ZQSDK_MsgDispather", Engine::ResetStage::Services, &ZQSDK_MsgDispather::ResetState};

}  // namespace ZQSDK_Package
