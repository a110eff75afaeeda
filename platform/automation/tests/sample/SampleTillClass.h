#pragma once
// The late-bound class "AutomationTest.Till" over SampleTill.
#include <memory>

#include "platform/automation/ClassBinding.h"
#include "platform/automation/tests/sample/SampleTill.h"

namespace automation_sample {

inline constexpr const char* kProgId = "AutomationTest.Till";

const platform::automation::ClassBinding<SampleTill>& sampleTillBinding();

// A late-bound object over `till` whose events reach the late-bound sinks.
std::shared_ptr<platform::automation::Dispatch> makeSampleTillObject(std::shared_ptr<SampleTill> till);

}  // namespace automation_sample
