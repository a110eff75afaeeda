#pragma once
// The late-bound faces of the zip and unzip controls: their properties by
// dispatch id (ArchiveWriter::Id, ArchiveReader::Id) and their events, as
// the programs reach them, registered as Tillwarden.ArchiveWriter and
// Tillwarden.ArchiveReader.
#include <memory>

#include "platform/automation/Dispatch.h"
#include "platform/automation/Variant.h"
#include "platform/zipctl/ArchiveReader.h"
#include "platform/zipctl/ArchiveWriter.h"

namespace platform::zipctl {

inline constexpr const char* kWriterProgId = "Tillwarden.ArchiveWriter";
inline constexpr const char* kReaderProgId = "Tillwarden.ArchiveReader";

// The late-bound object over a control; it raises the control's events to
// late-bound sinks too.
std::shared_ptr<automation::Dispatch> makeArchiveWriterObject(std::shared_ptr<ArchiveWriter> writer);
std::shared_ptr<automation::Dispatch> makeArchiveReaderObject(std::shared_ptr<ArchiveReader> reader);

// A property put or get by dispatch id; an automation error is thrown.
void putById(automation::Dispatch& control, int32_t id, const automation::Variant& value);
automation::Variant getById(automation::Dispatch& control, int32_t id);

}  // namespace platform::zipctl
