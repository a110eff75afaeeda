#include "maintenance/core/DiskPrompts.h"

namespace maintenance {

namespace {

std::string insertDisk(int32_t disk, const std::string& drive) {
  return "Introduzca disco " + std::to_string(disk == -1 ? 1 : disk) + " en la unidad " + drive;
}

}  // namespace

void backupDiskPrompt(int32_t kind, int32_t disk, const std::string& drive, std::string& text, std::string& title) {
  if (kind != 0) return;
  text = insertDisk(disk, drive);
  title = "Copia de seguridad";
}

void restoreDiskPrompt(int32_t kind, int32_t disk, int32_t disks, const std::string& drive, std::string& text,
                       std::string& title) {
  if (kind == 0 && disks == -1 && disk != -1)
    text = "Introduzca el último disco del conjunto de copias en la unidad " + drive;
  else if (kind == 0)
    text = insertDisk(disk, drive);
  else if (kind == 1)
    text = "Introduzca el disco " + std::to_string(disk) + " de " + std::to_string(disks) + " en la unidad " + drive;
  else
    return;
  title = "Restauración de copia";
}

}  // namespace maintenance
