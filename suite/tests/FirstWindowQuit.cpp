// Loaded into a program under test with QT_QPA_GENERIC_PLUGINS=firstwindowquit
// (and QT_PLUGIN_PATH naming the folder above generic/): once the program's
// first top-level window is on the screen, its title and name go to standard
// error and every event loop of the program ends, as when the user quits.
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QWindow>

#include <cstdio>

namespace {

class FirstWindowQuit : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (seen_ || event->type() != QEvent::Expose) return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (window == nullptr || window->parent() != nullptr || !window->isExposed()) return false;
    seen_ = true;
    // A window without a title is known by its object's name.
    std::fprintf(stderr, "first window: \"%s\" %s\n", window->title().toUtf8().constData(),
                 window->objectName().toUtf8().constData());
    std::fflush(stderr);
    // After the expose has been handled, so the window is drawn as it shows.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return false;
  }

 private:
  bool seen_ = false;
};

class FirstWindowQuitPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "FirstWindowQuit.json")

 public:
  QObject* create(const QString&, const QString&) override {
    // The application deletes the plugins' objects as it ends.
    auto* quit = new FirstWindowQuit;
    QCoreApplication::instance()->installEventFilter(quit);
    return quit;
  }
};

}  // namespace

#include "FirstWindowQuit.moc"
