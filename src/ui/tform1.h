// The main window: every control, menu and command of the program.
#pragma once

#include <QMainWindow>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/chain_lines.h"
#include "ui/dialogs.h"
#include "ui/toolkit/responsive_wait.h"
#include "wordlist/text_file_writer.h"

class QAction;
class QMenu;
class QMenuBar;

namespace kototsuna {

class TButton;
class TCheckBox;
class TEdit;
class TGauge;
class TLabel;
class TLineView;
class TListBox;
class TPanel;
class TSpeedButton;
class TStatusBar;
class TForm1;

// State that outlives one event, beside the window. FormCreate sets it up.
extern std::string AppDir;        // folder of the program file, ending in '/'
extern std::string ListFileName;  // UTF-8 path of the list's file; empty when none
extern bool ListModified;         // the list has changes no save, open or clear settled
extern std::atomic<bool> StopRequested;  // the user pressed "中止" during a run; read by the run's thread
extern std::chrono::steady_clock::time_point SearchStartTime;
extern std::chrono::steady_clock::time_point SearchEndTime;
extern int DebugUnlockStep;  // header labels of the unlock sequence clicked so far
// The result lines (Shift-JIS) of the last search that passed its guards,
// made from the chains when read; created by FormCreate, released by
// FormClose.
extern std::unique_ptr<ChainLines> ResultLines;
// The single window.
extern TForm1* Form1;

// A file dialog of the window: its fixed settings and the name last chosen
// in it, which it offers again.
struct TFileDialog {
  FileDialogSettings settings;
  bool save = false;
  QString FileName() const { return settings.file_name; }
};

// What the window is built with; tests replace the defaults.
struct TForm1Setup {
  Dialogs* dialogs = nullptr;          // null: real Qt dialogs
  std::optional<std::string> app_dir;  // default: the program file's folder
  std::optional<std::size_t> memory_budget_bytes;  // default: the engine's own
  // Examined combinations per look at the clock during a search; tests use 1
  // to act at an exact point.
  std::uint32_t poll_check_every = 256;
  // Runs at every look at the clock during a search, after any hand-over to
  // Qt and before the stop flag is read (tests).
  std::function<void()> poll_hook;
};

// The address the home-page item opens, and the item's caption.
inline constexpr char kHomePageAddress[] = "https://kototsuna.example.org/";
inline constexpr char kHomePageCaption[] = "ホームページを開く";

// The program's one window. Controls keep their designer names and event
// handlers the names of control and event; one handler may serve two
// controls. The layout is built in tform1.cpp, the commands live in one file
// per concern (editor, files, menus, search, results).
class TForm1 : public QMainWindow {
 public:
  explicit TForm1(TForm1Setup setup = {});
  ~TForm1() override;

  // Top bar.
  TPanel* Panel2;
  TLabel* Label1;
  TLabel* L_count;
  TSpeedButton* SpeedButton2;
  TLabel* Label2;
  TButton* Button1;
  TLabel* Label3;
  TSpeedButton* SpeedButton3;
  TSpeedButton* SpeedButton4;
  TLabel* L_Result;
  // Bottom.
  TStatusBar* StatusBar1;
  // Word list and input panel.
  TListBox* LB_List;
  TPanel* Panel1;
  TEdit* E_Input;
  TLabel* L_Exist;
  TCheckBox* CheckBox1;
  TSpeedButton* SB1;
  TLabel* L_Pro;
  TGauge* Gauge1;
  TSpeedButton* SB2;
  TCheckBox* CB_Kakucho;
  TButton* Button2;
  // Debug panel.
  TPanel* Panel_Debug;
  TPanel* Panel3;
  TLabel* Label4;
  TSpeedButton* SpeedButton1;
  TListBox* LB_Tango;
  TLineView* Memo1;
  // Results.
  TLineView* Memo_Result;
  // Main menu.
  QMenuBar* MainMenu1;
  QAction* File1;
  QAction* N5;
  QAction* Save1;
  QAction* SaveAs1;
  QAction* N1;
  QAction* R1;
  QAction* N39;
  QAction* N3;
  QAction* Help1;
  QAction* About1;
  QAction* HomePage1;
  // Context menu of the word list.
  QMenu* PopupMenu1;
  QAction* Edit1;
  QAction* N38;
  QAction* Delete2;
  // File dialogs.
  TFileDialog OpenDialog1;
  TFileDialog SaveDialog1;
  TFileDialog SaveDialog2;

  // Window events.
  void FormCreate();
  void FormShow();
  void FormCloseQuery(bool& CanClose);
  void FormClose();

  // Word list editor.
  void Button1Click();
  void Button2Click();
  void Edit1Click();
  void Delete2Click();
  bool IsRegistered();
  void ShowWordCount();

  // Document state.
  void MarkModified();
  void MarkClean();

  // Word list files.
  void SpeedButton2Click();
  void N5Click();
  void Save1Click();
  void SaveAs1Click();
  void ClearResults();

  // Menus.
  void N1Click();
  void HomePage1Click();

  // Search.
  void SB1Click();
  void SB2Click();
  void RunSearch();
  bool Searching() const { return searching_; }

  // Results and debug panel.
  void SpeedButton3Click();
  void SpeedButton4Click();
  void N39Click();
  void N3Click();
  void Label1Click();
  void Label2Click();
  void Label3Click();
  void SpeedButton1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildTopBar();
  void BuildInputPanel();
  void BuildDebugPanel();
  void BuildMainMenu();
  void BuildHelpMenu(QMenu* help);
  void BuildPopupMenu();
  void SetTabOrder();
  void ConnectEvents();

  // Shows a file dialog; on a choice remembers and returns the path (UTF-8).
  std::optional<std::string> Execute(TFileDialog& dialog);
  // Writes `line_count` lines from `produce` to `path`, on a worker thread
  // while the window paints and, past a moment, shows how far it got; on
  // failure shows the error box and returns false.
  bool WriteLines(const std::string& path, std::size_t line_count, const LineProducer& produce);
  bool WriteResults(const std::string& path);
  bool WriteList(const std::string& path);
  // Runs file work off the window's thread (RunResponsively), holding back
  // a close asked for meanwhile until it is done.
  void RunFileWork(const QString& label, const std::function<void()>& work, const WorkProgress* progress = nullptr);
  // Replaces the list with the file's lines; on failure shows the error box,
  // leaves the list as it was and returns false.
  bool ReadList(const std::string& path);
  void ListReset();
  // Advances the unlock sequence when `label` is the next label of it.
  void UnlockStep(int label);

  Dialogs& dialogs() { return *dialogs_; }

  // The search's side of the window.
  friend class WindowSearchView;
  void LockForSearch();
  void UnlockAfterSearch();
  // Shows the result lines in the result memo, or empties it.
  void ShowResultLines(const ChainLines& lines);
  // Shows the keys of the result lines' chains in Memo1, or empties it.
  void ShowKeys(const ChainLines& lines);
  // Runs an event handler; an exception that escapes it ends in the error
  // box, with the list and the document state as the handler left them.
  void RunHandler(const std::function<void()>& handler);
  // The error box's sentence for an exception that escaped a handler.
  void ShowHandlerFailure(const std::exception_ptr& failure);

  TForm1Setup setup_;
  std::unique_ptr<Dialogs> own_dialogs_;
  Dialogs* dialogs_;
  TPanel* client_;
  bool shown_ = false;
  bool searching_ = false;
  bool file_work_ = false;  // a file is being read or written
  bool close_pending_ = false;
};

}  // namespace kototsuna
