/*
 * Times the launch steps and hands each step's report to the sender, when one may be used, and to
 * the observers. The two trace times are static, so each call measures against the calls before it
 * until ResetState sets them back to -1.
 */
#include "T7Framework/Config/SDKTool.h"

#include <cmath>
#include <utility>

#include "Engine/Core/Application.h"
#include "Engine/Core/FormatArg.h"
#include "Engine/Core/Time.h"
#include "T7Framework/Config/GameConfig.h"

namespace T7Framework {
namespace {

std::vector<std::pair<int, SDKTool::Observer>>& Observers() {
  static std::vector<std::pair<int, SDKTool::Observer>> list;
  return list;
}
int g_nextObserver = 1;

double Round3(double v) { return std::nearbyint(v * 1000.0) / 1000.0; }

}  // namespace

void SDKTool::TraceGameStep(const std::string& _uid, std::int64_t _pid, int _stepId, const std::string& _extend) {
  auto now = static_cast<float>(Engine::Time::realtimeSinceStartup());
  if (firstTraceTime < 0) firstTraceTime = now;
  if (lastTraceTime < 0) lastTraceTime = firstTraceTime;
  // Steps at 10, 12 and 15 s give the third call d1 = 3 and d2 = 5, so mark2 is the text of -2.
  double d1 = static_cast<double>(now) - lastTraceTime;
  double d2 = static_cast<double>(now) - firstTraceTime;
  lastTraceTime = now;

  StepReport report;
  report.uid = _uid;
  report.pid = _pid;
  report.stepId = _stepId;
  report.extend = _extend;
  report.mark2 = Engine::ToText(Round3(d1) - Round3(d2));
  report.sent = Engine::Application::isMobilePlatform() && GameConfig::BuildType == EnumBuildType::Release && sender;
  if (report.sent) sender(report);
  // Iterates over a copy, so an observer may add or remove observers while it is being called.
  for (auto& [id, o] : std::vector(Observers())) o(report);
}

int SDKTool::AddObserver(Observer o) {
  int id = g_nextObserver++;
  Observers().emplace_back(id, std::move(o));
  return id;
}

void SDKTool::RemoveObserver(int id) {
  std::erase_if(Observers(), [id](auto& p) { return p.first == id; });
}

// Registered observers stay; only the ids, times and sender are cleared.
void SDKTool::ResetState() {
  AF_Id.clear();
  DEVICE_ID.clear();
  firstTraceTime = lastTraceTime = -1;
  sender = nullptr;
}

}  // namespace T7Framework
