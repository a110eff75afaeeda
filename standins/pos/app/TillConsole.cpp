#include "standins/pos/app/TillConsole.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include "platform/forms/Controls.h"
#include "standins/pos/app/PosWindow.h"
#include "standins/pos/core/TillCommand.h"

namespace standins::pos {

namespace {

bool named(const QWidget& widget, const QString& control) {
  if (widget.objectName().compare(control, Qt::CaseInsensitive) == 0) return true;
  // Name(Index): an element of a control array.
  static const QRegularExpression element(R"(^(.+)\((-?\d+)\)$)");
  if (const auto match = element.match(control); match.hasMatch()) {
    if (widget.objectName().compare(match.captured(1), Qt::CaseInsensitive) == 0 &&
        platform::forms::controlIndex(&widget) == match.captured(2).toInt())
      return true;
  }
  // A caption wrapped onto two lines is pressed by its words.
  const auto* button = qobject_cast<const QAbstractButton*>(&widget);
  return button != nullptr && button->text().remove('&').replace('\n', ' ').compare(control, Qt::CaseInsensitive) == 0;
}

// A person's click in the middle of the control.
void click(QWidget& widget) {
  if (auto* button = qobject_cast<QAbstractButton*>(&widget)) return button->click();
  const QPointF centre = QRectF(widget.rect()).center();
  const QPointF global = widget.mapToGlobal(centre);
  QMouseEvent down(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &up);
}

}  // namespace

TillConsole::TillConsole(PosWindow& till, Complaint complaint) : till_(till), complaint_(std::move(complaint)) {}

void TillConsole::feed(const std::string& line) {
  lines_.push_back(line);
  // From the event loop, once every line read with this one is queued too:
  // an operation's window opens inside the pump, and the operator's lines
  // behind it must be there to work it.
  schedulePump();
}

void TillConsole::schedulePump() {
  if (pumpDue_) return;
  pumpDue_ = true;
  QTimer::singleShot(0, this, [this] {
    pumpDue_ = false;
    pump();
  });
}

void TillConsole::pump() {
  while (!held_ && !lines_.empty()) {
    const std::string line = lines_.front();
    const auto first = line.find_first_not_of(" \t\r");
    std::string error;
    const auto command =
        first == std::string::npos || line[first] == '#' ? std::nullopt : parseTillCommand(line, error);
    if (!command) {
      lines_.pop_front();
      if (!error.empty()) complaint_(error);
      continue;
    }
    switch (command->kind) {
      case TillCommand::Kind::Press:
        lines_.pop_front();
        if (!press(command->text)) continue;
        // The lines after it run once the click has: from the window it
        // opens, if it opens one.
        schedulePump();
        return;
      case TillCommand::Kind::Wait:
        lines_.pop_front();
        held_ = true;
        QTimer::singleShot(command->waitMs, this, [this] {
          held_ = false;
          pump();
        });
        return;
      default:
        // The operator's lines of an open operation run inside its call;
        // the next operation comes after it.
        if (running_) return;
        lines_.pop_front();
        if (command->kind == TillCommand::Kind::Quit) {
          // After what the last operation left to the event loop (its pictures).
          QTimer::singleShot(0, qApp, &QCoreApplication::quit);
          continue;
        }
        running_ = true;
        // The lines behind it run from the event loop its window keeps.
        schedulePump();
        till_.runCommand(*command);
        running_ = false;
    }
  }
}

bool TillConsole::press(const std::string& control) {
  QWidget* window = QApplication::activeModalWidget();
  if (window == nullptr) {
    complaint_("press " + control + ": no window of an operation is open");
    return false;
  }
  const QString name = QString::fromStdString(control);
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* widget : widgets)
    if (widget->isVisible() && widget->isEnabled() && named(*widget, name)) {
      // From the event loop, as a person's click comes: a button that opens
      // a window of its own returns only once that window has closed.
      QTimer::singleShot(0, widget, [widget] { click(*widget); });
      return true;
    }
  complaint_("press " + control + ": the open window has no such control, or it is disabled");
  return false;
}

}  // namespace standins::pos
