#pragma once
// Connects the launch to the services below it that need something from above: the script
// loader's last resort reads scripts through the asset loader, the hot update asks its
// questions through the launch's confirm dialog, the step trace and a switched language's
// news for the customer-service component go out through the SDK bridge, and the audio cache check hands its root to the sound agent. Called once at boot.
#include "T7Framework/Config/SDKTool.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib_Trace.h"

namespace T7Framework {

void WireShellServices();

// The step trace record of one report, every field filled; and its sending, whose failure
// is only a warning.
ZQSDK_Package::ZQSDK_PhpApiCommon_2SDK_trace_gameStep StepTraceRecord(const SDKTool::StepReport& report);
void SendStepTrace(const SDKTool::StepReport& report);

// A language switch on a phone release build tells the customer-service component.
void WireCustomerServiceLanguage();

}  // namespace T7Framework
