// The dialogs the program shows for real, on Qt's own widgets.
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/dialogs.h"
#include "wordlist/document_state.h"

namespace kototsuna {
namespace {

// Shows the file choosers, the two questions and the error box as modal Qt dialogs and turns each
// outcome into a plain value. Both file choosers run through this one function and differ only in
// the accept mode. The settings go in and come back: an accepted dialog stores the filter the user
// picked in selected_filter for the next call, while a cancelled one leaves the settings as they
// were and gives nullopt.
std::optional<QString> RunFileDialog(QWidget* owner, FileDialogSettings& settings, QFileDialog::AcceptMode mode) {
  QStringList name_filters;
  // name_filters keeps the order of settings.filters, so one index serves both lists, here and
  // when the choice is read back.
  for (const QString& filter : settings.filters) name_filters << QtNameFilter(filter);
  QFileDialog dialog(owner, settings.title, settings.initial_folder);
  dialog.setNameFilters(name_filters);
  // A selected_filter that is not in the list gives -1, and the dialog then keeps its own first
  // choice.
  if (const qsizetype shown = settings.filters.indexOf(settings.selected_filter); shown >= 0) {
    dialog.selectNameFilter(name_filters[shown]);
  }
  dialog.setAcceptMode(mode);
  // Open accepts names that do not exist yet; the read then reports them.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(settings.default_suffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(true);
  if (!settings.file_name.isEmpty()) dialog.selectFile(settings.file_name);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  if (const qsizetype chosen = name_filters.indexOf(dialog.selectedNameFilter()); chosen >= 0) {
    settings.selected_filter = settings.filters[chosen];
  }
  return files.first();
}

}  // namespace

// Turns a "label|pattern" filter into Qt's "label (pattern)": "Text|*.txt" becomes "Text (*.txt)".
// A label that already shows its pattern, as in "Text (*.txt)|*.txt", is returned alone so that
// the pattern does not appear twice. Without a bar the filter passes unchanged.
QString QtNameFilter(const QString& filter) {
  const qsizetype bar = filter.indexOf(QChar('|'));
  if (bar < 0) return filter;
  const QString label = filter.left(bar);
  const QString pattern = filter.mid(bar + 1);
  if (label.contains(QStringLiteral("(%1)").arg(pattern))) return label;
  return QStringLiteral("%1 (%2)").arg(label, pattern);
}

std::optional<QString> QtDialogs::ChooseOpenFile(QWidget* owner, FileDialogSettings& settings) {
  return RunFileDialog(owner, settings, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::ChooseSaveFile(QWidget* owner, FileDialogSettings& settings) {
  return RunFileDialog(owner, settings, QFileDialog::AcceptSave);
}

// Escape and the window's close button count as cancel, and so does every end other than a press
// of yes or no.
SaveAnswer QtDialogs::AskSaveChanges(QWidget* owner) {
  QMessageBox box(owner);
  box.setIcon(QMessageBox::Question);
  box.setWindowTitle(QString::fromUtf8(kSaveChangesTitle));
  // A label shows CR as a stray glyph; the line break is the LF.
  box.setText(QString::fromUtf8(kSaveChangesText).remove(QChar('\r')));
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
  QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == yes) return SaveAnswer::kYes;
  if (box.clickedButton() == no) return SaveAnswer::kNo;
  return SaveAnswer::kCancel;
}

bool QtDialogs::AskYesNo(QWidget* owner, const QString& question) {
  QMessageBox box(owner);
  box.setIcon(QMessageBox::Question);
  box.setWindowTitle(QString::fromUtf8(kSaveChangesTitle));
  box.setText(question);
  // Plain text keeps Qt from guessing at rich text, so a tag in the question is shown as typed.
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
  // Enter alone must not start what the question warns about.
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

void QtDialogs::ShowError(QWidget* owner, const QString& message) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kProductName.data(), kProductName.size()), message,
                  QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void QtDialogs::OpenAddress(const QUrl& address) {
  // Starts the desktop's opener detached and returns; a failure is ignored.
  QDesktopServices::openUrl(address);
}

}  // namespace kototsuna
