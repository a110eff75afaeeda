#include "roomplan/tests/app/DesignerFixture.h"

#include <QMouseEvent>
#include <QWidget>

#include <memory>

#include "platform/forms/Twips.h"

namespace roomplan::testing {

DesignerFixture::DesignerFixture() {
  previousAnswerer_ = platform::forms::setAnswerer([this](const platform::forms::MessageBoxRequest& box) {
    // The box is recorded before an answer is looked for, so boxes() also holds an unexpected one,
    // which gets vbCancel so that the code can go on.
    boxes_.push_back(box);
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected message box: \"" << box.prompt << "\"";
      return int(platform::forms::vbCancel);
    }
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
  previousExit_ = setExitHandler([this](int code) { exitCode = code; });
  writeHandOver("5,\"Terraza\"\r\n");
}

DesignerFixture::~DesignerFixture() {
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " message boxes expected but not shown";
  platform::forms::setAnswerer(previousAnswerer_);
  setExitHandler(previousExit_);
  // Drops a chooser that a test may have set, so that it does not reach the next test.
  setFontChooser({});
}

void DesignerFixture::writeHandOver(const std::string& text) const {
  world.writeFile(world.programFolder().filename() / "SALON.DSG", text);
}

void DesignerFixture::pollFor(std::function<bool(QWidget*)> tryWindow) {
  auto* timer = new QTimer;
  auto started = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, started, tryWindow] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && tryWindow(widget)) {
        timer->stop();
        timer->deleteLater();
        return;
      }
    // At one try every 10 ms, the 501st without the window fails the test, after about five
    // seconds.
    if (++*started > 500) {
      ADD_FAILURE() << "the window did not open";
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

void DesignerFixture::snapshot(QWidget& widget, const std::string& name) {
  const QByteArray folder = qgetenv("TW_WINDOW_PICTURES");
  if (folder.isEmpty()) return;
  widget.grab().save(QString::fromUtf8(folder) + "/" + QString::fromStdString(name) + ".png");
}

void movePointer(QWidget& widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&widget, &move);
}

QRgb pixelAt(const QImage& image, double x, double y) {
  return image.pixel(platform::forms::pixelsFromTwips(x), platform::forms::pixelsFromTwips(y));
}

// Both edges count. At 15 twips a pixel, 15015 by 8775 reaches column 1001 and row 585, one past
// the end of a 1001 by 585 picture; image.valid skips those.
int countColour(const QImage& image, QRgb colour, double left, double top, double right, double bottom) {
  int count = 0;
  for (int y = platform::forms::pixelsFromTwips(top); y <= platform::forms::pixelsFromTwips(bottom); ++y)
    for (int x = platform::forms::pixelsFromTwips(left); x <= platform::forms::pixelsFromTwips(right); ++x)
      if (image.valid(x, y) && image.pixel(x, y) == colour) ++count;
  return count;
}

}  // namespace roomplan::testing
