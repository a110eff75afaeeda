#pragma once
// Where the designer's files are: SALON.DSG, PXDatos.MDB and the room
// picture NN.BMP, in the program folder (names matched without regard to
// case), and the locale's decimal sign of the read-outs.
#include <filesystem>
#include <optional>
#include <string>

#include "roomplan/core/HandOver.h"

namespace roomplan {

std::filesystem::path handOverFile();
std::filesystem::path databaseFile();
// The picture of the room whose NUMSALON text is `roomText`.
std::filesystem::path pictureFile(const std::string& roomText);

char decimalSign();

// SALON.DSG read at a window's load: the room text and name, or none after
// the program was ended with the error or the refusal of the room.
struct LoadedRoom {
  std::string text;  // two characters
  int number = 0;
  std::string name;
};
std::optional<LoadedRoom> loadRoomOrEnd();

// A coordinate box as a number; a text that is not one is error 13.
bool boxNumber(const std::string& text, double& out, RunTimeError& error);

}  // namespace roomplan
