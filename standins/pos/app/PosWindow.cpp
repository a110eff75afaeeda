/*
 * Builds a window that drives a Till by hand or by command and logs the calls with their outcome.
 * A button press goes to runOperation, which gathers the fields, has the till prepare a record,
 * invokes it and logs both steps. For an operation, runCommand fills the same fields and clicks
 * the same button, so both routes share one path. Without a till the window still opens, but its
 * buttons are disabled and its property handlers are not connected.
 */
#include "standins/pos/app/PosWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/automation/Literal.h"
#include "platform/forms/WindowPictures.h"

namespace standins::pos {

namespace pa = platform::automation;

namespace {

QComboBox* choiceBox(const std::vector<Choice>& choices, const char* name) {
  auto* box = new QComboBox;
  box->setObjectName(name);
  // The value travels as item data: runOperation reads it with currentData and runCommand finds
  // the entry by it, so neither depends on the order or the wording.
  for (const auto& choice : choices) box->addItem(QString::fromStdString(choice.name), choice.value);
  return box;
}

}  // namespace

PosWindow::PosWindow(std::unique_ptr<Till> till, const pa::ErrorInfo& creationError)
    : amount(new QLineEdit),
      ip(new QLineEdit),
      onErrorDiscard(new QCheckBox("OnErrorDiscard")),
      cashBoxMode(choiceBox(cashBoxModes(), "cashBoxMode")),
      levelType(choiceBox(levelTypes(), "levelType")),
      device(choiceBox(devices(), "device")),
      errorCode(new QSpinBox),
      errorDescription(new QLineEdit),
      log(new QPlainTextEdit),
      till_(std::move(till)) {
  setObjectName("PosStandin");
  setWindowTitle("Point-of-sale stand-in");
  amount->setObjectName("amount");
  amount->setPlaceholderText(QLocale().toString(12.5, 'f', 2));
  ip->setObjectName("ip");
  ip->setPlaceholderText("127.0.0.1");
  onErrorDiscard->setObjectName("onErrorDiscard");
  errorCode->setObjectName("errorCode");
  // A spin box stops at 99 by default, and error codes may be negative or large.
  errorCode->setRange(INT32_MIN, INT32_MAX);
  errorDescription->setObjectName("errorDescription");
  errorDescription->setMinimumWidth(160);
  log->setObjectName("log");
  log->setReadOnly(true);
  log->setMinimumSize(900, 320);

  auto* fields = new QHBoxLayout;
  fields->addWidget(new QLabel("Amount"));
  fields->addWidget(amount);
  fields->addWidget(new QLabel("IP"));
  fields->addWidget(ip);
  fields->addWidget(onErrorDiscard);

  // What some operations take besides the amount, three to a row: in one
  // row the window is wider than a 1400 px display.
  auto* choices = new QGridLayout;
  constexpr int kChoicesPerRow = 3;
  const std::pair<const char*, QWidget*> labelled[] = {
      {"CashBoxControl mode", cashBoxMode}, {"GetLevels type", levelType},     {"EmptyCashBox device", device},
      {"ErrorManage code", errorCode},      {"description", errorDescription},
  };
  int choice = 0;
  for (const auto& [label, widget] : labelled) {
    // Each choice takes two grid columns, label then field: index 4 lands in row 1, with its label
    // in column 2 and its field in column 3.
    choices->addWidget(new QLabel(label), choice / kChoicesPerRow, 2 * (choice % kChoicesPerRow));
    choices->addWidget(widget, choice / kChoicesPerRow, 2 * (choice % kChoicesPerRow) + 1);
    ++choice;
  }
  // The odd columns hold the fields, so they take the spare width and the labels keep theirs.
  for (int column = 1; column < 2 * kChoicesPerRow; column += 2) choices->setColumnStretch(column, 1);

  auto* grid = new QGridLayout;
  constexpr int kColumns = 5;
  int place = 0;
  for (const Operation operation : operations()) {
    const QString name = QString::fromUtf8(memberName(operation));
    auto* button = new QPushButton(name);
    button->setObjectName(name);
    // runOperation uses till_ unchecked; the disabled button is what keeps it from running without
    // one.
    button->setEnabled(till_ != nullptr);
    connect(button, &QPushButton::clicked, this, [this, operation] { runOperation(operation); });
    buttons[operation] = button;
    grid->addWidget(button, place / kColumns, place % kColumns);
    ++place;
  }

  // The widgets were created without a parent; adding their layouts here makes them children of
  // the window, which then deletes them.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(choices);
  layout->addLayout(grid);
  layout->addWidget(log, 1);

  if (!till_) {
    addLine("cannot create " + std::string(kTillProgId) + ": error " + std::to_string(creationError.number) + " " +
            creationError.description);
    // Leaves before the connections below, because putProperty needs a till.
    return;
  }
  connect(onErrorDiscard, &QCheckBox::toggled, this, [this](bool on) { putProperty("OnErrorDiscard", on); });
  connect(ip, &QLineEdit::editingFinished, this, [this] { putProperty("IP", ip->text().toStdString()); });
  // The library's trace lines land in the pane as they are written, between
  // the call that caused them and its result.
  traces_ = std::make_unique<TraceCapture>([this](std::string_view line) { addLine("  trace: " + std::string(line)); });
}

PosWindow::~PosWindow() = default;

QStringList PosWindow::logLines() const { return log->toPlainText().split('\n', Qt::SkipEmptyParts); }

void PosWindow::addLine(const std::string& line) {
  log->appendPlainText(QString::fromStdString(line));
  if (echo_) echo_(line);
}

void PosWindow::runCommand(const TillCommand& command) {
  if (!till_) return addLine("no till to run it on");
  switch (command.kind) {
    case TillCommand::Kind::OnErrorDiscard:
      // The put comes from the toggled handler, which fires only when the box changes; putting
      // here as well would do it twice.
      onErrorDiscard->setChecked(command.on);
      return;
    case TillCommand::Kind::IP:
      // setText does not emit editingFinished, so the put has to be made explicitly.
      ip->setText(QString::fromStdString(command.text));
      putProperty("IP", command.text);
      return;
    case TillCommand::Kind::Press:
    case TillCommand::Kind::Wait:
    case TillCommand::Kind::Quit:
      return;  // the console's own
    case TillCommand::Kind::Operation:
      break;
  }
  // An empty amount leaves the field as it was, so the operation uses what is already there.
  if (!command.amount.empty()) amount->setText(QString::fromStdString(command.amount));
  if (command.choice) {
    QComboBox* box = command.operation == Operation::CashBoxControl ? cashBoxMode
                     : command.operation == Operation::GetLevels    ? levelType
                                                                    : device;
    box->setCurrentIndex(box->findData(*command.choice));
  }
  if (command.errorCode) {
    errorCode->setValue(*command.errorCode);
    errorDescription->setText(QString::fromStdString(command.text));
  }
  // The click runs runOperation before it returns, so the fields must be filled by now.
  buttons.at(command.operation)->click();
}

void PosWindow::putProperty(const std::string& property, const pa::Variant& value) {
  const CallRecord record = till_->put(property, value);
  std::string line = property + " = " + pa::literal(value);
  // Only a put that failed gets a suffix; a successful one is logged as the bare assignment.
  if (!record.invoked)
    line +=
        " -> Error " + std::to_string(record.error.number) + " " + pa::literal(pa::Variant(record.error.description));
  addLine(line);
}

void PosWindow::runOperation(Operation operation) {
  TillInputs inputs;
  inputs.cashBoxMode = cashBoxMode->currentData().toInt();
  inputs.levelType = levelType->currentData().toInt();
  inputs.device = device->currentData().toInt();
  inputs.errorCode = errorCode->value();
  inputs.errorDescription = errorDescription->text().toStdString();
  // Whether an amount is needed can depend on the cash box mode, so the mode is read first.
  // Operations that take none ignore whatever the amount field holds.
  if (Till::takesAmount(operation, inputs.cashBoxMode)) {
    const QLocale locale;
    // The separators come from the same default locale as the placeholder, so an amount typed the
    // way the placeholder shows it uses the matching decimal sign.
    AmountFormat format{locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
    pa::ErrorInfo error;
    // The currency is read afresh for each such operation; if that fails, the error is logged and
    // the operation is not called.
    if (!till_->readCurrency(format, error)) {
      addLine(std::string(memberName(operation)) + ": the currency is unknown: error " + std::to_string(error.number) +
              " " + error.description);
      return;
    }
    const auto value = parseAmount(amount->text().toStdString(), format);
    if (!value) {
      addLine(std::string(memberName(operation)) + ": \"" + amount->text().toStdString() + "\" is not an amount");
      return;
    }
    inputs.amount = *value;
  }
  CallRecord record = till_->prepare(operation, inputs);
  // Logged before the call, so that trace lines written during invoke appear between this line and
  // the result.
  addLine(callLine(record));
  till_->invoke(record);
  addLine(resultLine(record));
  // After the pictures of the windows the call closed, which are taken
  // once the event loop runs.
  if (!pictures_.empty())
    QTimer::singleShot(
        0, this, [this, member = record.member] { platform::forms::writeWindowPicture(*this, pictures_, member); });
}

}  // namespace standins::pos
