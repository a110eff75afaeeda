#pragma once
// The standard font object. Controls hold it by reference: a font handed to
// two controls is one object, and a change made through either reaches both,
// so the holders listen for changes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QFont;

namespace platform::forms {

class PropertyBag;

class StdFont {
 public:
  StdFont() = default;
  StdFont(std::string name, double size, bool bold = false);
  StdFont(const StdFont&) = delete;
  StdFont& operator=(const StdFont&) = delete;

  const std::string& name() const { return name_; }
  // Size in points; kept to four decimals, as the object stores it.
  double size() const { return size_; }
  bool bold() const { return weight_ >= 550; }
  std::int16_t weight() const { return weight_; }
  bool italic() const { return italic_; }
  bool underline() const { return underline_; }
  bool strikethrough() const { return strikethrough_; }
  std::int16_t charset() const { return charset_; }

  void setName(std::string name);
  void setSize(double points);
  // Bold and Weight are one attribute: True is 700, False 400.
  void setBold(bool bold);
  void setWeight(std::int16_t weight);
  void setItalic(bool italic);
  void setUnderline(bool underline);
  void setStrikethrough(bool strikethrough);
  void setCharset(std::int16_t charset);

  // A new object with the same attributes (IFont::Clone).
  std::shared_ptr<StdFont> clone() const;
  bool sameAs(const StdFont& other) const;

  // The Qt font that draws it, sized in pixels at 96 dpi so that text measures
  // the same on every screen as the twip layout assumes.
  QFont toQFont() const;
  static std::shared_ptr<StdFont> fromQFont(const QFont& font);

  // The standard persistence of the object: its attributes as a nested bag.
  void save(PropertyBag& bag) const;
  static std::shared_ptr<StdFont> load(const PropertyBag& bag, std::string* error);

  using Listener = std::function<void()>;
  std::size_t subscribe(Listener listener);
  void unsubscribe(std::size_t token);

 private:
  void changed();

  // A new font object is the system's standard dialog font.
  std::string name_ = "MS Sans Serif";
  double size_ = 8.25;
  std::int16_t weight_ = 400;
  bool italic_ = false;
  bool underline_ = false;
  bool strikethrough_ = false;
  std::int16_t charset_ = 0;
  std::map<std::size_t, Listener> listeners_;
  std::size_t nextToken_ = 1;
};

}  // namespace platform::forms
