// The window's way out to modal dialogs and the desktop, behind one interface
// so that tests can answer them from a script.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

namespace kototsuna {

// What a file dialog is opened with.
struct FileDialogSettings {
  QString title;
  QStringList filters;  // "label|pattern" each, offered in this order
  // In: the entry of `filters` shown first (empty: the first); after a
  // choice, the entry the user had selected.
  QString selected_filter;
  QString default_suffix;  // appended to a typed name without extension
  QString initial_folder;
  QString file_name;  // offered again: the name last chosen in this dialog
};

enum class SaveAnswer { kYes, kNo, kCancel };

// What the 条件… dialog is opened with.
struct ConditionsDialogSettings {
  QString first_kana;  // the kana in force, empty for none
  QString last_kana;
  QString conditions_text;  // the conditions in force, a kind a line
  // Why a typed kana cannot be taken, empty when it can (an empty field
  // can: it is no condition).
  std::function<QString(const QString&)> kana_refusal;
};

// The 条件… dialog's answer: the kana (empty for none), or every condition
// cleared.
struct ConditionsAnswer {
  QString first_kana;
  QString last_kana;
  bool clear_all = false;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // The chosen path, or nothing when the dialog was cancelled; on a choice
  // `settings.selected_filter` tells which filter was selected. The open
  // dialog accepts names of files that do not exist; the save dialog asks
  // before an existing file is replaced.
  virtual std::optional<QString> ChooseOpenFile(QWidget* owner, FileDialogSettings& settings) = 0;
  virtual std::optional<QString> ChooseSaveFile(QWidget* owner, FileDialogSettings& settings) = 0;
  // The Yes/No/Cancel question about unsaved list changes; Esc and closing
  // the box answer kCancel.
  virtual SaveAnswer AskSaveChanges(QWidget* owner) = 0;
  // A Yes/No question with the question icon: true for Yes. Esc and
  // closing the box answer No. Dialogs that show no such box answer No,
  // which leaves things as they are.
  virtual bool AskYesNo(QWidget* /*owner*/, const QString& /*question*/) { return false; }
  // The 条件… dialog: nothing when it was cancelled. Dialogs that show no
  // such dialog cancel it.
  virtual std::optional<ConditionsAnswer> EditConditions(QWidget* /*owner*/,
                                                         const ConditionsDialogSettings& /*settings*/) {
    return std::nullopt;
  }
  // The error box with the stop icon and the application title.
  virtual void ShowError(QWidget* owner, const QString& message) = 0;
  // Hands a web address to the desktop; the outcome is ignored.
  virtual void OpenAddress(const QUrl& address) = 0;
};

// The prompt's text; CR LF between its two lines.
inline constexpr char kSaveChangesText[] = "単語リストに変更があります。\r\n保存しますか？";
inline constexpr char kSaveChangesTitle[] = "確認";

// Real Qt dialogs.
class QtDialogs : public Dialogs {
 public:
  std::optional<QString> ChooseOpenFile(QWidget* owner, FileDialogSettings& settings) override;
  std::optional<QString> ChooseSaveFile(QWidget* owner, FileDialogSettings& settings) override;
  SaveAnswer AskSaveChanges(QWidget* owner) override;
  bool AskYesNo(QWidget* owner, const QString& question) override;
  std::optional<ConditionsAnswer> EditConditions(QWidget* owner, const ConditionsDialogSettings& settings) override;
  void ShowError(QWidget* owner, const QString& message) override;
  void OpenAddress(const QUrl& address) override;
};

// Qt's form of a "label|pattern" filter: "テキストファイル (*.txt)|*.txt"
// gives "テキストファイル (*.txt)"; a label without the pattern in
// parentheses gets it appended.
QString QtNameFilter(const QString& filter);

}  // namespace kototsuna
