/*
 * Lets the user compose a square button picture from a text, a font and a background colour, and
 * saves it as a bitmap. The editor's state is `background_`, `textColour_`, `font_` and the text
 * in DESCRI; each handler changes part of it, and redraw paints the whole image again from it.
 * TileSurface keeps that image, shows it and supplies the pixels that save encodes. One form
 * serves two layouts, chosen in the constructor from the settings.
 */
#include "maintenance/app/TileEditorForm.h"

#include <QBuffer>
#include <QLocale>
#include <QPainter>
#include <QTimer>

#include "maintenance/app/FormLook.h"
#include "maintenance/core/TilePicture.h"
#include "maintenance/core/TileText.h"
#include "platform/errors/RunTimeError.h"
#include "platform/forms/Controls.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Twips.h"
#include "platform/winpath/WinPath.h"

namespace maintenance {

namespace pf = platform::forms;

namespace {

// The position in this table is the swatch's index in FONDO, so both must keep the same length and
// order.
constexpr pf::OleColor kSwatches[12] = {pf::rgb(255, 255, 255), pf::rgb(255, 255, 0),   pf::rgb(128, 255, 128),
                                        pf::rgb(128, 255, 255), pf::rgb(255, 192, 192), pf::rgb(224, 224, 224),
                                        pf::rgb(255, 192, 255), pf::rgb(255, 0, 0),     pf::rgb(255, 128, 0),
                                        pf::rgb(0, 192, 0),     pf::rgb(192, 192, 255), pf::rgb(255, 255, 192)};

// The colour of the choice is not part of a QFont, so changeFont passes it on separately.
QFont fontOf(const FontChoice& choice) {
  QFont font(QString::fromStdString(choice.name));
  font.setPointSizeF(choice.size);
  font.setBold(choice.bold);
  font.setItalic(choice.italic);
  font.setUnderline(choice.underline);
  font.setStrikeOut(choice.strikeout);
  return font;
}

QString sizeText(double size) { return QLocale().toString(size, 'g', 6); }

}  // namespace

// The image is two pixels smaller than the surface, one for the frame on each side: a side of 100
// gives a 98 by 98 image. `side` must therefore exceed 2 and match the size the widget is later
// given; the constructor below derives both from `tileTwips`.
TileSurface::TileSurface(QWidget* parent, int side) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  image_ = QImage(side - 2, side - 2, QImage::Format_RGB32);
  image_.fill(pf::toQColor(pf::vbWindowBackground, palette()));
}

// The frame is drawn by the base class and the stored image goes inside it at (1, 1), so a repaint
// never needs the text or font again.
void TileSurface::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter(this).drawImage(1, 1, image_);
}

// `settings_` is a reference to the caller's object, so the settings must outlive the form.
TileEditorForm::TileEditorForm(ProgramFolder folder, const TileSettings& s)
    : Window("Form1"),
      CODIGO(new QLineEdit(this)),
      DESCRIPCION(new QLineEdit(this)),
      DESCRI(new QPlainTextEdit(this)),
      IMAGEN(new TileSurface(this, pf::pixelsFromTwips(s.tileTwips))),
      NOMFUENTE(new QLineEdit(this)),
      TAMFUENTE(new QLineEdit(this)),
      Command1(new QPushButton("&Graba imagen", this)),
      Command2(new QPushButton("&Sale sin grabar", this)),
      Command3(new QPushButton(QString::fromUtf8(s.fontButton), this)),
      Command4(new QPushButton(QString::fromUtf8(s.automaticButton), this)),
      folder_(std::move(folder)),
      settings_(s),
      background_(pf::vbWindowBackground),
      textColour_(pf::vbWindowText),
      font_(pf::arial(9, true)) {
  // The code length alone tells the two layouts apart, so the other settings must not use the same
  // length as kDishTiles; every `dish ? a : b` below depends on it.
  const bool dish = s.codeLength == kDishTiles.codeLength;
  makeTitleless(*this, s.windowWidth, s.windowHeight);
  pf::setBackColor(*this, pf::vbTitleBarText);
  // The frames of the groups of controls, across the whole width.
  const double frameLeft = dish ? 120 : 105, frameWidth = dish ? 10095 : 8775;
  const std::pair<double, double> frames[5] = {dish ? std::pair{90.0, 570.0} : std::pair{105.0, 600.0},
                                               dish ? std::pair{795.0, 1875.0} : std::pair{825.0, 2295.0},
                                               dish ? std::pair{2805.0, 2340.0} : std::pair{3225.0, 2490.0},
                                               dish ? std::pair{5280.0, 1575.0} : std::pair{5835.0, 1455.0},
                                               dish ? std::pair{6990.0, 1455.0} : std::pair{7440.0, 1455.0}};
  // Frames and captions lie under the controls, which take the mouse.
  for (const auto& [top, height] : frames) {
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    pf::moveInTwips(*frame, frameLeft, top, frameWidth, height);
    frame->lower();
  }
  struct Caption {
    const char* text;
    double l, t, w, h;
    bool small;
  };
  const Caption captions[] = {
      {s.codeCaption, dish ? 240. : 225, dish ? 210. : 225, dish ? 1470. : 1215, dish ? 315. : 360, false},
      {"Texto a representar", dish ? 3840. : 3225, dish ? 1005. : 1140, dish ? 1020. : 1140, 495, true},
      {"Represent. gráfica", dish ? 5520. : 4905, dish ? 1005. : 1140, dish ? 1020. : 1140, 495, true},
      {"Fuente", 240, dish ? 2970. : 3345, dish ? 2190. : 1695, dish ? 315. : 360, false},
      {"Tamaño", 240, dish ? 3270. : 3690, dish ? 2190. : 1695, dish ? 315. : 360, false},
      {"Colores de fondo disponibles:", dish ? 240. : 225, dish ? 5460. : 5955, dish ? 3720. : 4095, dish ? 330. : 315,
       false}};
  for (const auto& c : captions) {
    auto* label = new QLabel(QString::fromUtf8(c.text), this);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setWordWrap(true);
    label->setFont(c.small ? pf::arial(8.25, s.captionsBold) : pf::arial(9.75, true));
    pf::moveInTwips(*label, c.l, c.t, c.w, c.h);
    label->lower();
  }
  const std::pair<QWidget*, const char*> names[] = {
      {CODIGO, "CODIGO"},       {DESCRIPCION, "DESCRIPCION"}, {DESCRI, "DESCRI"},     {IMAGEN, "IMAGEN"},
      {NOMFUENTE, "NOMFUENTE"}, {TAMFUENTE, "TAMFUENTE"},     {Command1, "Command1"}, {Command2, "Command2"},
      {Command3, "Command3"},   {Command4, "Command4"}};
  for (const auto& [widget, name] : names) widget->setObjectName(name);
  pf::moveInTwips(*CODIGO, dish ? 1695 : 1425, dish ? 210 : 225, dish ? 1095 : 975, dish ? 315 : 360);
  pf::moveInTwips(*DESCRIPCION, dish ? 2775 : 2385, dish ? 210 : 225, dish ? 7335 : 6375, dish ? 315 : 360);
  pf::moveInTwips(*DESCRI, dish ? 3840 : 3225, dish ? 1485 : 1605, s.tileTwips, s.tileTwips);
  // This uses the same `tileTwips` from which the surface's image was sized; changing only one of
  // them would leave a gap or cut the picture.
  pf::moveInTwips(*IMAGEN, dish ? 5520 : 4905, dish ? 1485 : 1620, s.tileTwips, s.tileTwips);
  pf::moveInTwips(*NOMFUENTE, dish ? 2400 : 1920, dish ? 2970 : 3345, dish ? 7710 : 6825, dish ? 315 : 360);
  pf::moveInTwips(*TAMFUENTE, dish ? 2400 : 1920, dish ? 3270 : 3690, 975, dish ? 315 : 360);
  pf::moveInTwips(*Command4, dish ? 240 : 225, dish ? 3780 : 4335, dish ? 3930 : 3465, 1215);
  pf::moveInTwips(*Command3, dish ? 6150 : 5280, dish ? 3780 : 4335, dish ? 3930 : 3465, 1215);
  pf::moveInTwips(*Command1, dish ? 240 : 225, dish ? 7110 : 7560, dish ? 3930 : 3465, 1215);
  pf::moveInTwips(*Command2, dish ? 6150 : 5280, dish ? 7110 : 7560, dish ? 3930 : 3465, 1215);
  for (QLineEdit* field : {CODIGO, DESCRIPCION, NOMFUENTE, TAMFUENTE}) field->setAlignment(Qt::AlignCenter);
  for (QWidget* widget : std::initializer_list<QWidget*>{CODIGO, DESCRIPCION, Command1, Command2, Command3, Command4})
    widget->setFont(pf::arial(9.75, true));
  for (QLineEdit* field : {NOMFUENTE, TAMFUENTE}) {
    // These two fields only report the font in use; it changes through the font dialog or the
    // automatic button, not by typing.
    field->setReadOnly(true);
    field->setFont(pf::arial(s.fieldFontSize, true));
  }
  for (QPushButton* button : {Command1, Command2, Command3, Command4}) button->setAutoDefault(false);
  for (size_t k = 0; k < FONDO.size(); ++k) {
    // `k` is captured by value because the click comes long after the loop has ended.
    FONDO[k] = new Swatch(this, [this, k] {
      background_ = kSwatches[k];
      redraw();
    });
    FONDO[k]->setObjectName(QString("FONDO%1").arg(k));
    FONDO[k]->setFrameStyle(QFrame::Box | QFrame::Plain);
    pf::setBackColor(*FONDO[k], kSwatches[k]);
    pf::setForeColor(*FONDO[k], 0);
    // Six swatches fill a row, and k / 6 is a whole-number division made before the conversion.
    // Swatch 7 is in column 1, row 1, which in the dish layout puts it at 4290 + 960 = 5250 and
    // 5460 + 600 = 6060. Each swatch is 15 twips larger than its step, so neighbouring borders
    // overlap.
    const double column = static_cast<double>(k % 6), row = static_cast<double>(k / 6);
    if (dish)
      pf::moveInTwips(*FONDO[k], 4290 + 960 * column, 5460 + 600 * row, 975, 615);
    else
      pf::moveInTwips(*FONDO[k], 4425 + 720 * column, 5955 + 600 * row, 735, 615);
  }
  // This gives the text box the font and colour that the members already hold, so that typed text
  // looks like the tile from the start.
  setTileFont(font_, textColour_);
  connect(DESCRI, &QPlainTextEdit::textChanged, this, [this] { redraw(); });
  connect(Command3, &QPushButton::clicked, this, [this] { changeFont(); });
  connect(Command4, &QPushButton::clicked, this, [this] { createAutomatically(); });
  connect(Command1, &QPushButton::clicked, this, [this] { save(); });
  connect(Command2, &QPushButton::clicked, this, [this] { endProgram(); });
}

void TileEditorForm::start(const std::string& commandLine) {
  show();
  const CodeAndDescription fields = splitCommandLine(commandLine, settings_);
  CODIGO->setText(QString::fromStdString(fields.code));
  DESCRIPCION->setText(QString::fromStdString(fields.description));
  // Code and description arrive with the command line, so typing can begin at once in the tile's
  // text.
  DESCRI->setFocus();
  NOMFUENTE->setText(QString::fromStdString(DIALOG.values().name));
  TAMFUENTE->setText(sizeText(DIALOG.values().size));
}

void TileEditorForm::run(const std::string& commandLine) {
  // The load shows the window itself, which a modal show refuses; so it runs
  // inside the show, whose loop is the program's until the editor is left.
  QTimer::singleShot(0, this, [this, commandLine] { start(commandLine); });
  showModal();
}

// Keeps the text box and the values used by redraw in step. It does not repaint the tile, so the
// handlers that change the font call redraw afterwards.
void TileEditorForm::setTileFont(const QFont& font, pf::OleColor colour) {
  font_ = font;
  textColour_ = colour;
  DESCRI->setFont(font);
  QPalette palette = DESCRI->palette();
  palette.setColor(QPalette::Text, pf::toQColor(colour, palette));
  DESCRI->setPalette(palette);
}

void TileEditorForm::redraw() {
  QImage& image = IMAGEN->image();
  // Filling the whole image first wipes the previous text, so nothing of an earlier drawing
  // remains.
  image.fill(pf::toQColor(background_, palette()));
  QPainter painter(&image);
  painter.setFont(font_);
  painter.setPen(pf::toQColor(textColour_, palette()));
  // Measuring against the image makes the line spacing follow its resolution, the one the text is
  // painted with.
  const QFontMetrics metrics(font_, &image);
  // drawText takes the baseline as its y, so starting at the ascent puts the top of the first line
  // at the image's top edge. With an ascent of 12 and a height of 15 the baselines are 12, 27 and
  // 42.
  int baseline = metrics.ascent();
  // Only the text's own line breaks start a line; the rest is cut at the edges.
  for (const QString& line : DESCRI->toPlainText().split('\n')) {
    painter.drawText(0, baseline, line);
    baseline += metrics.height();
  }
  painter.end();
  // Painting into the image does not refresh the screen; this asks for a paintEvent, which copies
  // the image to the widget.
  IMAGEN->update();
}

void TileEditorForm::changeFont() {
  DIALOG.showFont();  // after a Cancel the values are those of the last confirmed choice
  const FontChoice& choice = DIALOG.values();
  // This runs after a Cancel as well, so the last confirmed choice then replaces a Courier New set
  // by the automatic button.
  setTileFont(fontOf(choice), choice.colour);
  NOMFUENTE->setText(QString::fromStdString(choice.name));
  TAMFUENTE->setText(sizeText(choice.size));
  redraw();
}

void TileEditorForm::createAutomatically() {
  // Starting from a copy of the current font keeps its bold, italic and other styles; only family
  // and size change, and the text colour stays.
  QFont font = font_;
  font.setFamily("Courier New");
  font.setPointSizeF(10);
  setTileFont(font, textColour_);
  NOMFUENTE->setText("Courier New");
  TAMFUENTE->setText("10");
  QString text = QString::fromStdString(automaticText(DESCRIPCION->text().toStdString(), settings_.lineBreakThreshold));
  // redraw splits lines at "\n" alone, so each "\r\n" is reduced to that one character.
  DESCRI->setPlainText(text.replace("\r\n", "\n"));
  redraw();
}

void TileEditorForm::save() {
  const std::string code = CODIGO->text().toStdString();
  if (!isUsableCode(code)) {
    // The editor stays open here, so the code can be corrected in its field and saved again.
    pf::msgBox("El código \"" + code + "\" no puede dar nombre a una imagen", pf::vbOKOnly | pf::vbExclamation);
    return;
  }
  std::string folderName = settings_.folder;
  // Dropping the first and last characters turns the 8 characters of "\ImgPla\" into the 6 of
  // "ImgPla". The setting must have a separator at both ends, and substr would throw on an empty
  // one.
  folderName = folderName.substr(1, folderName.size() - 2);  // "\ImgPla\" as a folder name
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  platform::errors::RunTimeError error;
  // The bitmap is encoded in memory first, so saveTilePicture is reached only with a complete
  // picture. Its bytes are passed with an explicit length because a bitmap may contain zero bytes.
  if (!IMAGEN->image().save(&buffer, "BMP"))
    error = platform::errors::runTimeError(platform::errors::kPathFileAccess);
  else
    saveTilePicture(platform::winpath::inFolder(folder_.path, folderName), code,
                    std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
  if (error) pf::msgBox(error.description, pf::vbOKOnly | pf::vbCritical);
  endProgram();
}

void TileEditorForm::endProgram() {
  // Set before the unload, so that anything asking ended() while the window goes away already gets
  // true.
  ended_ = true;
  unload();
}

}  // namespace maintenance
