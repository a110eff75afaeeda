/*
 * Puts the sample till behind the late-bound interface. One binding, shared by the objects, maps
 * names and ids to the till's members, while each object listens to its till and passes the events
 * on to its own sinks. Loading this code registers the class, so creation by program id needs no
 * further setup.
 */
#include "platform/automation/tests/sample/SampleTillClass.h"

#include "platform/automation/ClassRegistry.h"

namespace automation_sample {

namespace pa = platform::automation;

namespace {

class SampleTillObject : public pa::BoundObject<SampleTill>, public SampleTillEvents {
 public:
  explicit SampleTillObject(std::shared_ptr<SampleTill> till) : BoundObject(std::move(till), sampleTillBinding()) {
    // The base is constructed first, so object() already holds the till here.
    object().Events().advise(this);
  }
  // Others may share the till and keep it alive longer than this object; without this it would
  // raise events on a destroyed sink.
  ~SampleTillObject() override { object().Events().unadvise(this); }

  // The ids 1 and 2 passed to raiseEvent must match those given to event() in the binding.
  void Rang(int32_t index, const std::string& text) override { raiseEvent(1, {index, text}); }
  void Totalled(int32_t total) override { raiseEvent(2, {total}); }
};

const bool registered = pa::registerClass(kProgId, [] { return makeSampleTillObject(std::make_shared<SampleTill>()); });

}  // namespace

const pa::ClassBinding<SampleTill>& sampleTillBinding() {
  // Built on first use, so it is ready even if a creation runs during static initialization.
  static const auto binding = [] {
    pa::ClassBinding<SampleTill> b("_Till");
    b.get("Total", pa::propertyId(1), &SampleTill::Total)
        .put("Total", pa::propertyId(1), &SampleTill::Total)
        .get("Mode", pa::propertyId(2), &SampleTill::Mode)
        .put("Mode", pa::propertyId(2), &SampleTill::Mode)
        .get("ErrorCode", pa::propertyId(3), &SampleTill::ErrorCode)
        .get("ErrorDescription", pa::propertyId(4), &SampleTill::ErrorDescription)
        .method("Add", pa::methodId(5), &SampleTill::Add, {"Value", "NewTotal", {"Times", uint8_t(1)}})
        .method("Greet", pa::methodId(6), &SampleTill::Greet, {"Name", pa::Out{"Greeting"}, {"Loud", false}})
        .method("SetError", pa::methodId(7), &SampleTill::SetError, {"Code", "Description"})
        .method("Ring", pa::methodId(8), &SampleTill::Ring, {"Count", "IntervalMs"})
        .event("Rang", 1, &SampleTillEvents::Rang, {"Index", "Text"})
        .event("Totalled", 2, &SampleTillEvents::Totalled, {"Total"})
        .enumeration({"TillMode", {{"TM_Off", TM_Off}, {"TM_On", TM_On}, {"TM_All", TM_All}}});
    return b;
  }();
  return binding;
}

std::shared_ptr<pa::Dispatch> makeSampleTillObject(std::shared_ptr<SampleTill> till) {
  return std::make_shared<SampleTillObject>(std::move(till));
}

}  // namespace automation_sample
