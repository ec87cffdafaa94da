// Word list files: window creation and start-up read, Open, Save, Save As,
// Clear, and the question about unsaved changes before closing.
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include "ui/tform1.h"
#include "ui/toolkit/t_edit.h"
#include "ui/toolkit/t_label.h"
#include "ui/toolkit/t_list_box.h"
#include "ui/toolkit/responsive_wait.h"
#include "ui/toolkit/t_line_view.h"
#include "wordlist/text_file_writer.h"
#include "wordlist/word_list_file.h"

namespace kototsuna {
namespace {

constexpr char kFileFilter[] = "テキストファイル (*.txt)|*.txt";
constexpr char kDefaultExtension[] = "txt";
constexpr char kStartupListName[] = "list.txt";

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

std::string FolderWithSeparator(std::string folder) {
  // "/opt/app" becomes "/opt/app/", a folder already ending in '/' stays as it is, and an empty
  // one becomes "/". File names can then be appended directly.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

void SetUp(TFileDialog& dialog, const char* title, bool save) {
  dialog.save = save;
  dialog.settings.title = QString::fromUtf8(title);
  dialog.settings.filter = QString::fromUtf8(kFileFilter);
  dialog.settings.default_suffix = QString::fromUtf8(kDefaultExtension);
  dialog.settings.initial_folder = Utf8(AppDir);
}

}  // namespace

void TForm1::FormCreate() {
  // Has to come before the SetUp calls, which copy AppDir into each dialog as its initial folder.
  AppDir = FolderWithSeparator(setup_.app_dir ? *setup_.app_dir
                                              : QCoreApplication::applicationDirPath().toStdString());
  StopRequested = false;
  DebugUnlockStep = 0;
  ListModified = false;
  SetUp(SaveDialog1, "【Save】 単語リスト をファイルに保存します", true);
  SetUp(SaveDialog2, "【Save】 検索結果 をファイルに保存します", true);
  SetUp(OpenDialog1, "【Open】　単語リスト をファイルから開きます", false);
  ListFileName.clear();
  // An empty object rather than null, because RunSearch clears it without testing the pointer.
  ResultLines = std::make_unique<ChainLines>();
}

void TForm1::FormShow() {
  E_Input->setFocus();
  const std::string path = AppDir + kStartupListName;
  // A missing start-up list is passed over silently, while one that exists but can't be read
  // brings up ReadList's error box. ListFileName stays empty either way, so the first Save asks
  // for a name instead of overwriting the start-up list.
  if (QFileInfo::exists(Utf8(path))) ReadList(path);
  ShowWordCount();
}

std::optional<std::string> TForm1::Execute(TFileDialog& dialog) {
  const std::optional<QString> chosen = dialog.save ? dialogs().ChooseSaveFile(this, dialog.settings)
                                                    : dialogs().ChooseOpenFile(this, dialog.settings);
  if (!chosen) return std::nullopt;
  // Reached only on a choice, so a cancelled dialog keeps offering the earlier name.
  dialog.settings.file_name = *chosen;
  return chosen->toStdString();
}

void TForm1::RunFileWork(const QString& label, const std::function<void()>& work, const WorkProgress* progress) {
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
    // Queued rather than called directly, so that the handler that started the file work finishes
    // first. After a save, for example, MarkClean has run by the time the close query looks at
    // ListModified.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

bool TForm1::WriteLines(const std::string& path, std::size_t line_count, const LineProducer& produce) {
  WorkProgress progress;
  progress.total = line_count;
  WriteFailure failure = WriteFailure::kNone;
  RunFileWork(
      QStringLiteral("ファイルに書き込んでいます…"),
      [&] {
        failure = WriteTextFile(path, [&](const LineSink& put) {
          return produce([&](std::string_view line) {
            // Relaxed order is enough because the counter only feeds the progress display and no
            // other data depends on it. A line is counted as it is handed over, before `put`
            // reports whether it was accepted.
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

bool TForm1::WriteList(const std::string& path) {
  // Nothing can change the list while it is written: the window takes no
  // input until the file is done.
  const std::vector<std::string>& items = LB_List->Items();
  return WriteLines(path, items.size(), [&items](const LineSink& put) {
    for (const std::string& item : items) {
      // A refused line ends the loop at once, and the false result passes that on to the writer.
      if (!put(item)) return false;
    }
    return true;
  });
}

bool TForm1::ReadList(const std::string& path) {
  std::optional<std::vector<std::string>> items;
  // The worker fills only the local `items`. The list box is changed afterwards, on the window's
  // thread, and only if the read succeeded.
  RunFileWork(QStringLiteral("単語リストを読み込んでいます…"), [&items, &path] { items = ReadWordListFile(path); });
  if (!items) {
    dialogs().ShowError(this, QStringLiteral("ファイル %1 は開けません。").arg(Utf8(path)));
    return false;
  }
  LB_List->SetItems(std::move(*items));
  return true;
}

// Empties the result display but leaves ResultLines alone, so SpeedButton3Click can show the lines
// again. It also marks the list clean, so it belongs only where the list's changes have been
// settled.
void TForm1::ClearResults() {
  Memo_Result->Clear();
  N3->setEnabled(false);
  L_Result->SetCaption(QString());
  MarkClean();
}

void TForm1::ListReset() {
  ClearResults();
  ListFileName.clear();
  LB_List->Clear();
  L_count->SetCaption(QStringLiteral("0"));
  // Needed although ClearResults has already marked the list clean: that call built the title
  // while ListFileName still held the old name.
  MarkClean();
}

void TForm1::Save1Click() {
  if (ListFileName.empty()) {
    SaveAs1Click();
    return;
  }
  // A failed write leaves the list marked as modified, so the question about unsaved changes still
  // comes up.
  if (WriteList(ListFileName)) MarkClean();
}

void TForm1::SaveAs1Click() {
  const std::optional<std::string> path = Execute(SaveDialog1);
  if (!path || !WriteList(*path)) return;
  // The name is taken over only after the write succeeded. N5Click and FormCloseQuery rely on
  // this: starting from an empty name, a name that is still empty after SaveAs1Click means nothing
  // was saved.
  ListFileName = *path;
  MarkClean();
}

void TForm1::N5Click() {
  if (ListModified) {
    switch (dialogs().AskSaveChanges(this)) {
      case SaveAnswer::kCancel:
        ShowWordCount();
        return;
      case SaveAnswer::kYes:
        if (!ListFileName.empty()) {
          if (!WriteList(ListFileName)) return;
          MarkClean();
        } else {
          SaveAs1Click();
          // The user asked to keep these words: without a file holding them
          // no other list may replace them.
          if (ListFileName.empty()) {
            ShowWordCount();
            return;
          }
        }
        break;
      case SaveAnswer::kNo:
        // ListModified stays set here, so if the open dialog is then cancelled or the read fails,
        // the old list still counts as unsaved.
        break;
    }
  }
  if (const std::optional<std::string> path = Execute(OpenDialog1)) {
    if (ReadList(*path)) {
      // Set before MarkClean, which puts the name in the title.
      ListFileName = *path;
      MarkClean();
      ClearResults();
    }
  }
  ShowWordCount();
}

void TForm1::SpeedButton2Click() {
  if (!ListModified) {
    ListReset();
    return;
  }
  switch (dialogs().AskSaveChanges(this)) {
    case SaveAnswer::kYes:
      if (!ListFileName.empty()) {
        // Leaving here keeps the words in the list when they could not be saved.
        if (!WriteList(ListFileName)) return;
      } else {
        const std::optional<std::string> path = Execute(SaveDialog1);
        if (!path || !WriteList(*path)) return;
      }
      ListReset();
      return;
    case SaveAnswer::kNo:
      ListReset();
      return;
    case SaveAnswer::kCancel:
      return;
  }
}

void TForm1::FormCloseQuery(bool& CanClose) {
  CanClose = false;
  if (!ListModified) {
    CanClose = true;
    return;
  }
  switch (dialogs().AskSaveChanges(this)) {
    case SaveAnswer::kYes:
      if (!ListFileName.empty()) {
        // A failed write keeps the window open, with the list still in it.
        CanClose = WriteList(ListFileName);
      } else {
        SaveAs1Click();
        CanClose = !ListFileName.empty();
      }
      return;
    case SaveAnswer::kNo:
      CanClose = true;
      return;
    case SaveAnswer::kCancel:
      return;
  }
}

// The handlers that show or save results test this pointer before using it.
void TForm1::FormClose() { ResultLines.reset(); }

}  // namespace kototsuna
