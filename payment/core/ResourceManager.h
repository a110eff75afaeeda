#pragma once
// The bytes of a picture resource, by (type, name): type "COMMON" or a
// currency code, name as "C50.PNG". The library's own pictures are its Qt
// resources under ":/TWLumoV2/<type>/<name>". The pictures of currencies
// other than the euro come from an outside resource file: setting `Res` to
// "TWLumoMul.dll" makes Inicialitza register the Qt binary resource file
// "TWLumoMul.rcc" from the library's own folder (never from a search path; it
// is data, nothing in it runs). One ResourceManager serves the whole library.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumo {

class ResourceManager {
 public:
  // The shared one, created on first use; `Release` ends it (the outside
  // file is unregistered), and the next use creates a new one with empty `Res`.
  static ResourceManager& Shared();
  static void Release();

  ~ResourceManager();

  const std::string& Res() const { return res_; }
  void setRes(const std::string& file) { res_ = file; }
  // Registers the outside file named by `Res`, when there is one and it is
  // not registered yet; a missing or unreadable file leaves none loaded.
  void Inicialitza();
  bool loaded() const { return !registered_.empty(); }
  // The resource's bytes; a resource that is not there gives one byte 0.
  std::vector<std::uint8_t> CargaRecurso(const std::string& Nom, const std::string& Nombre) const;

 private:
  std::string res_;
  // The outside file's bytes, registered from memory: its folder's name is
  // the file system's bytes, which Qt would take as UTF-8.
  std::string registered_;
};

}  // namespace lumo
