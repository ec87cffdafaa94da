// What the program sets up in Qt before its window opens: Qt's own Japanese
// texts, and where Qt may keep its dialogs' state.
#pragma once

#include <QString>
#include <memory>

class QCoreApplication;
class QTemporaryDir;
class QTranslator;

namespace kototsuna {

// Installs Qt's Japanese translation (qtbase_ja.qm from Qt's translations
// folder) whatever the locale, so Qt's dialogs speak as the window does.
// Returns the installed translator, owned by `app`, or null when the file
// is missing (Qt then stays in English).
QTranslator* InstallQtJapanese(QCoreApplication& app);

// Qt's file dialog keeps its folder history in a user settings file
// (QtProject.conf). The program keeps no such state: while this lives, Qt's
// per-user settings go to a private temporary folder that is removed with it.
class QtStateKeptAway {
 public:
  QtStateKeptAway();
  ~QtStateKeptAway();
  QtStateKeptAway(const QtStateKeptAway&) = delete;
  QtStateKeptAway& operator=(const QtStateKeptAway&) = delete;

  // The folder Qt's per-user settings go to instead.
  QString folder() const;

 private:
  std::unique_ptr<QTemporaryDir> folder_;
};

}  // namespace kototsuna
