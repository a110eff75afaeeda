// Draws the payment library's pictures (the project's own artwork) as PNG
// files named as the library looks them up: <out>/<type>/<name>. Run by the
// build; `--currency CODE coins notes` draws one more currency (tests use it
// for the outside currency file).
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>
#include <cstdio>

namespace {

// Set by main before the first picture is saved; save puts every path under it.
QString outFolder;

// mkpath creates missing parents and also succeeds on an existing folder, so the pictures of one
// type need no order. A folder that could not be made shows up as a failed image save, reported on
// stderr and by false.
bool save(const QImage& image, const QString& type, const QString& name) {
  QDir().mkpath(outFolder + "/" + type);
  const QString path = outFolder + "/" + type + "/" + name;
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

// The fill is needed because a new QImage holds uninitialised pixels. Shapes that do not cover
// their rectangle ask for alpha and start transparent; the notes fill theirs and do without.
QImage canvas(int width, int height, bool alpha) {
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  image.fill(alpha ? Qt::transparent : Qt::white);
  return image;
}

// Sizes are in pixels, not points, so a caption keeps its size whatever the screen resolution. The
// painter keeps this font and pen afterwards, so a shape drawn later must set its own pen.
void text(QPainter& p, const QRectF& box, const QString& caption, int pixelSize, const QColor& colour,
          bool bold = true) {
  QFont font("Liberation Sans");
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, caption);
}

// Whole units get the sign and the rest stay in cents: 200 with "€" gives "2€", 50 gives "50c",
// and 150 would give "150c".
QString valueCaption(int cents, const QString& sign) {
  if (cents % 100 == 0) return QString::number(cents / 100) + sign;
  return QString::number(cents) + "c";
}

QImage coin(int cents, const QString& sign) {
  QImage image = canvas(65, 65, true);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Three looks by value: below 10 copper, 10 to 99 gold, from 100 a silver rim around a gold
  // centre.
  const bool copper = cents < 10, bimetal = cents >= 100;
  const QColor rim = copper ? QColor(184, 115, 51) : bimetal ? QColor(200, 200, 205) : QColor(218, 165, 32);
  const QColor centre = bimetal ? QColor(218, 165, 32) : rim.lighter(115);
  p.setPen(QPen(rim.darker(140), 2));
  p.setBrush(rim);
  p.drawEllipse(QRectF(2, 2, 61, 61));
  p.setBrush(centre);
  // Both inner circles stay centred in the 65 pixels: 13 + 39 + 13 for the two-metal coins, 7 + 51
  // + 7 for the others, which leaves them a thinner rim.
  p.drawEllipse(QRectF(bimetal ? 13 : 7, bimetal ? 13 : 7, bimetal ? 39 : 51, bimetal ? 39 : 51));
  text(p, image.rect(), valueCaption(cents, sign), cents >= 100 ? 20 : 17, QColor(40, 30, 10));
  return image;
}

QColor noteColour(int cents) {
  switch (cents) {
    case 500:
      return QColor(150, 150, 150);
    case 1000:
      return QColor(210, 80, 70);
    case 2000:
      return QColor(70, 110, 200);
    case 5000:
      return QColor(230, 140, 50);
    case 10000:
      return QColor(60, 160, 90);
    case 20000:
      return QColor(220, 190, 60);
    // Takes 50000 and every value without a colour of its own, so a note of another currency is
    // still drawn.
    default:
      return QColor(150, 90, 170);
  }
}

QImage note(int cents, const QString& sign) {
  QImage image = canvas(126, 65, false);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor base = noteColour(cents);
  QLinearGradient shade(0, 0, 126, 65);
  shade.setColorAt(0, base.lighter(140));
  shade.setColorAt(1, base);
  p.fillRect(image.rect(), shade);
  p.setPen(QPen(base.darker(150), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(1, 1, 124, 63));
  p.setBrush(base.lighter(170));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(80, 12, 38, 41));
  // Integer division drops cents: 500 prints "5", and 1250 would print "12". The unit sign goes
  // into the oval instead of behind the number.
  text(p, QRectF(4, 4, 80, 57), QString::number(cents / 100), 30, Qt::white);
  text(p, QRectF(80, 12, 38, 41), sign, 18, base.darker(160));
  return image;
}

QImage light(const QColor& colour) {
  QImage image = canvas(16, 16, true);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The glow is centred at (6, 6) while the circle's centre is (8, 8), which puts the highlight at
  // the upper left.
  QRadialGradient glow(6, 6, 9);
  glow.setColorAt(0, colour.lighter(170));
  glow.setColorAt(1, colour);
  p.setBrush(glow);
  p.setPen(QPen(colour.darker(170), 1));
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  return image;
}

QImage logo() {
  QImage image = canvas(150, 32, true);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(47, 160, 255));
  p.drawRoundedRect(QRectF(1, 4, 24, 24), 5, 5);
  text(p, QRectF(1, 4, 24, 24), "T", 18, Qt::white);
  text(p, QRectF(28, 0, 122, 32), "TILLWARDEN", 17, QColor(230, 230, 230));
  return image;
}

QImage coinsSymbol() {
  QImage image = canvas(32, 32, true);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn from the bottom up, each coin 3 pixels right of and 6 above the one before, from (4, 18)
  // to (10, 6), so the later coin overlaps the earlier.
  for (int i = 0; i < 3; ++i) {
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(218, 165, 32));
    p.drawEllipse(QRectF(4 + i * 3, 18 - i * 6, 22, 10));
  }
  return image;
}

QImage notesSymbol() {
  QImage image = canvas(32, 32, true);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 2; ++i) {
    p.setPen(QPen(QColor(30, 90, 50), 1));
    // A factor of 100 leaves the colour unchanged for the back note; the front one gets 120 and
    // stands out.
    p.setBrush(QColor(90, 170, 110).lighter(100 + i * 20));
    p.drawRect(QRectF(2 + i * 4, 8 + i * 6, 24, 14));
  }
  p.setBrush(QColor(200, 230, 200));
  p.drawEllipse(QRectF(13, 17, 8, 8));
  return image;
}

QImage bezel() {
  QImage image = canvas(164, 123, true);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 20, 20), 2));
  p.setBrush(QColor(90, 90, 95));
  p.drawRoundedRect(QRectF(10, 60, 144, 50), 8, 8);
  p.setBrush(QColor(15, 15, 15));
  p.drawRoundedRect(QRectF(22, 74, 120, 10), 4, 4);
  // The note sticking out of the slot.
  p.setPen(QPen(QColor(30, 90, 50), 1));
  p.setBrush(QColor(120, 190, 130));
  // Drawn after the slot on purpose: the note reaches down to y 80 and covers the slot from 74,
  // leaving its last 4 pixels visible as the lower lip.
  p.drawRect(QRectF(32, 14, 100, 66));
  p.setBrush(QColor(200, 230, 200));
  p.drawEllipse(QRectF(92, 26, 28, 28));
  QPainterPath arrow;
  arrow.moveTo(82, 2);
  arrow.lineTo(70, 14);
  arrow.lineTo(94, 14);
  arrow.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 160, 47));
  p.drawPath(arrow);
  return image;
}

// The message box's 48-pixel pictures: 1 error, 2 question, 4 warning, 7 information.
QImage boxPicture(int number) {
  QImage image = canvas(48, 48, true);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The warning is the one triangle and returns early; the other numbers share the disc below.
  if (number == 4) {
    QPainterPath triangle;
    triangle.moveTo(24, 3);
    triangle.lineTo(46, 44);
    triangle.lineTo(2, 44);
    triangle.closeSubpath();
    p.setBrush(QColor(250, 200, 30));
    p.drawPath(triangle);
    // The box is centred at y 29, below the picture's middle, because the triangle is wider there.
    text(p, QRectF(0, 12, 48, 34), "!", 28, Qt::black);
    return image;
  }
  p.setBrush(number == 1 ? QColor(210, 40, 40) : QColor(40, 110, 210));
  p.drawEllipse(QRectF(2, 2, 44, 44));
  // Any number other than 1 and 2 gets the "i", on the blue disc.
  text(p, QRectF(2, 2, 44, 44), number == 1 ? "!" : number == 2 ? "?" : "i", 30, Qt::white);
  return image;
}

QImage lamp(bool lit) {
  QImage image = canvas(24, 24, true);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = lit ? QColor(47, 160, 255) : QColor(70, 70, 70);
  QRadialGradient glow(10, 10, 12);
  glow.setColorAt(0, colour.lighter(lit ? 160 : 120));
  glow.setColorAt(1, colour);
  p.setBrush(glow);
  p.setPen(QPen(colour.darker(160), 1));
  p.drawEllipse(QRectF(2, 2, 20, 20));
  return image;
}

// Writes <code>/C<value>.PNG and <code>/N<value>.PNG, with the value's text used unchanged in the
// name. `&=` does not short-circuit, so one failed file does not keep the others from being
// written, yet the result stays false.
bool currency(const QString& code, const QString& sign, const QStringList& coins, const QStringList& notes) {
  bool ok = true;
  for (const QString& c : coins) ok &= save(coin(c.toInt(), sign), code, "C" + c + ".PNG");
  for (const QString& n : notes) ok &= save(note(n.toInt(), sign), code, "N" + n + ".PNG");
  return ok;
}

}  // namespace

// Exit code 0 means that every picture was written, 1 that at least one was not, 2 that no output
// folder was given.
int main(int argc, char** argv) {
  // Must come before the QGuiApplication, which picks its platform plugin as it is constructed;
  // offscreen lets the build run without a display. The application object itself is needed for
  // drawing text.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: LumoArtwork <out folder> [--currency CODE coins notes]\n");
    return 2;
  }
  outFolder = args[1];
  // Six arguments are the program, the folder, the option, CODE and two comma-separated lists. The
  // sign is the code's first letter, so "GBP" with coins "100" draws "1G". With any other count
  // the standard set is drawn.
  if (args.size() == 6 && args[2] == "--currency")
    return currency(args[3], args[3].left(1), args[4].split(','), args[5].split(',')) ? 0 : 1;

  // Here `&&` stops at the first failure and skips the rest of COMMON, while the `&=` lines after
  // it still run.
  bool ok = save(logo(), "COMMON", "LOGO.PNG") && save(coinsSymbol(), "COMMON", "COINS.PNG") &&
            save(notesSymbol(), "COMMON", "NOTES.PNG") && save(bezel(), "COMMON", "BEZEL.PNG") &&
            save(light(QColor(255, 150, 20)), "COMMON", "TARONJA.PNG") &&
            save(light(QColor(40, 200, 60)), "COMMON", "VERD.PNG") &&
            save(light(QColor(220, 30, 30)), "COMMON", "VERMELL.PNG") &&
            save(light(QColor(80, 80, 80)), "COMMON", "OFF.PNG");
  for (int number : {1, 2, 4, 7}) ok &= save(boxPicture(number), "WINDOWS", "BOX" + QString::number(number) + ".PNG");
  ok &= save(lamp(true), "WINDOWS", "LAMPON.PNG") && save(lamp(false), "WINDOWS", "LAMPOFF.PNG");
  // The euro sign is several bytes in UTF-8, hence the explicit conversion to one character.
  ok &= currency("EUR", QString::fromUtf8("€"), {"1", "2", "5", "10", "20", "50", "100", "200"},
                 {"500", "1000", "2000", "5000", "10000", "20000", "50000"});
  return ok ? 0 : 1;
}
