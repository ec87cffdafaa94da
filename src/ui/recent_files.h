// The list of recently used word list files, kept per user.
#pragma once

#include <QString>
#include <QStringList>

namespace kototsuna {

// The most recently opened or saved list files, newest first, held in a
// UTF-8 text file of one path per line. Read when made; every change is
// written at once, so two windows never lose each other's files for long.
class RecentFiles {
 public:
  static constexpr int kMaxFiles = 8;

  // Where the list lives by default: $XDG_STATE_HOME/kototsuna/recent-files
  // (~/.local/state when XDG_STATE_HOME is not set). It is state, not a
  // setting: nothing breaks when it is lost.
  static QString DefaultPath();

  // An empty path keeps the list in memory only.
  explicit RecentFiles(QString path = DefaultPath());

  const QStringList& files() const { return files_; }
  // Puts `file` first, dropping an older entry of it and the oldest beyond
  // kMaxFiles. False when the list could not be written (it is still held).
  bool Add(const QString& file);
  bool Remove(const QString& file);

 private:
  bool Write() const;

  QString path_;
  QStringList files_;
};

}  // namespace kototsuna
