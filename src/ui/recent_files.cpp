// The recently used list files in a small per-user text file.
#include "ui/recent_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kototsuna {

QString RecentFiles::DefaultPath() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // The XDG rules ignore a relative path.
  if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/kototsuna/recent-files");
}

RecentFiles::RecentFiles(QString path) : path_(std::move(path)) {
  if (path_.isEmpty()) return;
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QString name = QString::fromUtf8(line);
    if (!name.isEmpty() && !files_.contains(name) && files_.size() < kMaxFiles) files_ << name;
  }
}

bool RecentFiles::Add(const QString& file) {
  // One path a line: a name with a line break in it cannot be kept.
  if (file.contains(QChar('\n'))) return true;
  files_.removeAll(file);
  files_.prepend(file);
  while (files_.size() > kMaxFiles) files_.removeLast();
  return Write();
}

bool RecentFiles::Remove(const QString& file) {
  files_.removeAll(file);
  return Write();
}

bool RecentFiles::Write() const {
  if (path_.isEmpty()) return true;
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
  QSaveFile out(path_);
  if (!out.open(QIODevice::WriteOnly)) return false;
  for (const QString& name : files_) out.write(name.toUtf8() + '\n');
  return out.commit();
}

}  // namespace kototsuna
