#pragma once
// The progress bar control: a box filled from the left to StatusPercent in
// the marker colour, StatusText centred on it. Colours are OLE colours
// (0xBBGGRR).
#include <QWidget>

#include <cstdint>
#include <string>

#include "platform/forms/OleColor.h"

namespace platform::zipctl {

class ProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressBar(QWidget* parent = nullptr);

  const std::string& StatusText() const { return text_; }
  void StatusText(const std::string& text);
  int32_t StatusPercent() const { return percent_; }
  void StatusPercent(int32_t percent);
  forms::OleColor BackColor() const { return back_; }
  void BackColor(forms::OleColor color);
  forms::OleColor ForeColor() const { return fore_; }
  void ForeColor(forms::OleColor color);
  bool BorderVisible() const { return border_; }
  void BorderVisible(bool visible);
  forms::OleColor MarkerColor() const { return marker_; }
  void MarkerColor(forms::OleColor color);

  // What a program sets before a run: white, black text, a border, a yellow
  // marker, no text, 0 %.
  void reset();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string text_;
  int32_t percent_ = 0;
  forms::OleColor back_ = 0xFFFFFF;
  forms::OleColor fore_ = 0;
  bool border_ = true;
  forms::OleColor marker_ = 0xFF0000;
};

}  // namespace platform::zipctl
