// The program's own folder tells a build tree from an install.
#include "ui/program_folders.h"

#include <QDir>
#include <QFileInfo>

namespace kototsuna {
namespace {

// The install's share/kototsuna seen from its bin folder.
QString InstalledShareFolder(const QString& app_dir) {
  return QDir::cleanPath(app_dir + QStringLiteral("/" KOTOTSUNA_DATA_FROM_BIN "/kototsuna"));
}

}  // namespace

bool RunsInstalled(const QString& app_dir) {
  return !QFileInfo(app_dir).isWritable() || QFileInfo(InstalledShareFolder(app_dir)).isDir();
}

QString DefaultDataFolder() {
  const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
  const QString base = !configured.isEmpty() && QDir::isAbsolutePath(configured)
                           ? configured
                           : QDir::homePath() + QStringLiteral("/.local/share");
  return QDir::cleanPath(base + QStringLiteral("/kototsuna"));
}

QString DefaultSamplesFolder(const QString& app_dir) {
  if (RunsInstalled(app_dir)) return InstalledShareFolder(app_dir) + QStringLiteral("/samples");
  return QStringLiteral(KOTOTSUNA_SOURCE_SAMPLES);
}

}  // namespace kototsuna
