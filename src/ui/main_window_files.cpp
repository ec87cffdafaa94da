// Word list files: Open, Save, Save As, Clear, and the one question about
// unsaved changes that every command which could lose words asks first.
#include <QAction>
#include <QCoreApplication>
#include <QMetaObject>

#include "ui/main_window.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/line_view.h"
#include "wordlist/text_file_writer.h"
#include "wordlist/word_list_file.h"

namespace kototsuna {
namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::optional<std::string> MainWindow::chooseFile(FileDialogSettings& dialog, bool save) {
  const std::optional<QString> chosen =
      save ? dialogs().ChooseSaveFile(this, dialog) : dialogs().ChooseOpenFile(this, dialog);
  if (!chosen) return std::nullopt;
  dialog.file_name = *chosen;
  return chosen->toStdString();
}

void MainWindow::runFileWork(const QString& label, const std::function<void()>& work, const WorkProgress* progress) {
  // Large files take seconds; the window keeps painting meanwhile, and a
  // close asked for then waits for the file to be done with.
  file_work_ = true;
  try {
    RunResponsively(this, label, work, progress);
  } catch (...) {
    file_work_ = false;
    throw;
  }
  file_work_ = false;
  if (close_pending_) {
    close_pending_ = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

bool MainWindow::writeLines(const std::string& path, std::size_t line_count, const LineProducer& produce) {
  WorkProgress progress;
  progress.total = line_count;
  WriteFailure failure = WriteFailure::kNone;
  runFileWork(
      QStringLiteral("ファイルに書き込んでいます…"),
      [&] {
        failure = WriteTextFile(path, [&](const LineSink& put) {
          return produce([&](std::string_view line) {
            progress.done.fetch_add(1, std::memory_order_relaxed);
            return put(line);
          });
        });
      },
      &progress);
  if (failure == WriteFailure::kNone) return true;
  dialogs().ShowError(this, QStringLiteral("ファイル %1 を作成できません。").arg(Utf8(path)));
  return false;
}

bool MainWindow::writeList(const std::string& path) {
  // Nothing can change the list while it is written: the window takes no
  // input until the file is done.
  const std::vector<std::string>& items = document_.items();
  return writeLines(path, items.size(), [&items](const LineSink& put) {
    for (const std::string& item : items) {
      if (!put(item)) return false;
    }
    return true;
  });
}

bool MainWindow::readList(const std::string& path, const std::string& file_name) {
  std::optional<std::vector<std::string>> items;
  runFileWork(QStringLiteral("単語リストを読み込んでいます…"), [&items, &path] { items = ReadWordListFile(path); });
  if (!items) {
    dialogs().ShowError(this, QStringLiteral("ファイル %1 は開けません。").arg(Utf8(path)));
    return false;
  }
  document_.Load(std::move(*items), file_name);
  return true;
}

void MainWindow::clearResults() {
  resultView->clear();
  saveResultsAction->setEnabled(false);
  outcomeLabel->setCaption(QString());
}

void MainWindow::resetList() {
  clearResults();
  document_.Reset();
  wordCountLabel->setCaption(QStringLiteral("0"));
  updateTitle();
}

bool MainWindow::maybeSave() {
  if (!document_.modified()) return true;
  switch (dialogs().AskSaveChanges(this)) {
    case SaveAnswer::kYes:
      // The user asked to keep these words: without a file holding them
      // nothing may replace them.
      return document_.file_name().empty() ? saveAs() : save();
    case SaveAnswer::kNo:
      return true;
    case SaveAnswer::kCancel:
      return false;
  }
  return false;
}

bool MainWindow::save() {
  if (document_.file_name().empty()) return saveAs();
  if (!writeList(document_.file_name())) return false;
  document_.MarkSaved(document_.file_name());
  updateTitle();
  return true;
}

bool MainWindow::saveAs() {
  const std::optional<std::string> path = chooseFile(save_list_dialog_, true);
  if (!path || !writeList(*path)) return false;
  document_.MarkSaved(*path);
  updateTitle();
  return true;
}

void MainWindow::openList() {
  if (maybeSave()) {
    if (const std::optional<std::string> path = chooseFile(open_list_dialog_, false); path && readList(*path, *path)) {
      clearResults();
      updateTitle();
    }
  }
  showWordCount();
}

void MainWindow::clearList() {
  if (maybeSave()) resetList();
}

}  // namespace kototsuna
