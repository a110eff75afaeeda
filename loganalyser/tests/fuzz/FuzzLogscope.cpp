// Fuzz target: arbitrary bytes as a device log through the record layer and
// every decoder, in both modes. Nothing may crash, hang or read outside its
// buffers; the first byte chooses the road.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loganalyser/decoders/DecoderChoice.h"
#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/SspLog.h"
#include "loganalyser/records/TextToRecord.h"

namespace {

class FuzzHost : public logscope::SilentHost {
 public:
  explicit FuzzHost(bool pro) : pro_(pro) {}
  bool ModoPro() const override { return pro_; }
  std::string LlegirRegistre(std::string_view, std::string_view, std::string_view) override { return "S"; }

 private:
  bool pro_;
};

// The log lives in an anonymous memory file, named through /proc, so the
// decoders open it like any other path and nothing is left on disk.
int descriptor() {
  static const int fd = ::memfd_create("logscope-fuzz", MFD_CLOEXEC);
  return fd;
}

const std::string& memoryLog() {
  static const std::string path = "/proc/self/fd/" + std::to_string(descriptor());
  return path;
}

void write(const uint8_t* data, size_t size) {
  if (::ftruncate(descriptor(), 0) != 0) return;
  if (size && ::pwrite(descriptor(), data, size, 0) != static_cast<ssize_t>(size)) return;
}

void records(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  logscope::RegistreCR r;
  std::string error;
  for (auto* convert :
       {logscope::ConverteixComandaSSP, logscope::ConverteixRespostaSSP, logscope::ConverteixComandaSCR,
        logscope::ConverteixRespostaSCR, logscope::ConverteixComandaCLS, logscope::ConverteixRespostaCLS})
    convert(text, r, error);
  logscope::FieldReader fields(text);
  for (std::string field; fields.read(field);) logscope::ConverteixRespostaCLS(field, r, error);
  write(data, size);
  logscope::RegistreCR c;
  logscope::readSspLog(memoryLog(), c, r,
                       [](const logscope::RegistreCR&, const logscope::RegistreCR&) { return true; });
}

void decoder(logscope::DecoderKind kind, const uint8_t* data, size_t size) {
  write(data, size);
  for (bool pro : {true, false}) {
    FuzzHost host(pro);
    auto d = logscope::createDecoder(kind, host);
    if (!d) return;
    d->ParsejaFitxer(memoryLog());
    logscope::MemoryReport list;
    if (pro)
      d->PosParseja(list);
    else
      d->PosParsejaLumo(list);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t road = data[0] % 8;
  ++data;
  --size;
  if (road == 0)
    records(data, size);
  else
    decoder(static_cast<logscope::DecoderKind>(road - 1), data, size);
  return 0;
}
