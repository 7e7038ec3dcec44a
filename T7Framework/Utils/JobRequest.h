#pragma once
// Jobs that scripts fill and complete, the polling manager that drives their checks, and
// the wait conditions that let routines wait for them.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Async/Routine.h"
#include "T7Framework/Utils/Singleton.h"

namespace T7Framework::Utils {

class IAsyncable {
 public:
  virtual ~IAsyncable() = default;
  virtual const std::function<void()>& GetOnComplete() const = 0;
  virtual void SetOnComplete(std::function<void()> fn) = 0;
  virtual float GetProgress() const = 0;
  virtual void SetProgress(float p) = 0;
  virtual bool GetIsDone() const = 0;
  virtual void SetIsDone(bool d) = 0;
  virtual void CheckLogic() = 0;
};

class JobRequest : public IAsyncable {
 public:
  std::function<void()> OnComplete;
  std::function<void()> OnCheck;
  float Progress = 0;
  bool IsDone = false;
  bool IsSuccess = false;
  std::string Error;
  std::any ObjValue;
  int IntValue = 0;
  std::string StringValue;
  float FloatValue = 0;

  void Done(bool success);
  void CheckLogic() override;
  // Clears everything but the three typed values (the name is the scripts' own).
  void Rest();

  const std::function<void()>& GetOnComplete() const override { return OnComplete; }
  void SetOnComplete(std::function<void()> fn) override { OnComplete = std::move(fn); }
  float GetProgress() const override { return Progress; }
  void SetProgress(float p) override { Progress = p; }
  bool GetIsDone() const override { return IsDone; }
  void SetIsDone(bool d) override { IsDone = d; }
};

// Polls the jobs that were added: done ones are dropped, the others are asked to check.
// Tick runs once per frame at the update point once a job has been added.
class AsyncManager : public Singleton<AsyncManager> {
 public:
  void AddJob(std::shared_ptr<IAsyncable> job);
  void Tick();
  const std::vector<std::shared_ptr<IAsyncable>>& ProcessingJobs() const { return _processingJobs; }

 private:
  std::vector<std::shared_ptr<IAsyncable>> _processingJobs;
  std::vector<std::shared_ptr<IAsyncable>> _processedJobs;
  int hook_ = 0;
};

class WaitAsyncJob : public Engine::CustomYieldInstruction {
 public:
  explicit WaitAsyncJob(std::shared_ptr<IAsyncable> job) : _job(std::move(job)) {}
  bool keepWaiting() override { return _job && !_job->GetIsDone(); }

 private:
  std::shared_ptr<IAsyncable> _job;
};

// Waits until as many completions as jobs were counted; a job that completes twice
// counts twice.
class WaitAsyncJobBatch : public Engine::CustomYieldInstruction {
 public:
  static std::shared_ptr<WaitAsyncJobBatch> Create(std::vector<std::shared_ptr<IAsyncable>> jobs);
  bool keepWaiting() override { return *_cmpltCnt < static_cast<int>(_jobLst.size()); }
  int CompletedCount() const { return *_cmpltCnt; }

 private:
  std::vector<std::shared_ptr<IAsyncable>> _jobLst;
  // Shared with the completion listeners, which may outlive this wait.
  std::shared_ptr<int> _cmpltCnt = std::make_shared<int>(0);
};

class WaitForConst {
 public:
  // The one shared wait of `ms` milliseconds.
  static std::shared_ptr<const Engine::WaitForSeconds> Get(int ms);
};

}  // namespace T7Framework::Utils
