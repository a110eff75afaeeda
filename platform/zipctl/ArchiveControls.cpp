/*
 * Makes the two archive controls reachable by name and dispatch id. Each control class has one
 * binding table, built on first use, that maps names and ids to its methods; a ControlObject joins
 * such a table to one control instance and listens to that control's events to pass them on to
 * late-bound sinks. Both classes are registered under their ProgIDs during static initialisation.
 * putById and getById go the other way: they call through the dispatch interface and turn a failed
 * call into an exception.
 */
#include "platform/zipctl/ArchiveControls.h"

#include "platform/automation/ClassBinding.h"
#include "platform/automation/ClassRegistry.h"

namespace platform::zipctl {

namespace pa = platform::automation;

namespace {

// These ids are used twice, in bindShared to declare the events and in ControlObject to raise
// them. Both places have to agree, or a sink would get an event under the wrong id.
constexpr int32_t kOverallStatusEvent = 1;
constexpr int32_t kFileStatusEvent = 2;
constexpr int32_t kDiskPromptEvent = 3;

// The members both controls have: the status flags, action, result, events.
template <class Control>
void bindShared(pa::ClassBinding<Control>& b) {
  b.template get<int16_t>("Result", Control::kIdResult, &Control::Result)
      .template get<int16_t>("Action", Control::kIdAction, &Control::Action)
      .put("Action", Control::kIdAction, &Control::setAction)
      .template get<bool>("MajorStatusFlag", Control::kIdMajorStatusFlag, &Control::MajorStatusFlag)
      .template put<bool>("MajorStatusFlag", Control::kIdMajorStatusFlag, &Control::setMajorStatusFlag)
      .template get<bool>("MinorStatusFlag", Control::kIdMinorStatusFlag, &Control::MinorStatusFlag)
      .template put<bool>("MinorStatusFlag", Control::kIdMinorStatusFlag, &Control::setMinorStatusFlag)
      .event("OverallStatus", kOverallStatusEvent, &ArchiveEvents::OverallStatus, {"Text", "Percent", "Reply"})
      .event("FileStatus", kFileStatusEvent, &ArchiveEvents::FileStatus, {"Text", "Percent", "Reply"})
      .event("DiskPrompt", kDiskPromptEvent, &ArchiveEvents::DiskPrompt,
             {"Kind", "Reserved", "Disk", "Disks", "Text", "Title", "ReservedOut"});
}

const pa::ClassBinding<ArchiveWriter>& writerBinding() {
  // Built once, on the first call, and kept until the program ends, so the reference returned
  // stays usable for the objects made from it. The language makes this first initialisation
  // thread-safe.
  static const auto binding = [] {
    using W = ArchiveWriter;
    pa::ClassBinding<W> b("ArchiveWriter");
    b.get("ArchivePath", W::kIdArchivePath, &W::ArchivePath)
        .put("ArchivePath", W::kIdArchivePath, &W::setArchivePath)
        .get("ItemList", W::kIdItemList, &W::ItemList)
        .put("ItemList", W::kIdItemList, &W::setItemList)
        .get("Options", W::kIdOptions, &W::Options)
        .put("Options", W::kIdOptions, &W::setOptions);
    bindShared(b);
    return b;
  }();
  return binding;
}

const pa::ClassBinding<ArchiveReader>& readerBinding() {
  static const auto binding = [] {
    using R = ArchiveReader;
    pa::ClassBinding<R> b("ArchiveReader");
    b.get("ArchivePath", R::kIdArchivePath, &R::ArchivePath)
        .put("ArchivePath", R::kIdArchivePath, &R::setArchivePath)
        .get("FileSpec", R::kIdFileSpec, &R::FileSpec)
        .put("FileSpec", R::kIdFileSpec, &R::setFileSpec)
        .get("Destination", R::kIdDestination, &R::Destination)
        .put("Destination", R::kIdDestination, &R::setDestination)
        .get("OverwriteFlag", R::kIdOverwriteFlag, &R::OverwriteFlag)
        .put("OverwriteFlag", R::kIdOverwriteFlag, &R::setOverwriteFlag)
        .get("QuietFlag", R::kIdQuietFlag, &R::QuietFlag)
        .put("QuietFlag", R::kIdQuietFlag, &R::setQuietFlag);
    bindShared(b);
    return b;
  }();
  return binding;
}

// Forwards the control's events to late-bound sinks (whose out arguments
// do not travel back).
template <class Control>
class ControlObject : public pa::BoundObject<Control>, public ArchiveEvents {
 public:
  ControlObject(std::shared_ptr<Control> control, const pa::ClassBinding<Control>& binding)
      : pa::BoundObject<Control>(std::move(control), binding) {
    // The base is complete by now, so object() already gives the control. From here on the control
    // holds a plain pointer to this object.
    this->object().Events().advise(this);
  }
  // The control is shared and may outlive this object, so the pointer given to advise has to be
  // withdrawn here, or the next event would call a destroyed sink.
  ~ControlObject() override { this->object().Events().unadvise(this); }

  void OverallStatus(const std::string& text, int32_t percent, int32_t& reply) override {
    this->raiseEvent(kOverallStatusEvent, {text, percent, reply});
  }
  void FileStatus(const std::string& text, int32_t percent, int32_t& reply) override {
    this->raiseEvent(kFileStatusEvent, {text, percent, reply});
  }
  void DiskPrompt(int32_t kind, int32_t reserved, int32_t disk, int32_t disks, std::string& text, std::string& title,
                  int32_t reservedOut) override {
    this->raiseEvent(kDiskPromptEvent, {kind, reserved, disk, disks, text, title, reservedOut});
  }
};

// Initialising this constant does the registration. The second class is registered only if the
// first call returned true. Each factory call makes a new control, so objects created by name
// share no state.
const bool registered =
    pa::registerClass(kWriterProgId, [] { return makeArchiveWriterObject(std::make_shared<ArchiveWriter>()); }) &&
    pa::registerClass(kReaderProgId, [] { return makeArchiveReaderObject(std::make_shared<ArchiveReader>()); });

}  // namespace

// The object shares ownership of the control, so a caller that keeps its own pointer can go on
// using the typed methods while others use the dispatch interface on the same instance.
std::shared_ptr<pa::Dispatch> makeArchiveWriterObject(std::shared_ptr<ArchiveWriter> writer) {
  return std::make_shared<ControlObject<ArchiveWriter>>(std::move(writer), writerBinding());
}

std::shared_ptr<pa::Dispatch> makeArchiveReaderObject(std::shared_ptr<ArchiveReader> reader) {
  return std::make_shared<ControlObject<ArchiveReader>>(std::move(reader), readerBinding());
}

void putById(pa::Dispatch& control, int32_t id, const pa::Variant& value) {
  // A property put passes the new value as its single argument; the result slot is there only
  // because invoke requires one.
  std::vector<pa::Variant> args{value};
  pa::Variant ignored;
  pa::ErrorInfo error;
  if (!control.invoke(id, pa::InvokeKind::PropertyPut, args, ignored, error))
    throw pa::AutomationError(error.number, error.description);
}

pa::Variant getById(pa::Dispatch& control, int32_t id) {
  std::vector<pa::Variant> args;
  pa::Variant result;
  pa::ErrorInfo error;
  // A get passes no arguments. On failure the exception leaves before result is returned, so a
  // caller cannot mistake an empty value for the property.
  if (!control.invoke(id, pa::InvokeKind::PropertyGet, args, result, error))
    throw pa::AutomationError(error.number, error.description);
  return result;
}

}  // namespace platform::zipctl
