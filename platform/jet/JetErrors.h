/*
 * Names the engine's error numbers and builds a RunTimeError from one of them. jetError picks the
 * Spanish text for the number, adds the detail if there is one, and returns number and text
 * together. The database and record set code puts the result in its error argument just before it
 * returns false or null.
 */
#pragma once
// The database engine's error numbers, with the texts the programs show after them.
#include <string>

#include "platform/errors/RunTimeError.h"

namespace platform::jet {

namespace jeterrors {
inline constexpr int kGeneral = 3000;
inline constexpr int kUpdateWithoutEdit = 3020;
inline constexpr int kNoCurrentRecord = 3021;
inline constexpr int kFileNotFound = 3024;
inline constexpr int kReadOnly = 3027;
inline constexpr int kCommitWithoutBegin = 3034;
inline constexpr int kCannotLock = 3050;
inline constexpr int kTooFewParameters = 3061;
inline constexpr int kSyntax = 3075;
inline constexpr int kTableNotFound = 3078;
inline constexpr int kRecordDeleted = 3167;
inline constexpr int kItemNotFound = 3265;
inline constexpr int kUnrecognizedFormat = 3343;
}  // namespace jeterrors

inline platform::errors::RunTimeError jetError(int number, const std::string& detail = {}) {
  std::string text;
  switch (number) {
    case jeterrors::kUpdateWithoutEdit:
      text = "Actualizar o CancelarActualización sin AgregarNuevo o Modificar";
      break;
    case jeterrors::kNoCurrentRecord:
      text = "No hay ningún registro activo";
      break;
    case jeterrors::kFileNotFound:
      text = "No se encuentra el archivo";
      break;
    case jeterrors::kReadOnly:
      text = "No se puede actualizar. La base de datos o el objeto es de sólo lectura";
      break;
    case jeterrors::kCommitWithoutBegin:
      text = "Ha intentado confirmar o deshacer una transacción sin iniciarla antes";
      break;
    case jeterrors::kCannotLock:
      text = "No se puede bloquear el archivo";
      break;
    case jeterrors::kTooFewParameters:
      text = "Pocos parámetros o nombre de columna desconocido";
      break;
    case jeterrors::kSyntax:
      text = "Error de sintaxis";
      break;
    case jeterrors::kTableNotFound:
      text = "No se encuentra la tabla o la consulta de entrada";
      break;
    case jeterrors::kRecordDeleted:
      text = "El registro se ha eliminado";
      break;
    case jeterrors::kItemNotFound:
      text = "Elemento no encontrado en esta colección";
      break;
    case jeterrors::kUnrecognizedFormat:
      text = "Formato de base de datos no reconocido";
      break;
    // kGeneral and numbers without a case of their own get this general text; the number is still
    // returned as given.
    default:
      text = "Error del motor de base de datos";
      break;
  }
  // Table-not-found with the detail Ventas ends in "consulta de entrada 'Ventas'"; an empty detail
  // leaves out the quotes too.
  if (!detail.empty()) text += " '" + detail + "'";
  return {number, text};
}

}  // namespace platform::jet
