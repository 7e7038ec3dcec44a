#include "T7Framework/Utils/JobRequest.h"

#include <algorithm>

#include "Engine/Core/FrameLoop.h"

namespace T7Framework::Utils {

void JobRequest::Done(bool success) {
  IsDone = true;
  IsSuccess = success;
  if (OnComplete) {
    auto fn = OnComplete;  // the callback may reset the job
    fn();
  }
}

void JobRequest::CheckLogic() {
  if (OnCheck) {
    auto fn = OnCheck;
    fn();
  }
}

void JobRequest::Rest() {
  OnComplete = nullptr;
  OnCheck = nullptr;
  Progress = 0;
  IsDone = false;
  IsSuccess = false;
  Error.clear();
  ObjValue.reset();
}

void AsyncManager::AddJob(std::shared_ptr<IAsyncable> job) {
  if (!job) return;
  if (std::find(_processingJobs.begin(), _processingJobs.end(), job) == _processingJobs.end())
    _processingJobs.push_back(std::move(job));
  if (!hook_) hook_ = Engine::FrameLoop::Main().Add(Engine::FramePhase::Update, [this] { Tick(); });
}

void AsyncManager::Tick() {
  // A check may add jobs; those are polled from the next pass.
  auto jobs = _processingJobs;
  for (auto& job : jobs) {
    if (job->GetIsDone())
      _processedJobs.push_back(job);
    else
      job->CheckLogic();
  }
  for (auto& done : _processedJobs) std::erase(_processingJobs, done);
  _processedJobs.clear();
}

std::shared_ptr<WaitAsyncJobBatch> WaitAsyncJobBatch::Create(std::vector<std::shared_ptr<IAsyncable>> jobs) {
  auto w = std::shared_ptr<WaitAsyncJobBatch>(new WaitAsyncJobBatch());
  w->_jobLst = std::move(jobs);
  for (auto& job : w->_jobLst) {
    if (!job) continue;
    auto counter = w->_cmpltCnt;
    auto previous = job->GetOnComplete();
    job->SetOnComplete([counter, previous] {
      if (previous) previous();
      ++*counter;
    });
    if (job->GetIsDone()) ++*w->_cmpltCnt;
  }
  return w;
}

std::shared_ptr<const Engine::WaitForSeconds> WaitForConst::Get(int ms) {
  static std::unordered_map<int, std::shared_ptr<const Engine::WaitForSeconds>> cache;
  auto& slot = cache[ms];
  if (!slot) slot = std::make_shared<const Engine::WaitForSeconds>(Engine::WaitForSeconds{ms * 0.001});
  return slot;
}

}  // namespace T7Framework::Utils
