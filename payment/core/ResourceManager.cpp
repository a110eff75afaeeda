/*
 * Serves picture bytes from two Qt resource trees: the library's own, and one registered at run
 * time from a file in its folder. Res has to be set before Inicialitza, which fills registered_;
 * from then on that string decides where CargaRecurso looks. Release destroys the shared object,
 * so a reference taken from Shared ends with it.
 */
#include "payment/core/ResourceManager.h"

#include <QFile>
#include <QResource>

#include "payment/core/LibraryFolder.h"
#include "platform/winpath/WholeFile.h"

namespace lumo {

namespace {

std::unique_ptr<ResourceManager>& shared() {
  static std::unique_ptr<ResourceManager> manager;
  return manager;
}

constexpr const char* kOwnRoot = ":/TWLumoV2/";
constexpr const char* kOutsideRoot = "/TWLumoMul";

// The outside file's name on Linux: the library's name with ".rcc". Only a
// bare file name is taken, so nothing outside the library's folder is read.
std::string dataFileName(const std::string& res) {
  if (res.find_first_of("/\\") != std::string::npos) return {};
  const auto dot = res.rfind('.');
  return (dot == std::string::npos ? res : res.substr(0, dot)) + ".rcc";
}

const uchar* rccData(const std::string& bytes) { return reinterpret_cast<const uchar*>(bytes.data()); }

}  // namespace

ResourceManager& ResourceManager::Shared() {
  if (!shared()) shared() = std::make_unique<ResourceManager>();
  return *shared();
}

void ResourceManager::Release() { shared().reset(); }

ResourceManager::~ResourceManager() {
  // Qt uses the registered bytes in place and finds the registration by their address, so this has
  // to come before the string is freed.
  if (!registered_.empty()) QResource::unregisterResource(rccData(registered_), kOutsideRoot);
}

void ResourceManager::Inicialitza() {
  if (res_.empty() || !registered_.empty()) return;
  const std::string name = dataFileName(res_);
  if (name.empty()) return;
  std::string error;
  // registered_ doubles as the loaded flag, so either failure has to empty it, or CargaRecurso
  // would look under a root that was never registered.
  if (!platform::winpath::readWholeFile(LibraryFolder() / name, registered_, error) ||
      !QResource::registerResource(rccData(registered_), kOutsideRoot))
    registered_.clear();
}

std::vector<std::uint8_t> ResourceManager::CargaRecurso(const std::string& Nom, const std::string& Nombre) const {
  // Once the outside file is loaded, a type other than COMMON is sought only there, with no second
  // try among the own pictures.
  const bool outside = Nombre != "COMMON" && loaded();
  const QString path = outside ? QString(":") + kOutsideRoot + "/" + QString::fromStdString(Nombre + "/" + Nom)
                               : QString(kOwnRoot) + QString::fromStdString(Nombre + "/" + Nom);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {0};
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) return {0};
  return {bytes.begin(), bytes.end()};
}

}  // namespace lumo
