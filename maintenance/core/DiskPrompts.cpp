/*
 * Composes the Spanish texts shown when a copy or a restore needs another disk, chosen by the kind
 * of prompt. The two prompt functions fill the caller's strings in place and share one sentence
 * for inserting a disk, while the notice of lost copies is returned as a string of its own.
 */
#include "maintenance/core/DiskPrompts.h"

#include "platform/zipctl/ArchiveEvents.h"

namespace maintenance {

namespace {

std::string insertDisk(int32_t disk, const std::string& drive) {
  // A disk number of -1 is shown as disk 1.
  return "Introduzca disco " + std::to_string(disk == -1 ? 1 : disk) + " en la unidad " + drive;
}

}  // namespace

void backupDiskPrompt(int32_t kind, int32_t disk, const std::string& drive, std::string& text, std::string& title) {
  if (kind == platform::zipctl::kPromptDisk)
    text = insertDisk(disk, drive);
  else if (kind == platform::zipctl::kPromptDiskFull)
    text = "El disco está lleno. Introduzca otro disco " + std::to_string(disk) + " en la unidad " + drive;
  else if (kind == platform::zipctl::kPromptDiskReadOnly)
    text = "El disco está protegido contra escritura: introduzca otro disco " + std::to_string(disk) +
           " en la unidad " + drive;
  else if (kind == platform::zipctl::kPromptDiskAgain)
    text = "Introduzca de nuevo el disco " + std::to_string(disk) + " en la unidad " + drive +
           " para devolverle la copia anterior";
  else
    return;
  // Reached only by the kinds handled above, so text and title change together or not at all.
  title = "Copia de seguridad";
}

std::string oldCopiesLost(const std::vector<int>& disks) {
  if (disks.empty()) return {};
  if (disks.size() == 1) return "El disco " + std::to_string(disks.front()) + " ya no tiene la copia anterior.";
  std::string names = std::to_string(disks.front());
  // The last number is joined with " y ", those before it with commas: {1, 2, 3} gives "1, 2 y 3".
  for (size_t i = 1; i < disks.size(); ++i) names += (i + 1 == disks.size() ? " y " : ", ") + std::to_string(disks[i]);
  return "Los discos " + names + " ya no tienen la copia anterior.";
}

void restoreDiskPrompt(int32_t kind, int32_t disk, int32_t disks, const std::string& drive, std::string& text,
                       std::string& title) {
  // Tested before the plain kind 0 case, which would otherwise catch it: with disks -1, disk 3
  // asks for the last disk of the set, while disk -1 asks for disk 1.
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
