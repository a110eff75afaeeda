#pragma once
// The manager's window beside a board: the board stand-in, or a raw peer
// for exact bytes, over loopback. Message boxes and file dialogs are
// answered as a user would; TW_WINDOW_PICTURES=<folder> keeps a picture of
// the window at the moments a test names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ctrlmanager/app/Main.h"
#include "platform/forms/MessageBox.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TestEnvironment.h"

namespace ctrlmanager::testing {

// Pumps the event loop until `done` holds; false after `timeoutMs`.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QEventLoop loop;
  QTimer tick;
  QTimer limit;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  limit.setSingleShot(true);
  if (done()) return true;
  tick.start(5);
  limit.start(timeoutMs);
  loop.exec();
  return done();
}

// Runs the event loop for a while, for things that must not happen.
inline void settle(int ms = 100) {
  pumpUntil([] { return false; }, ms);
}

// A board peer that the test plays byte by byte.
class RawBoard {
 public:
  RawBoard() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      socket_ = server_.nextPendingConnection();
      QObject::connect(socket_, &QTcpSocket::readyRead, [this] { buffer_ += socket_->readAll().toStdString(); });
    });
  }
  std::uint16_t port() const { return server_.serverPort(); }
  bool connected() {
    return pumpUntil([this] { return socket_ != nullptr; });
  }
  // The next `count` bytes the manager sent; fewer after the time-out.
  std::string read(std::size_t count, int timeoutMs = 5000) {
    pumpUntil([&] { return buffer_.size() >= count; }, timeoutMs);
    auto bytes = buffer_.substr(0, count);
    buffer_.erase(0, bytes.size());
    return bytes;
  }
  // Everything the manager sent up to and including the next "#".
  std::string frame(int timeoutMs = 5000) {
    pumpUntil([&] { return buffer_.find('#') != std::string::npos; }, timeoutMs);
    const auto end = buffer_.find('#');
    if (end == std::string::npos) return {};
    auto bytes = buffer_.substr(0, end + 1);
    buffer_.erase(0, end + 1);
    return bytes;
  }
  const std::string& pending() const { return buffer_; }
  void send(const std::string& bytes) {
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket_->flush();
  }
  void close() { socket_->disconnectFromHost(); }

 private:
  QTcpServer server_;
  QTcpSocket* socket_ = nullptr;
  std::string buffer_;
};

class ManagerTest : public ::testing::Test {
 protected:
  ManagerTest() {
    previous_ = platform::forms::setAnswerer([this](const platform::forms::MessageBoxRequest& box) {
      boxes.push_back(box);
      return int(platform::forms::vbOK);
    });
    window = std::make_unique<Main>();
    window->show();
  }
  ~ManagerTest() override {
    window.reset();
    platform::forms::setAnswerer(previous_);
  }

  // Points the connection box at a board on loopback.
  void aimAt(std::uint16_t port, std::int32_t seed) {
    window->txtCHN->setText("127.0.0.1");
    window->txtCSeed->setText(QString::number(seed));
    window->txtCMP->setText(QString::number(port));
  }

  // The next file dialog gets these files (names in `folder`) and OK;
  // no names: it is cancelled.
  void answerFileDialog(const QString& folder, const QStringList& names) {
    QTimer::singleShot(0, [this, folder, names] { fillFileDialog(folder, names); });
  }

  // The texts of the boxes shown since the last call.
  std::vector<std::string> takeBoxes() {
    pumpUntil([] { return false; }, 20);  // boxes raised by frames come just after them
    std::vector<std::string> texts;
    for (const auto& box : boxes) texts.push_back(box.prompt);
    boxes.clear();
    return texts;
  }

  bool waitForBox() {
    return pumpUntil([this] { return !boxes.empty(); });
  }

  // Keeps a picture of the window under TW_WINDOW_PICTURES.
  void picture(const char* name) {
    const QByteArray folder = qgetenv("TW_WINDOW_PICTURES");
    if (folder.isEmpty()) return;
    QDir().mkpath(QString::fromUtf8(folder));
    window->grab().save(QString::fromUtf8(folder) + "/Torvane-" + name + ".png");
  }

  testsupport::TestEnvironment env;
  testsupport::ManualClock clock{{2024, 3, 15, 9, 5, 7}};
  std::unique_ptr<Main> window;
  std::vector<platform::forms::MessageBoxRequest> boxes;
  QStringList dialogTitles;

 private:
  void fillFileDialog(const QString& folder, const QStringList& names) {
    QFileDialog* dialog = nullptr;
    pumpUntil([&] {
      dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      return dialog != nullptr;
    });
    if (!dialog) {
      ADD_FAILURE() << "no file dialog opened";
      return;
    }
    dialogTitles << dialog->windowTitle();
    if (names.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->setDirectory(folder);
    QStringList quoted;
    for (const auto& name : names) quoted << (names.size() > 1 ? "\"" + name + "\"" : name);
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(quoted.join(' '));
    QMetaObject::invokeMethod(dialog, "accept");
  }

  platform::forms::Answerer previous_;
};

}  // namespace ctrlmanager::testing
