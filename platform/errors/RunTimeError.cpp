/*
 * Turns error numbers and errno values into the number and text that callers show. The three errno
 * mappers each pick a number for one situation and build the pair through runTimeError, so their
 * texts come from describe. The same errno can therefore end as different numbers: ENOENT is 53 on
 * opening, 75 on writing and 76 for a medium. RunTimeException wraps such a pair for code that
 * throws instead of returning.
 */
#include "platform/errors/RunTimeError.h"

#include <cerrno>
#include <utility>

namespace platform::errors {

// A number without a case, 1001 for instance, falls to the default text. So does 0, so test the
// number before showing a description.
std::string describe(int32_t number) {
  switch (number) {
    case kInvalidCall:
      return "Llamada a procedimiento o argumento no válidos";
    case kOverflow:
      return "Desbordamiento";
    case kSubscriptOutOfRange:
      return "Subíndice fuera del intervalo";
    case kTypeMismatch:
      return "No coinciden los tipos";
    case kBadFileNumber:
      return "Nombre o número de archivo incorrecto";
    case kFileNotFound:
      return "No se ha encontrado el archivo";
    case kFileAlreadyOpen:
      return "El archivo ya está abierto";
    case kDeviceIOError:
      return "Error de E/S en el dispositivo";
    case kDiskFull:
      return "Disco lleno";
    case kInputPastEnd:
      return "La entrada ha sobrepasado el final del archivo";
    case kDeviceUnavailable:
      return "Dispositivo no disponible";
    case kPermissionDenied:
      return "Permiso denegado";
    case kPathFileAccess:
      return "Error de acceso a la ruta o el archivo";
    case kPathNotFound:
      return "No se ha encontrado la ruta de acceso";
    case kInvalidUseOfNull:
      return "Uso no válido de Null";
    case kObjectRequired:
      return "Se requiere un objeto";
    case kCannotCreateObject:
      return "El componente ActiveX no puede crear el objeto";
    case kMemberNotFound:
      return "El objeto no admite esta propiedad o método";
    case kAutomationError:
      return "Error de automatización";
    case kArgumentNotOptional:
      return "El argumento no es opcional";
    case kWrongArgumentCount:
      return "Número de argumentos incorrecto o asignación de propiedad no válida";
    case kPrinterError:
      return "Error de impresora";
    default:
      return "Error definido por la aplicación o el objeto";
  }
}

RunTimeError runTimeError(int32_t number) { return {number, describe(number)}; }

// ELOOP and ENAMETOOLONG count as not found because such a path leads to no file. EACCES, EBUSY
// and EISDIR have no case and become 75.
RunTimeError openError(int errnum) {
  switch (errnum) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ELOOP:
    case ENAMETOOLONG:
      return runTimeError(kFileNotFound);
    default:
      return runTimeError(kPathFileAccess);
  }
}

RunTimeError writeError(int errnum) {
  return runTimeError(errnum == ENOSPC || errnum == EFBIG ? kDiskFull : kPathFileAccess);
}

RunTimeError mediumError(int errnum) {
  switch (errnum) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return runTimeError(kDiskFull);
    case EROFS:
    case EACCES:
    case EPERM:
      return runTimeError(kPermissionDenied);
    case ENOENT:
    case ENOTDIR:
      return runTimeError(kPathNotFound);
    case ENODEV:
    case ENXIO:
    // A drive that exists but holds no medium is reported like a missing device, 68.
    case ENOMEDIUM:
      return runTimeError(kDeviceUnavailable);
    case EIO:
      return runTimeError(kDeviceIOError);
    default:
      return runTimeError(kPathFileAccess);
  }
}

// Bases are initialised before members, so the base copies the text while error is still whole;
// only then is the pair moved into error_. what() and error().description are separate copies of
// the same text.
RunTimeException::RunTimeException(RunTimeError error)
    : std::runtime_error(error.description), error_(std::move(error)) {}

RunTimeException::~RunTimeException() = default;

}  // namespace platform::errors
