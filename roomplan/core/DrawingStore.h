#pragma once
// The room's drawing in Salones_Def of PXDatos.MDB: one row per line,
// rectangle or text, named by its key within the room. The point-of-sale
// program owns the table; the designer only reads and writes its rows. Each
// operation opens the database afresh, as the windows' data controls do.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors/RunTimeError.h"

namespace roomplan {

using platform::errors::RunTimeError;

inline constexpr const char* kDatabaseFile = "PXDatos.MDB";

struct TextStyle {
  std::string font;
  int size = 10;
  bool bold = false, italic = false, underline = false;
};

struct DrawnObject {
  std::string kind;  // "LINEA", "RECTANGULO", "TEXTO" or whatever the row holds
  std::string key;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint32_t color = 0;  // 0x00BBGGRR
  std::string text;
  std::optional<std::string> font;  // Null: keep the font of the text drawn before
  std::optional<int> fontSize;      // used only when above 0
  bool bold = false, italic = false, underline = false;
};

struct RoomDrawing {
  std::vector<DrawnObject> objects;  // in the order the table returns them
  // Rows of a kind that is drawn but lacking a coordinate, the colour or the
  // text: they cannot be drawn, and the rest of the room still is.
  std::vector<std::string> unusableKeys;
};

enum class Axis { X, Y };

class DrawingStore {
 public:
  explicit DrawingStore(std::filesystem::path database) : database_(std::move(database)) {}

  bool readRoom(int room, RoomDrawing& out, RunTimeError& error) const;
  // The greatest key of the kind in the room, none when it has none.
  bool greatestKey(int room, std::string_view kind, std::optional<std::string>& key, RunTimeError& error) const;
  bool addShape(int room, std::string_view kind, const std::string& key, double x1, double y1, double x2, double y2,
                std::uint32_t color, RunTimeError& error) const;
  bool addText(int room, const std::string& key, double x, double y, std::uint32_t color, const std::string& text,
               const TextStyle& style, RunTimeError& error) const;
  bool deleteRoom(int room, RunTimeError& error) const;

  // The room's keys in ascending order.
  bool listKeys(int room, std::vector<std::string>& keys, RunTimeError& error) const;
  // The object of the key (its Null values read as 0); none when it is not there.
  bool findObject(int room, const std::string& key, std::optional<DrawnObject>& out, RunTimeError& error) const;
  bool deleteObject(int room, const std::string& key, RunTimeError& error) const;
  // Stores the first point's coordinate of the axis and, when given, the
  // second point's; `found` tells whether the object was there.
  bool moveObject(int room, const std::string& key, Axis axis, std::int32_t first, std::optional<std::int32_t> second,
                  bool& found, RunTimeError& error) const;

 private:
  std::filesystem::path database_;
};

}  // namespace roomplan
