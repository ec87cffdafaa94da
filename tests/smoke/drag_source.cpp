// A small window to drag a file from, so that the smoke test can drop a real
// file on the program's window through the X drag-and-drop protocol.
//
// Usage: kototsuna_drag_source FILE
//
// It shows a window titled "kototsuna drag source" at the top left of the
// screen, outside the window manager's care so that it stays on top of a
// maximized window. Pressing the mouse on it and moving starts one drag that
// carries FILE as a file address (text/uri-list). It says on standard output
// when the drag starts, whenever the window under the pointer takes or refuses
// the file, when a window reads the file address, and how the drag ended.
// It then keeps running until it is ended: the window the file was dropped on
// reads the address only after the drop, from this program.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

// Each line is read by the test while this program still runs.
void Say(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

const char* ActionName(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction:
      return "copy";
    case Qt::MoveAction:
      return "move";
    case Qt::LinkAction:
      return "link";
    default:
      return "none";
  }
}

// File addresses that say when another program reads them.
class AnnouncedMimeData : public QMimeData {
 protected:
  QVariant retrieveData(const QString& format, QMetaType type) const override {
    std::printf("sent %s\n", format.toUtf8().constData());
    std::fflush(stdout);
    return QMimeData::retrieveData(format, type);
  }
};

class DragSourceWindow : public QWidget {
 public:
  explicit DragSourceWindow(const QString& path) : file_(QFileInfo(path).absoluteFilePath()) {
    setWindowTitle(QStringLiteral("kototsuna drag source"));
    // A window the manager ignores is neither maximized nor moved, and taking
    // no focus it leaves the keys with the program under test.
    setWindowFlags(Qt::Window | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QFileInfo(path).fileName(), this));
    setGeometry(0, 0, 200, 80);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) press_position_ = event->position().toPoint();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (dragged_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - press_position_).manhattanLength() < QApplication::startDragDistance()) return;
    dragged_ = true;
    auto* data = new AnnouncedMimeData;
    data->setUrls({QUrl::fromLocalFile(file_)});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    QObject::connect(drag, &QDrag::actionChanged,
                     [](Qt::DropAction action) { Say(action == Qt::IgnoreAction ? "refused" : "accepted"); });
    Say("started");
    const Qt::DropAction result = drag->exec(Qt::CopyAction);
    std::printf("ended %s\n", ActionName(result));
    std::fflush(stdout);
  }

 private:
  QString file_;
  QPoint press_position_;
  bool dragged_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 2) {
    std::fputs("usage: kototsuna_drag_source FILE\n", stderr);
    return 2;
  }
  DragSourceWindow window(arguments[1]);
  window.show();
  return QApplication::exec();
}
