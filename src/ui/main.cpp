// Program entry: checks for a display, then shows the window until it closes.
#include <cstdio>
#include <cstdlib>

#include <QFileInfo>
#include <QStringList>
#include <utility>

#include "engine/huge_page_heap.h"
#include "ui/desktop_setup.h"
#include "ui/guarded_application.h"
#include "ui/main_window.h"
#include "ui/recent_files.h"
#include "ui/widgets/fonts.h"
#include "wordlist/document_state.h"

namespace {

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  kototsuna::RestartWithHugePageHeap(argv);
  if (!DisplayAvailable()) {
    std::fputs(
        "No display is available: run コトツナ in a desktop session, or on a virtual display with "
        "xvfb-run -a bash scripts/run\n",
        stderr);
    return 1;
  }
  kototsuna::GuardedApplication app(argc, argv);
  // The application name only: a display name would be appended to every
  // window title ("コトツナ　- words.txt — コトツナ").
  QApplication::setApplicationName(
      QString::fromUtf8(kototsuna::kProductName.data(), static_cast<qsizetype>(kototsuna::kProductName.size())));
  kototsuna::RegisterFontSubstitutions();
  kototsuna::InstallQtJapanese(app);
  // Before anything of Qt's reads or writes its per-user settings, and alive
  // until the last dialog is gone.
  const kototsuna::QtStateKeptAway qt_state;
  kototsuna::MainWindowSetup setup;
  setup.recent_files_path = kototsuna::RecentFiles::DefaultPath();
  setup.settings_path = kototsuna::DefaultSettingsPath();
  // `kototsuna FILE` opens FILE as Open would, instead of list.txt.
  if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() > 1) {
    setup.start_file = QFileInfo(arguments[1]).absoluteFilePath().toStdString();
  }
  kototsuna::MainWindow window(std::move(setup));
  window.show();
  return app.exec();
}
