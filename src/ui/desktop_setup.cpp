// Qt's Japanese texts and the private place for Qt's own dialog state.
#include "ui/desktop_setup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

namespace kototsuna {

QTranslator* InstallQtJapanese(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

QtStateKeptAway::QtStateKeptAway() : folder_(std::make_unique<QTemporaryDir>()) {
  // Without a temporary folder there is nowhere better: Qt keeps its default.
  if (!folder_->isValid()) return;
  // Both formats: on Unix the native one is the ini one, but Qt picks the
  // path by format.
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, folder_->path());
  }
}

QtStateKeptAway::~QtStateKeptAway() = default;

QString QtStateKeptAway::folder() const { return folder_->path(); }

}  // namespace kototsuna
