// The main window: every control, menu and command of the program.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/chain_lines.h"
#include "kana/word_ends.h"
#include "solver/abandoned_solves.h"
#include "ui/dialogs.h"
#include "ui/exhaustive_run.h"
#include "ui/file_run.h"
#include "ui/recent_files.h"
#include "ui/search_results.h"
#include "ui/unbounded_run.h"
#include "ui/widgets/input_dropper.h"
#include "wordlist/text_file_writer.h"
#include "wordlist/word_list_document.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QListView;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;

namespace kototsuna {

class BevelPanel;
class ChainChartWindow;
class ClickableLabel;
class LineView;
class PercentGauge;
class ShiftJisListModel;
class WordListModel;

// What the window is built with; tests replace the defaults.
struct MainWindowSetup {
  Dialogs* dialogs = nullptr;                      // null: real Qt dialogs
  std::optional<std::string> app_dir;              // default: the program file's folder
  // An installed program (RunsInstalled) cannot keep list.txt beside
  // itself: it reads it from the user's data folder and opens its file
  // dialogs in the user's home. Tests point both at folders of their own.
  std::optional<std::string> data_dir;  // default: DefaultDataFolder()
  std::optional<std::string> home_dir;  // default: QDir::homePath()
  // The sample lists of サンプルを開く; default: DefaultSamplesFolder().
  std::optional<std::string> samples_dir;
  std::optional<std::size_t> memory_budget_bytes;  // default: the engine's own
  // Examined combinations per look at the stop flag during a search; tests
  // use 1 to act at an exact point.
  std::uint32_t poll_check_every = 256;
  // Runs on the window's thread at every look at the stop flag during a
  // search, while the search waits for it (tests).
  std::function<void()> poll_hook;
  // Runs on a file run's thread before its work, while the window waits
  // for it (tests hold file work there, or make it fail).
  std::function<void()> file_work_hook;
  // The unbounded search counts its longest chains for this long at most,
  // then settles for a lower bound, so the window never waits on a count.
  double unbounded_count_seconds = 10;
  // A list file to open at start instead of list.txt, taken as the list's
  // file as Open takes it (the command line's FILE).
  std::optional<std::string> start_file;
  // Where the recently used files are kept (RecentFiles); empty keeps them
  // for this window only.
  QString recent_files_path;
  // The settings file (INI) that remembers the rules of the search menu
  // between runs, DefaultSettingsPath() for the program; empty keeps them
  // for this window only, so a test never reads or writes a user's own.
  QString settings_path;
};

// $XDG_CONFIG_HOME/kototsuna/kototsuna.conf (~/.config when it is not
// set): where QSettings would keep organization and application
// "kototsuna", named outright because the program moves Qt's own per-user
// settings to a temporary folder (QtStateKeptAway).
QString DefaultSettingsPath();

// The address the home-page item opens, and the item's caption.
inline constexpr char kHomePageAddress[] = "https://kototsuna.example.org/";
inline constexpr char kHomePageCaption[] = "ホームページを開く";

// The status bar at a start without list.txt, when there are samples.
inline constexpr char kNoListHint[] = "単語リストがありません。ファイル → サンプルを開く で見本のリストを読み込めます";

// The file dialogs' filters ("label|pattern"). Saving a word list offers
// both encodings; the one selected decides how the list is written.
inline constexpr char kTextFilesFilter[] = "テキストファイル (*.txt)|*.txt";
inline constexpr char kUtf8ListFilter[] = "テキストファイル UTF-8 (*.txt)|*.txt";
inline constexpr char kShiftJisListFilter[] = "テキストファイル Shift-JIS (*.txt)|*.txt";
inline constexpr char kAllFilesFilter[] = "すべてのファイル (*)|*";

// The program's one window, a thin shell over the word list document and
// the search engine. The layout is built in main_window.cpp; the commands
// live in one file per concern (editor, files, search, results).
//
// Every control keeps the name it was designed under as its objectName, so
// tests and anyone holding the old names find it:
//
//   objectName     member                  caption / what it is
//   Form1          (the window)            "コトツナ"
//   Panel2         topBar                  the bar above the lists
//   Label1         listHeader              "単語リスト"
//   L_count        wordCountLabel          number of words
//   SpeedButton2   clearButton             "ｸﾘｱ"
//   Label2         inputHeader             "単語登録"
//   Button1        addButton               "追加"
//   Label3         resultHeader            "結果"
//   SpeedButton3   showResultsButton       "結果表示"
//   SpeedButton4   saveResultsButton       "保存"
//   L_Result       outcomeLabel            the search's outcome
//   StatusBar1     statusLine              the status bar
//   LB_List        wordList                the word list
//   Panel1         inputPanel              the panel below "単語登録"
//   E_Input        wordInput               the input box
//   L_Exist        inputStatusLabel        "文字を入力してENTER", …
//   CheckBox1      foldCheckBox            "濁音/拗音を無視する"
//   SB1            searchButton            "検索実行"
//   L_Pro          phaseLabel              "PHASE2  4通り検索中", …
//   Gauge1         progressGauge           the percentage bar
//   SB2            stopButton              "中止"
//   CB_Kakucho     extendedModeCheckBox    "拡張モード" (hidden)
//   Button2        checkCharactersButton   "不正文字チェック" (hidden)
//   Panel_Debug    debugPanel              the hidden debug panel
//   Panel3         debugTitleBar           its title bar
//   Label4         debugTitle              "デバッグウィンドウ"
//   SpeedButton1   closeDebugButton        "閉じる"
//   LB_Tango       wordTableList           the search's word table
//   Memo1          keyView                 the longest chains' keys
//   Memo_Result    resultView              the result lines
//   MainMenu1      menuBar                 the menu bar
//   File1          fileMenu                "ファイル(&F)"
//   N5             openListAction          "単語リストを開く(&O)"
//   Save1          saveListAction          "単語リストを上書き保存(&S)"
//   SaveAs1        saveListAsAction        "単語リストを名前をつけて保存(&A)"
//   N1             exitAction              "コトツナの終了(X)"
//   R1             resultsMenu             "検索結果(&R)"
//   N39            showResultsAction       "結果の表示(&V)"
//   N3             saveResultsAction       "結果の保存(&S)"
//   UnboundedSearch unboundedSearchAction  "最長しりとり（上限なし）(&U)" (F6)
//   ChainChart     chainChartAction        "連鎖数のグラフ(&G)" (F7)
//   ChainChartWindow chainChartWindow      the chart's own window
//   Help1          helpMenu                "ヘルプ(&H)"
//   About1         aboutMenu               "バージョン情報"
//   HomePage1      homePageAction          "ホームページを開く"
//   RecentFiles1   recentFilesMenu         "最近使ったファイル(&R)"
//   Samples1       samplesMenu             "サンプルを開く(&M)", one item per sample list
//   Search1        searchMenu              "検索(&S)"
//   SearchRun1     searchAction            "検索実行" (F5, Ctrl+Enter), as "検索実行"
//   SearchStop1    stopAction              "中止" (Esc), as "中止"
//   Conditions1    conditionsAction        "条件…", the first and last kana and the conditions in force
//   Rules1         rulesMenu               "ルール", the end rules (checkable, remembered)
//   RuleKatakana1  katakanaRuleAction      "カタカナとひらがなを区別しない"
//   RuleLongVowel1 longVowelRuleAction     "語尾の「ー」は前の字で続ける"
//   RuleSkipN1     skipNRuleAction         "「ん」で終わる語は使わない"
//   PopupMenu1     wordListMenu            the word list's context menu
//   Edit1          editWordAction          "削除して再登録" (F2)
//   N38            (separator)
//   Delete2        deleteWordAction        "削除" (Delete)
//   MarkFirst1     markFirstAction         "この単語から始める"
//   MarkLast1      markLastAction          "この単語で終える"
//   MarkExcluded1  excludeWordAction       "この単語を使わない"
//   MarkRequired1  requireWordAction       "この単語を必ず使う"
//   ClearMarks1    clearMarksAction        "条件を外す"
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(MainWindowSetup setup = {});
  ~MainWindow() override;

  // The status bar during a search, brought up to date every half second
  // and whenever asked: elapsed time and memory in use against the budget,
  // then the forecast.
  void showGrowthProgress();

  // The word list, its file and state.
  const WordListDocument& document() const { return document_; }
  WordListDocument& document() { return document_; }
  // The last search's result lines.
  const SearchResults& results() const { return results_; }
  SearchResults& results() { return results_; }

  // Word list editor.
  void addWord();
  void editWord();
  void deleteWord();
  void checkCharacters();
  void showWordCount();

  // Conditions on the chain (main_window_conditions.cpp).
  // Gives the selected word `mark`, or takes every mark off it.
  void markSelectedWord(WordMark mark);
  void clearSelectedMarks();
  // 検索 → 条件…: the first and last kana, the conditions in force, and
  // clearing them all.
  void editConditions();

  // Word list files. Each command that could lose unsaved words passes
  // maybeSave() first. Reads and writes run on a FileRun and return while
  // it goes on; what a command does after the file is done happens when
  // the run has ended (fileWorkRunning() says when).
  void openList();
  // `then` runs once the list is written, not when the save is cancelled
  // or fails.
  void save(const std::function<void()>& then = {});
  void saveAs(const std::function<void()>& then = {});
  void clearList();
  // Opens `path` (UTF-8) as Open does once a file is chosen, after the
  // question about unsaved changes: for a dropped or a recent file.
  void openListFile(const std::string& path);
  // Reads a sample list (UTF-8 path) after the question about unsaved
  // changes, as list.txt is read: the file does not become the list's own,
  // so a save never writes over a sample.
  void openSample(const std::string& path);
  // The folder list.txt is read from at start, ending in '/'.
  const std::string& listDir() const { return folders_.list_dir; }
  // Asks about unsaved changes; `then` runs when the caller may go on:
  // at once when there is nothing to save or the user chose not to, once
  // the file is written when the user chose to save. It never runs when
  // the user cancelled or the save failed.
  void maybeSave(const std::function<void()>& then);
  // A file is being read or written; the window takes no input meanwhile.
  bool fileWorkRunning() const { return file_work_ != nullptr; }

  // Search.
  // The end rules in force: the fold option and the rules of the menu.
  EndRules endRules() const;
  // Starts the exhaustive search, unless the list is refused or the window
  // is busy, and returns while it runs; runEnded() says when it is over.
  void search();
  void stopSearch();
  // A search or an unbounded search is running (also while a close waits
  // for it to stop).
  bool searching() const { return run_ != nullptr; }
  bool stopRequested() const;
  std::chrono::steady_clock::time_point searchStartTime() const { return search_start_time_; }
  std::chrono::steady_clock::time_point searchEndTime() const { return search_end_time_; }
  // The longest chain without the exhaustive search's length limit, on the
  // same lock set and stop button (main_window_unbounded.cpp); started as
  // search() starts its run.
  void unboundedSearch();

  // Results and debug panel.
  void showResults();
  void saveResults();
  void listHeaderClicked();
  void inputHeaderClicked();
  void resultHeaderClicked();
  void closeDebugPanel();
  int debugUnlockStep() const { return debug_unlock_step_; }

  // Menus.
  void openHomePage();
  // Shows the chart of the last run, in front, in its own window.
  void showChainChart();

 signals:
  // A search or an unbounded search is over and the window unlocked (and
  // closed, when a close was asked for during the run).
  void runEnded();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The window has far more than a dozen members, and that is deliberate.
  // Each designed control is a member of its own, named as in the table
  // above, so that the commands (one file per concern) read as the design
  // does; panel structs would only add a prefix to every use. The state
  // after the controls is what the commands share; what belongs together
  // (the folders, the file dialogs, the file work) is grouped.
  //
  // The controls, found by tests and anyone holding the old names through
  // their objectNames (the table above).
  // Top bar.
  QWidget* topBar;
  ClickableLabel* listHeader;
  ClickableLabel* wordCountLabel;
  QPushButton* clearButton;
  ClickableLabel* inputHeader;
  QPushButton* addButton;
  ClickableLabel* resultHeader;
  QPushButton* showResultsButton;
  QPushButton* saveResultsButton;
  ClickableLabel* outcomeLabel;
  // Bottom.
  QStatusBar* statusLine;
  // Word list and input panel.
  QListView* wordList;
  QWidget* inputPanel;
  QLineEdit* wordInput;
  ClickableLabel* inputStatusLabel;
  QCheckBox* foldCheckBox;
  QPushButton* searchButton;
  ClickableLabel* phaseLabel;
  PercentGauge* progressGauge;
  QPushButton* stopButton;
  QCheckBox* extendedModeCheckBox;
  QPushButton* checkCharactersButton;
  // Debug panel.
  BevelPanel* debugPanel;
  BevelPanel* debugTitleBar;
  ClickableLabel* debugTitle;
  QPushButton* closeDebugButton;
  QListView* wordTableList;
  LineView* keyView;
  // Results.
  LineView* resultView;
  // Main menu.
  QMenuBar* menuBar;
  QAction* fileMenu;
  QAction* openListAction;
  QAction* saveListAction;
  QAction* saveListAsAction;
  QAction* exitAction;
  QAction* resultsMenu;
  QAction* showResultsAction;
  QAction* saveResultsAction;
  QAction* unboundedSearchAction;
  QAction* chainChartAction;
  // The last run as a chart, in a window of its own; hidden until asked for.
  ChainChartWindow* chainChartWindow;
  QAction* helpMenu;
  QAction* aboutMenu;
  QAction* homePageAction;
  // Context menu of the word list.
  QMenu* wordListMenu;
  QAction* editWordAction;
  QAction* deleteWordAction;
  QAction* markFirstAction;
  QAction* markLastAction;
  QAction* excludeWordAction;
  QAction* requireWordAction;
  QAction* clearMarksAction;
  // Search menu: the search's buttons as menu items with keys, enabled and
  // shown as the buttons are.
  QAction* searchMenu;
  QAction* searchAction;
  QAction* stopAction;
  QAction* conditionsAction;
  // The end rules beyond folding, each off until checked; locked with the
  // fold option during a run.
  QMenu* rulesMenu;
  QAction* katakanaRuleAction;
  QAction* longVowelRuleAction;
  QAction* skipNRuleAction;
  // The recently opened or saved list files, newest first.
  QMenu* recentFilesMenu;
  // The sample lists that come with the program, by file name.
  QMenu* samplesMenu;

  // The widgets between the menu bar and the window's bottom edge.
  void buildClientArea();
  // Sizes the window to its designed client area, centred on the screen.
  void placeWindow();
  // Where list.txt and the samples are, and where the file dialogs start.
  void setUpFolders();
  void buildTopBar();
  void buildInputPanel();
  void buildDebugPanel();
  void buildMainMenu();
  void buildHelpMenu(QMenu* help);
  void buildWordListMenu();
  void buildSearchMenu();
  void buildRulesMenu(QMenu* search);
  // Writes the rules' items to the settings file, when there is one.
  void saveRules();
  void setTabOrder();
  void connectCommands();

  // The search's side of the window.
  // Empties the results and locks the window for a run.
  void startRun();
  // Connects a search run's reports to the window.
  void showSearchRun(ExhaustiveRun& run);
  // The last signal of a run: its results on show and the window unlocked.
  void searchEnded(const ExhaustiveRunEnd& end);
  void unboundedSearchEnded(const UnboundedRunEnd& end);
  // What every run's end does after its results: the progress gone, the
  // run let go of, the window unlocked.
  void finishRun();
  // Closes the window when a close was asked for during the run, which
  // is over, and says that it is.
  void closeIfAskedDuringRun();
  // The phase label and gauge for the unbounded run's latest report.
  void showUnboundedProgress();
  void lockForSearch();
  void unlockAfterSearch();
  // After an exhaustive search: points at the unbounded search when the
  // chains reached the length limit, and drops what the last run left.
  // `rules_note` (SearchRulesNote) leads the line when there is one.
  void noteSearchEnded(bool reached_length_limit, const QString& rules_note);
  // Shows the result lines in the result view, or empties it.
  void showResultLines(const ChainLines& lines);
  // Shows the keys of the result lines' chains in the key view.
  void showKeys(const ChainLines& lines);

  // Files.
  // Shows a file dialog; on a choice remembers and returns the path (UTF-8).
  std::optional<std::string> chooseFile(FileDialogSettings& dialog, bool save);
  // Writes the list to `path` in `format`; `then` runs once it is written.
  void writeList(const std::string& path, const WordListFormat& format, const std::function<void()>& then);
  // Writes `line_count` lines from `produce` to `path` on a FileRun, while
  // the window paints and, past a moment, shows how far it got; `then`
  // runs once the file is written, the error box shows instead on failure.
  // `produce` runs on the run's thread.
  void writeLines(const std::string& path, std::size_t line_count, LineProducer produce, LineEnd line_end,
                  const std::function<void()>& then);
  // Replaces the list with the file's lines on a FileRun; on failure shows
  // the error box and leaves the list as it was. `then` runs after either,
  // told whether the list was read.
  void readList(const std::string& path, const std::string& file_name, const std::function<void(bool read)>& then);
  // Starts `work` on a FileRun (state kFileWork), the window taking no
  // input until it has ended; `then` runs on the window's thread after
  // that, unless the work threw, which the error box reports instead.
  void startFileWork(const QString& label, FileRun::Work work, std::size_t total_steps, std::function<void()> then);
  // The file run's last signal: the window takes input again, the work's
  // continuation runs, and a close asked for meanwhile is asked again.
  void fileWorkEnded(const WorkerRunEnd& end);
  // Asks about unsaved words for a close: true when the close may go on
  // at once. Otherwise the user cancelled, or the save that was asked for
  // is under way and closes the window once the file is written.
  bool closeMayGoOn();
  void clearResults();
  void resetList();
  // The conditions in force in the status bar, which is empty without any.
  void showConditions();
  void updateTitle();
  void updateMinimumSize();
  // Puts `path` first among the recent files and in the menu.
  void rememberFile(const std::string& path);
  void updateRecentFilesMenu();
  void buildSamplesMenu();
  // F6 and its menu item answer whenever there are words and no run.
  void updateUnboundedSearchAction();
  // Advances the unlock sequence when `label` is the next label of it.
  void unlockStep(int label);

  // Runs an event handler; an exception that escapes it ends in the error
  // box, with the list and the document as the handler left them.
  void runHandler(const std::function<void()>& handler);
  // Runs a command of a control or a menu item as runHandler does, unless
  // a file is being read or written: the command is refused then.
  void runCommand(const std::function<void()>& handler);
  // The error box's sentence for an exception that escaped a handler.
  void showHandlerFailure(const std::exception_ptr& failure);

  Dialogs& dialogs() { return *dialogs_; }

  MainWindowSetup setup_;
  std::unique_ptr<Dialogs> own_dialogs_;
  Dialogs* dialogs_;
  WordListDocument document_;
  SearchResults results_;
  WordListModel* word_list_model_;
  ShiftJisListModel* word_table_model_;
  // Where the program is and where its list is read from (setUpFolders).
  struct Folders {
    std::string app_dir;   // folder of the program file, ending in '/'
    std::string list_dir;  // where list.txt is read, ending in '/'
    bool installed = false;
  };
  Folders folders_;
  // The file dialogs, each keeping its folder, name and filter between uses.
  struct FileDialogs {
    FileDialogSettings open_list;
    FileDialogSettings save_list;
    FileDialogSettings save_results;
  };
  FileDialogs file_dialogs_;
  bool shown_ = false;
  // What the window is busy with, which decides what else may start and
  // what a close does.
  enum class WindowState {
    kIdle,
    kSearching,  // the exhaustive search runs
    kUnbounded,  // the unbounded search runs
    // A file is read or written; the state before it comes back after.
    kFileWork,
    // A close came during file work: asked again once the file is done.
    kFileWorkThenClose,
    // A close was answered during a run, which is stopping; the window
    // closes as the run ends, without asking again.
    kClosing,
  };
  WindowState state_ = WindowState::kIdle;
  // The file being read or written, and what comes after it.
  struct FileWork {
    FileRun* run;  // a child of the window
    std::function<void()> then;
    std::unique_ptr<InputDropper> input_dropper;
    std::unique_ptr<WorkProgressBox> progress_box;
  };
  std::unique_ptr<FileWork> file_work_;
  // The running search or unbounded search, a child of the window; null
  // between runs. exhaustive_run_ is the same run when it is a search.
  WorkerRun* run_ = nullptr;
  ExhaustiveRun* exhaustive_run_ = nullptr;
  // The status bar's time and memory during a search, the phase label's
  // time during an unbounded search.
  QTimer run_ticks_;
  std::chrono::steady_clock::time_point search_start_time_;
  std::chrono::steady_clock::time_point search_end_time_;
  // The rules' note for the line after the run, counted as it started.
  QString run_rules_note_;
  // The conditions the run searched under (ConditionsLine), for the line
  // after it.
  QString run_conditions_note_;
  // The exhaustive search's forecast line ("予測: …"), empty until PHASE1
  // made it; and for the memory shown during the run where the system does
  // not tell the process's own figure, the bytes the run holds outside
  // growth, and its budget.
  QString forecast_text_;
  std::size_t held_outside_growth_ = 0;
  std::size_t run_budget_ = 0;
  // The unbounded run's latest report, none before the first.
  std::optional<UnboundedProgress> unbounded_latest_;
  int debug_unlock_step_ = 0;
  std::unique_ptr<RecentFiles> recent_files_;
  // Unbounded searches that a stop answered before they returned, winding
  // down; waited for when the window goes.
  AbandonedSolves abandoned_solves_;
};

}  // namespace kototsuna
