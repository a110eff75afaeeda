#pragma once
// Run-time error numbers as the programs report them ("Error 53", "Error
// 75", ...), and the one place where the system's own errors (errno) become
// those numbers. Every stand-in that fails with a number a program shows
// (files, ports, databases, the serial control, printers) uses this type.
#include <cerrno>
#include <string>

namespace platform::winpath {

struct RunTimeError {
  int number = 0;           // 0: no error
  std::string description;  // the text shown after the number
  explicit operator bool() const { return number != 0; }
};

namespace errors {
inline constexpr int kInvalidCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kInvalidUseOfNull = 94;
inline constexpr int kPrinterError = 482;
}  // namespace errors

// The standard description of a run-time error number.
inline std::string describe(int number) {
  switch (number) {
    case errors::kInvalidCall:
      return "Llamada a procedimiento o argumento no válidos";
    case errors::kOverflow:
      return "Desbordamiento";
    case errors::kSubscriptOutOfRange:
      return "Subíndice fuera del intervalo";
    case errors::kTypeMismatch:
      return "No coinciden los tipos";
    case errors::kBadFileNumber:
      return "Nombre o número de archivo incorrecto";
    case errors::kFileNotFound:
      return "No se ha encontrado el archivo";
    case errors::kFileAlreadyOpen:
      return "El archivo ya está abierto";
    case errors::kDiskFull:
      return "Disco lleno";
    case errors::kInputPastEnd:
      return "La entrada ha sobrepasado el final del archivo";
    case errors::kPathFileAccess:
      return "Error de acceso a la ruta o el archivo";
    case errors::kPathNotFound:
      return "No se ha encontrado la ruta de acceso";
    case errors::kInvalidUseOfNull:
      return "Uso no válido de Null";
    case errors::kPrinterError:
      return "Error de impresora";
    default:
      return "Error definido por la aplicación o el objeto";
  }
}

inline RunTimeError runTimeError(int number) { return {number, describe(number)}; }

// A file, port or device that could not be opened: what is not there is 53
// ("not found"); what is there but refuses us (a printer switched off, out of
// paper, busy, read-only, a folder) is 75.
inline RunTimeError openError(int errnum) {
  switch (errnum) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ELOOP:
    case ENAMETOOLONG:
      return runTimeError(errors::kFileNotFound);
    default:
      return runTimeError(errors::kPathFileAccess);
  }
}

// A write that failed on an open file, port or device.
inline RunTimeError writeError(int errnum) {
  return runTimeError(errnum == ENOSPC ? errors::kDiskFull : errors::kPathFileAccess);
}

}  // namespace platform::winpath
