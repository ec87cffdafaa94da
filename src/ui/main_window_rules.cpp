// The end rules of the search menu and the settings file that remembers them.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QSettings>

#include "ui/main_window.h"
#include "ui/rule_texts.h"
#include "ui/widgets/menus.h"

namespace kototsuna {
namespace {

// Keeps three rule ticks in step with an INI file: they are restored while the menu is built, and
// a later toggle writes them back. The checkable actions hold the current state, and endRules()
// reads them afresh on each call together with the fold check box, which is not stored here.
// buildRulesMenu() has to run before endRules() or saveRules(), because it creates the actions
// both use.
constexpr char kKatakanaKey[] = "rules/katakana";
constexpr char kLongVowelKey[] = "rules/long_vowel";
constexpr char kSkipNKey[] = "rules/skip_n";

QAction* AddRuleItem(QMenu* menu, const char* caption, const char* object_name) {
  QAction* item = AddItem(menu, caption, object_name);
  item->setCheckable(true);
  return item;
}

}  // namespace

// An unset variable reads as empty, so with home /home/u the result is
// /home/u/.config/kototsuna/kototsuna.conf.
QString DefaultSettingsPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative path.
  if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/kototsuna/kototsuna.conf");
}

void MainWindow::buildRulesMenu(QMenu* search) {
  rulesMenu = AddSubmenu(search, "ルール", "Rules1");
  katakanaRuleAction = AddRuleItem(rulesMenu, kKatakanaRuleName, "RuleKatakana1");
  longVowelRuleAction = AddRuleItem(rulesMenu, kLongVowelRuleName, "RuleLongVowel1");
  skipNRuleAction = AddRuleItem(rulesMenu, kSkipNRuleName, "RuleSkipN1");
  // With an empty path nothing is read or saved, and the rules start unticked.
  if (!setup_.settings_path.isEmpty()) {
    const QSettings settings(setup_.settings_path, QSettings::IniFormat);
    // A missing file or key gives false, so a first start has every rule off.
    katakanaRuleAction->setChecked(settings.value(QString::fromUtf8(kKatakanaKey), false).toBool());
    longVowelRuleAction->setChecked(settings.value(QString::fromUtf8(kLongVowelKey), false).toBool());
    skipNRuleAction->setChecked(settings.value(QString::fromUtf8(kSkipNKey), false).toBool());
  }
  // Connected after the settings were read, so reading them writes nothing.
  for (QAction* item : {katakanaRuleAction, longVowelRuleAction, skipNRuleAction}) {
    connect(item, &QAction::toggled, this, [this] { runHandler([this] { saveRules(); }); });
  }
}

void MainWindow::saveRules() {
  if (setup_.settings_path.isEmpty()) return;
  // Written at once, so that a second window opened now starts with them.
  QSettings settings(setup_.settings_path, QSettings::IniFormat);
  // All three keys are written whichever item changed, so the file matches this window's whole
  // set.
  settings.setValue(QString::fromUtf8(kKatakanaKey), katakanaRuleAction->isChecked());
  settings.setValue(QString::fromUtf8(kLongVowelKey), longVowelRuleAction->isChecked());
  settings.setValue(QString::fromUtf8(kSkipNKey), skipNRuleAction->isChecked());
  settings.sync();
}

// Returns a snapshot by value; addWord() takes one and uses it for both the check and the add, so
// the two agree.
EndRules MainWindow::endRules() const {
  return EndRules{.fold = foldCheckBox->isChecked(),
                  .katakana = katakanaRuleAction->isChecked(),
                  .long_vowel = longVowelRuleAction->isChecked(),
                  .skip_n = skipNRuleAction->isChecked()};
}

}  // namespace kototsuna
