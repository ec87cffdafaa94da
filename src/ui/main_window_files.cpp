// Word list files: Open, Save, Save As, Clear, and the one question about
// unsaved changes that every command which could lose words asks first.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <exception>
#include <memory>
#include <utility>

#include "ui/condition_texts.h"
#include "ui/main_window.h"
#include "ui/program_folders.h"
#include "ui/rule_texts.h"
#include "ui/utf8.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/line_view.h"
#include "wordlist/text_file_writer.h"
#include "wordlist/word_list_file.h"

namespace kototsuna {
namespace {

// The format a save writes in, from the filter chosen in the save dialog.
// The line end is the list's whatever the encoding: it is not a part of it.
WordListFormat ChosenFormat(const QString& filter, const WordListFormat& current) {
  WordListFormat chosen;
  chosen.line_end = current.line_end;
  if (filter == QString::fromUtf8(kShiftJisListFilter)) return chosen;
  if (filter == QString::fromUtf8(kUtf8ListFilter) && current.encoding != TextEncoding::kUtf8) {
    chosen.encoding = TextEncoding::kUtf8;
    return chosen;
  }
  return current;
}

// The filter that offers the list's own encoding first.
QString FilterOf(const WordListFormat& format) {
  return QString::fromUtf8(format.encoding == TextEncoding::kUtf8 ? kUtf8ListFilter : kShiftJisListFilter);
}

}  // namespace

std::optional<std::string> MainWindow::chooseFile(FileDialogSettings& dialog, bool save) {
  const std::optional<QString> chosen =
      save ? dialogs().ChooseSaveFile(this, dialog) : dialogs().ChooseOpenFile(this, dialog);
  if (!chosen) return std::nullopt;
  dialog.file_name = *chosen;
  return chosen->toStdString();
}

void MainWindow::startFileWork(const QString& label, FileRun::Work work, std::size_t total_steps,
                               std::function<void()> then) {
  if (setup_.file_work_hook) {
    work = [hook = setup_.file_work_hook, work = std::move(work)](WorkProgress& progress) {
      hook();
      work(progress);
    };
  }
  // Large files take seconds; the window keeps painting meanwhile, and a
  // close asked for then waits for the file to be done with. A search may
  // go on (a save asked by a close during it) and may end meanwhile.
  auto* run = new FileRun(std::move(work), total_steps, this);
  file_work_ = std::make_unique<FileWork>();
  file_work_->run = run;
  file_work_->then = std::move(then);
  file_work_->input_dropper = std::make_unique<InputDropper>();
  file_work_->progress_box = std::make_unique<WorkProgressBox>(this, label, run->progress());
  state_ = WindowState::kFileWork;
  connect(run, &FileRun::finished, this, &MainWindow::fileWorkEnded);
  run->start();
}

void MainWindow::fileWorkEnded(const WorkerRunEnd& end) {
  const bool close_asked = state_ == WindowState::kFileWorkThenClose;
  state_ = run_ == nullptr              ? WindowState::kIdle
           : exhaustive_run_ != nullptr ? WindowState::kSearching
                                        : WindowState::kUnbounded;
  // Its thread has sent its last signal and is returning.
  file_work_->run->deleteLater();
  const std::function<void()> then = std::move(file_work_->then);
  file_work_.reset();
  runHandler([&end, &then] {
    if (end.failure) std::rethrow_exception(end.failure);
    if (then) then();
  });
  if (!close_asked) return;
  // What came after the file may have started the next one (Open's read
  // after the save it asked for): the close waits for that too. It may
  // also have closed the window (the save that a close asked for).
  if (fileWorkRunning()) {
    state_ = WindowState::kFileWorkThenClose;
  } else if (isVisible()) {
    close();
  }
}

void MainWindow::writeLines(const std::string& path, std::size_t line_count, LineProducer produce, LineEnd line_end,
                            const std::function<void()>& then) {
  auto failure = std::make_shared<WriteFailure>(WriteFailure::kNone);
  startFileWork(
      QStringLiteral("ファイルに書き込んでいます…"),
      [failure, path, produce = std::move(produce), line_end](WorkProgress& progress) {
        *failure = WriteTextFile(
            path,
            [&](const LineSink& put) {
              return produce([&](std::string_view line) {
                progress.done.fetch_add(1, std::memory_order_relaxed);
                return put(line);
              });
            },
            line_end);
      },
      line_count,
      [this, failure, path, then] {
        if (*failure != WriteFailure::kNone) {
          dialogs().ShowError(this, QStringLiteral("ファイル %1 を作成できません。").arg(Utf8(path)));
        } else if (then) {
          then();
        }
      });
}

void MainWindow::writeList(const std::string& path, const WordListFormat& format, const std::function<void()>& then) {
  // Nothing can change the list while it is written: the window takes no
  // input until the file is done.
  const std::vector<std::string>& items = document_.items();
  writeLines(
      path, items.size(),
      [&items, format](const LineSink& put) {
        if (format.encoding == TextEncoding::kShiftJis) {
          for (const std::string& item : items) {
            if (!put(item)) return false;
          }
          return true;
        }
        // Converted one line at a time, so that a long list never exists twice.
        std::string line;
        for (std::size_t i = 0; i < items.size(); ++i) {
          line = ShiftJisLineToUtf8(items[i], format.spelling);
          if (i == 0 && format.byte_order_mark) line.insert(0, kUtf8ByteOrderMark);
          if (!put(line)) return false;
        }
        return true;
      },
      format.line_end, then);
}

void MainWindow::readList(const std::string& path, const std::string& file_name,
                          const std::function<void(bool read)>& then) {
  auto read = std::make_shared<WordListRead>();
  // Counted as the next search will use the list, under the rules now.
  const EndRules rules = endRules();
  startFileWork(
      QStringLiteral("単語リストを読み込んでいます…"),
      [read, path, rules](WorkProgress&) { *read = ReadWordList(path, rules); }, 0,
      [this, read, path, file_name, rules, then] {
        if (!read->ok()) {
          dialogs().ShowError(this, QStringLiteral("ファイル %1 は開けません。").arg(Utf8(path)) +
                                        Utf8(std::string(ReadFailureMessage(read->failure))));
          then(false);
          return;
        }
        // What the read left out or found odd comes first: it is what the
        // user most needs to see before going on with the list.
        std::string notice = ReadNotice(read->contents.notes);
        const QString summary = Utf8(notice) + ReadSummaryText(read->contents, rules);
        // The start-up list is not saved over without a name being chosen,
        // so only a list that took its file keeps the notice for the save
        // question.
        if (file_name.empty()) notice.clear();
        const bool drops_conditions = document_.has_conditions();
        document_.Load(std::move(read->contents.items), file_name, std::move(read->contents.format),
                       std::move(notice));
        statusLine->showMessage(drops_conditions ? Utf8(kConditionsDroppedText) + QStringLiteral("　") + summary
                                                 : summary);
        showWordCount();
        then(true);
      });
}

void MainWindow::clearResults() {
  resultView->clear();
  saveResultsAction->setEnabled(false);
  outcomeLabel->setCaption(QString());
}

void MainWindow::resetList() {
  clearResults();
  const bool drops_conditions = document_.has_conditions();
  document_.Reset();
  if (drops_conditions) statusLine->showMessage(Utf8(kConditionsDroppedText));
  wordCountLabel->setCaption(QStringLiteral("0"));
  updateTitle();
}

void MainWindow::maybeSave(const std::function<void()>& then) {
  if (!document_.modified()) return then();
  switch (dialogs().AskSaveChanges(this)) {
    case SaveAnswer::kYes:
      // The user asked to keep these words: without a file holding them
      // nothing may replace them.
      return document_.file_name().empty() ? saveAs(then) : save(then);
    case SaveAnswer::kNo:
      return then();
    case SaveAnswer::kCancel:
      return;
  }
}

void MainWindow::save(const std::function<void()>& then) {
  if (document_.file_name().empty()) return saveAs(then);
  if (!document_.file_notice().empty()) {
    // The file holds more than the list, or is no list at all: replacing it
    // is the user's call, and Save As is the way out that loses nothing.
    const QString question = QStringLiteral(
                                 "ファイル %1 は単語リストではないかもしれません。%2\n"
                                 "上書きすると、ファイルの元の内容は失われます。上書きしますか？"
                                 "（「いいえ」で名前をつけて保存します）")
                                 .arg(Utf8(document_.file_name()), Utf8(document_.file_notice()));
    if (!dialogs().AskYesNo(this, question)) return saveAs(then);
  }
  const std::string path = document_.file_name();
  writeList(path, document_.format(), [this, path, then] {
    document_.MarkSaved(path);
    updateTitle();
    rememberFile(path);
    if (then) then();
  });
}

void MainWindow::saveAs(const std::function<void()>& then) {
  file_dialogs_.save_list.selected_filter = FilterOf(document_.format());
  // Save As starts where the list's file is, under its name.
  if (!document_.file_name().empty()) {
    const QFileInfo file(Utf8(document_.file_name()));
    file_dialogs_.save_list.initial_folder = file.absolutePath();
    file_dialogs_.save_list.file_name = file.absoluteFilePath();
  }
  const std::optional<std::string> path = chooseFile(file_dialogs_.save_list, true);
  if (!path) return;
  WordListFormat format = ChosenFormat(file_dialogs_.save_list.selected_filter, document_.format());
  writeList(*path, format, [this, path = *path, format, then]() mutable {
    document_.SetFormat(std::move(format));
    document_.MarkSaved(path);
    updateTitle();
    rememberFile(path);
    if (then) then();
  });
}

void MainWindow::openList() {
  maybeSave([this] {
    // Installed, the dialog would otherwise start in the home folder every
    // time, however deep the list being worked on lies.
    if (folders_.installed && !document_.file_name().empty()) {
      file_dialogs_.open_list.initial_folder = QFileInfo(Utf8(document_.file_name())).absolutePath();
    }
    const std::optional<std::string> path = chooseFile(file_dialogs_.open_list, false);
    if (!path) return;
    readList(*path, *path, [this, path = *path](bool read) {
      if (!read) return;
      clearResults();
      updateTitle();
      rememberFile(path);
    });
  });
}

void MainWindow::openListFile(const std::string& path) {
  maybeSave([this, path] {
    readList(path, path, [this, path](bool read) {
      if (read) {
        clearResults();
        updateTitle();
        rememberFile(path);
      } else if (recent_files_->files().contains(Utf8(path))) {
        // A recent file that cannot be read any more leaves the menu.
        recent_files_->Remove(Utf8(path));
        updateRecentFilesMenu();
      }
    });
  });
}

void MainWindow::openSample(const std::string& path) {
  maybeSave([this, path] {
    readList(path, {}, [this](bool read) {
      if (!read) return;
      clearResults();
      updateTitle();
    });
  });
}

void MainWindow::buildSamplesMenu() {
  const QString folder =
      Utf8(setup_.samples_dir ? *setup_.samples_dir : DefaultSamplesFolder(Utf8(folders_.app_dir)).toStdString());
  const QFileInfoList samples =
      QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Readable, QDir::Name);
  for (const QFileInfo& sample : samples) {
    const QString name = sample.fileName().replace(QChar('&'), QStringLiteral("&&"));
    QAction* item = samplesMenu->addAction(name);
    connect(item, &QAction::triggered, this, [this, file = sample.absoluteFilePath().toStdString()] {
      runCommand([this, &file] { openSample(file); });
    });
  }
  samplesMenu->setEnabled(!samples.isEmpty());
}

void MainWindow::rememberFile(const std::string& path) {
  recent_files_->Add(QFileInfo(Utf8(path)).absoluteFilePath());
  updateRecentFilesMenu();
}

void MainWindow::updateRecentFilesMenu() {
  // An item may be the one being triggered: it goes once that is over.
  for (QAction* item : recentFilesMenu->actions()) {
    recentFilesMenu->removeAction(item);
    item->deleteLater();
  }
  const QStringList& files = recent_files_->files();
  for (qsizetype i = 0; i < files.size(); ++i) {
    // "&" in a caption marks the accelerator; a name's own "&" is doubled.
    const QString name = QString(files[i]).replace(QChar('&'), QStringLiteral("&&"));
    QAction* item = recentFilesMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
    connect(item, &QAction::triggered, this,
            [this, file = files[i].toStdString()] { runCommand([this, &file] { openListFile(file); }); });
  }
  recentFilesMenu->setEnabled(!files.isEmpty());
}

void MainWindow::clearList() {
  maybeSave([this] { resetList(); });
}

}  // namespace kototsuna
