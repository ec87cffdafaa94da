// kototsuna-results-bench: results of millions of lines, end to end.
//
//   kototsuna-results-bench [--layers L] [--width W] [--folder DIR]
//
// A list of L layers of W words (default 6 × 16), each word followed by
// every word of the next layer, has W^L longest chains (16,777,216 of 6
// words, 805 MB of result lines). On it:
// 1. kototsuna-search writing the result lines to a file, and with --keys
//    to /dev/null: time and peak resident memory of the process;
// 2. the window, headless, in a process of its own: the search, the memory
//    held afterwards per chain, "結果表示" to the first paint, and saving the
//    lines (time and rate); peak resident memory of the process;
// 3. whether the window's file and the tool's output are byte-identical.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kana/shift_jis.h"
#include "support/find_widget.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/line_view.h"
#include "window_file_work.h"
#include "window_search.h"

namespace kototsuna {
namespace {

using Clock = std::chrono::steady_clock;
using testing::FindWidget;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Options {
  int layers = 6;
  int width = 16;
  std::string folder;
};

// Resident memory of this process now, in bytes.
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::string LayeredList(int layers, int width) {
  static const char* const kEnds[] = {"か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た"};
  static const char* const kMiddles[] = {"あ", "い", "う", "え", "お", "な", "に", "ぬ", "ね", "の", "は",
                                         "ひ", "ふ", "へ", "ほ", "ま", "み", "む", "め", "も", "や", "ゆ",
                                         "よ", "ら", "り", "る", "れ", "ろ", "わ", "を", "ん", "が"};
  std::string list;
  for (int layer = 0; layer < layers; ++layer) {
    for (int w = 0; w < width; ++w) {
      list += Utf8ToShiftJis(std::string(kEnds[layer]) + kMiddles[w] + kEnds[layer + 1]) + "\r\n";
    }
  }
  return list;
}

struct ProcessRun {
  int status = -1;
  double seconds = 0;
  double peak_mb = 0;
};

// Runs `argv` with standard output to `out` (or this program's, when
// empty); its time and peak memory.
ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& out) {
  const Clock::time_point start = Clock::now();
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    if (!out.empty() && std::freopen(out.c_str(), "wb", stdout) == nullptr) _exit(127);
    // The tool's phase labels would only repeat what the bench prints.
    if (!out.empty() && std::freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
    std::vector<char*> args;
    std::vector<std::string> copies = argv;
    for (std::string& arg : copies) args.push_back(arg.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  ProcessRun run;
  run.seconds = Seconds(Clock::now() - start);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary);
  std::ifstream fb(b, std::ios::binary);
  std::vector<char> ba(1 << 20);
  std::vector<char> bb(1 << 20);
  for (;;) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount()) return false;
    if (fa.gcount() == 0) return true;
    if (std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(fa.gcount())) != 0) return false;
  }
}

// The save dialog answers with the bench's file; nothing else may open.
class SaveTo final : public Dialogs {
 public:
  explicit SaveTo(QString path) : path_(std::move(path)) {}
  std::optional<QString> ChooseOpenFile(QWidget*, FileDialogSettings&) override { std::abort(); }
  std::optional<QString> ChooseSaveFile(QWidget*, FileDialogSettings&) override { return path_; }
  SaveAnswer AskSaveChanges(QWidget*) override { std::abort(); }
  void ShowError(QWidget*, const QString& message) override {
    std::fprintf(stderr, "error box: %s\n", message.toStdString().c_str());
    std::exit(1);
  }
  void OpenAddress(const QUrl&) override {}

 private:
  QString path_;
};

// The window's part, in a process of its own so that its peak memory is
// its own: reads list.txt from `folder`, searches, shows and saves.
int WindowChild(int argc, char** argv, const std::string& folder, const std::string& out) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterFontSubstitutions();
  SaveTo dialogs(QString::fromStdString(out));
  MainWindowSetup setup;
  setup.dialogs = &dialogs;
  setup.app_dir = folder;
  MainWindow window(setup);
  window.show();
  QApplication::processEvents();
  AwaitFileWork(window);  // list.txt
  const std::size_t before = ResidentBytes();

  Clock::time_point start = Clock::now();
  SearchAndWait(window);
  const double search_seconds = Seconds(Clock::now() - start);
  QApplication::processEvents();
  const std::size_t after = ResidentBytes();
  const std::size_t chains = window.results().lines().size();

  start = Clock::now();
  window.showResults();
  FindWidget<LineView>(window, "Memo_Result")->repaint();
  QApplication::processEvents();
  const double show_seconds = Seconds(Clock::now() - start);

  start = Clock::now();
  window.saveResults();
  AwaitFileWork(window);
  const double save_seconds = Seconds(Clock::now() - start);
  const double file_mb = static_cast<double>(std::filesystem::file_size(out)) / 1e6;

  std::printf("window: %s\n", FindWidget<ClickableLabel>(window, "L_Result")->text().toStdString().c_str());
  std::printf("  search %.2f s; held after the run %.1f MB = %.2f bytes per chain\n", search_seconds,
              static_cast<double>(after - before) / 1e6,
              chains > 0 ? static_cast<double>(after - before) / static_cast<double>(chains) : 0.0);
  std::printf("  結果表示 %.3f s (%zu lines)\n", show_seconds,
              FindWidget<LineView>(window, "Memo_Result")->lineCount());
  std::printf("  保存 %.2f s, %.0f MB, %.0f MB/s\n", save_seconds, file_mb, file_mb / save_seconds);
  std::fflush(stdout);
  return 0;
}

int Run(const Options& options, const char* self) {
  namespace fs = std::filesystem;
  const fs::path folder = options.folder.empty()
                              ? fs::temp_directory_path() / ("kototsuna-results-bench-" + std::to_string(getpid()))
                              : fs::path(options.folder);
  fs::create_directories(folder);
  const fs::path list = folder / "list.txt";
  std::ofstream(list, std::ios::binary) << LayeredList(options.layers, options.width);
  double chains = 1;
  for (int l = 0; l < options.layers; ++l) chains *= options.width;
  std::printf("list: %d layers of %d words, %.0f longest chains of %d words\n", options.layers, options.width, chains,
              options.layers);
  std::printf("(one run each; the machine is shared, so times vary by tens of percent)\n");

  const fs::path tool = fs::path(self).parent_path().parent_path().parent_path() / "tools" / "kototsuna-search";
  const fs::path tool_out = folder / "tool.txt";
  const ProcessRun lines = RunProcess({tool.string(), list.string()}, tool_out.string());
  const double tool_mb = static_cast<double>(fs::file_size(tool_out)) / 1e6;
  std::printf("kototsuna-search:        exit %d, %.2f s, %.0f MB written (%.0f MB/s), peak %.1f MB resident\n",
              lines.status, lines.seconds, tool_mb, tool_mb / lines.seconds, lines.peak_mb);
  const ProcessRun keys = RunProcess({tool.string(), "--keys", list.string()}, "/dev/null");
  std::printf("kototsuna-search --keys: exit %d, %.2f s, peak %.1f MB resident\n", keys.status, keys.seconds,
              keys.peak_mb);

  const fs::path window_out = folder / "window.txt";
  const ProcessRun window = RunProcess({self, "--window-child", folder.string(), window_out.string()}, "");
  std::printf("window process:          exit %d, %.2f s, peak %.1f MB resident\n", window.status, window.seconds,
              window.peak_mb);
  const bool same = window.status == 0 && SameBytes(tool_out.string(), window_out.string());
  std::printf("saved file against the tool's output: %s\n", same ? "byte-identical" : "DIFFERENT");
  if (options.folder.empty()) fs::remove_all(folder);
  return same && lines.status == 0 && keys.status == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kototsuna

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--window-child") == 0) {
    int qt_argc = 1;
    return kototsuna::WindowChild(qt_argc, argv, argv[2], argv[3]);
  }
  kototsuna::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--layers" && has_value) {
      options.layers = std::atoi(argv[++i]);
    } else if (arg == "--width" && has_value) {
      options.width = std::atoi(argv[++i]);
    } else if (arg == "--folder" && has_value) {
      options.folder = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--layers L] [--width W] [--folder DIR]\n", argv[0]);
      return 2;
    }
  }
  if (options.layers < 1 || options.layers > 10 || options.width < 1 || options.width > 32) {
    std::fprintf(stderr, "layers must be 1 to 10 and width 1 to 32\n");
    return 2;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  return kototsuna::Run(options, self.c_str());
}
