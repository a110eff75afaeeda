#pragma once
// The room designer's tables of PXDatos.MDB, which the point-of-sale program
// owns: Salones_Def (the drawing of every room, one row per line, rectangle
// or text) and Mesas (the table positions of every room). Yes/no columns
// hold -1 and 0; a new row's text style is off until set.

namespace standins::posdb {

inline constexpr const char* kSalonesDefTable =
    "CREATE TABLE Salones_Def ([Salón] INTEGER, Tipo TEXT, Objeto TEXT, X1 REAL, Y1 REAL, X2 REAL, Y2 REAL, "
    "COLOR INTEGER, Texto TEXT, Fuente TEXT, TamFuente INTEGER, Negrita INTEGER DEFAULT 0, "
    "Cursiva INTEGER DEFAULT 0, Subrayado INTEGER DEFAULT 0)";
inline constexpr const char* kMesasTable = "CREATE TABLE Mesas ([Salón] REAL, Mesa INTEGER, CoordX REAL, CoordY REAL)";

}  // namespace standins::posdb
