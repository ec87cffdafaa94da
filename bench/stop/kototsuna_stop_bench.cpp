// kototsuna-stop-bench: how soon the exhaustive search obeys a stop, at
// points spread over every stage of a run.
//
// Two SKK samples are made at run time by scripts/make-word-list: 200 words
// (seed 30), whose search takes 1–3 s, and 230 words (seed 24), whose
// search runs about half a minute and ends with a long output walk (about
// 200 million longest chains). Each list is first searched without a stop,
// each way (the fastest of up to three runs), to learn how long the run
// takes and when each stage begins; the output walk's share is timed apart (growth counted alone,
// then its walk). Then stops are spread over that length, each in a run of
// its own, three ways taking turns at each point so that the machine's
// load weighs on all alike:
//
//  - in process: RunEngineSearch, whose poll reads a flag that another
//    thread sets at the point; from setting it to the return;
//  - command line: `kototsuna-search --keys --force` as a child, its
//    results drained from a pipe; SIGINT at the point; from the signal to
//    the child's exit, which must be status 130;
//  - window: a headless MainWindow's 検索実行 with a click on 中止 at the
//    point; from the click to the window unlocked again.
//
// The stage printed is the last one the run reported before the stop (the
// phase label, 結果出力中, or for the command line its first result bytes);
// a point after the last phase began and within the walk's timed length of
// the output stage is marked as the walk. A stop the run finished before
// reads "(done)". In process, "ran/wait" splits the latency as the kernel
// counted it for the run's thread: on a processor, and waiting for one
// (the machine is shared; a stop late only by waiting is the machine's).
//
//   kototsuna-stop-bench [--points N] [--repeats R] [--only 200|230]
//                        [--ways process,command,window] [--check-every N]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/chain_growth.h"
#include "engine/huge_page_heap.h"
#include "engine/memory_budget.h"
#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "engine/word_table.h"
#include "kana/word_ends.h"
#include "texts/search_texts.h"
#include "wordlist/word_list_file.h"

#ifdef KOTOTSUNA_STOP_BENCH_WINDOW
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "no_dialogs.h"
#include "support/find_widget.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/fonts.h"
#include "window_search.h"
#endif

namespace kototsuna::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }
Clock::duration Span(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Above this a stop is late.
constexpr double kLateSeconds = 0.1;

enum class Way { kProcess, kCommand, kWindow };
const char* WayName(Way way) {
  switch (way) {
    case Way::kProcess:
      return "process";
    case Way::kCommand:
      return "command";
    case Way::kWindow:
      return "window";
  }
  return "?";
}

struct BenchList {
  std::string name;
  std::string selection;  // make-word-list's arguments
  bool fold = false;
  std::string path;
  std::vector<std::string> items;
};

// When each stage of an unstopped run began, in seconds from its start,
// in the order they came; the run's length; and when the output stage
// began (after the walk), or negative.
struct Timeline {
  std::vector<std::pair<double, std::string>> stages;
  double length = 0;
  double output_at = -1;
  // When the walk had kept every longest chain, or negative: in process
  // LongestChainsFound, on the command line its first result bytes, in the
  // window the end of the run.
  double walk_end = -1;
  std::string last_phase;  // the last phase label: the walk follows it

  std::string StageAt(double t) const {
    std::string stage = "start";
    for (const auto& [at, name] : stages) {
      if (at <= t) stage = name;
    }
    return stage;
  }
};

// Where a stop asked at `t` landed, from what the run last reported then:
// the walk when that was the last phase or the output stage (which may
// begin before the walk or after it) and the walk's end was no more than
// the walk's length away.
std::string StageName(const std::string& reported, double t, const Timeline& reference, double walk_seconds) {
  if ((reported == reference.last_phase || reported == "output") && reference.walk_end >= 0 &&
      t >= reference.walk_end - walk_seconds && t <= reference.walk_end) {
    return "walk (" + reported + ")";
  }
  return reported;
}

std::string PhaseName(int phase) { return "PHASE" + std::to_string(phase); }

// ---- In process ----

// Records when each stage begins; its latest is read by the thread that
// sets the stop.
class StageView final : public SearchObserver {
 public:
  explicit StageView(Clock::time_point start) : start_(start) {}

  void PhaseStarted(int phase, const WideCount&) override { Enter(phase, PhaseName(phase)); }
  bool ProceedDespiteForecast(const SearchForecast&) override { return true; }
  void LongestChainsFound(const ChainSet&) override { timeline.walk_end = Seconds(Clock::now() - start_); }
  void OutputStep(int step) override { Enter(kMaxChainLength + step, step == 1 ? "output" : "output 2"); }

  int current() const { return current_.load(); }
  Timeline timeline;

  static std::string Name(int code) {
    if (code <= 0) return "start";
    if (code <= kMaxChainLength) return PhaseName(code);
    return code == kMaxChainLength + 1 ? "output" : "output 2";
  }

 private:
  void Enter(int code, std::string name) {
    const double at = Seconds(Clock::now() - start_);
    if (code == kMaxChainLength + 1) timeline.output_at = at;
    if (code <= kMaxChainLength) timeline.last_phase = name;
    timeline.stages.emplace_back(at, std::move(name));
    current_.store(code);
  }

  Clock::time_point start_;
  std::atomic<int> current_{0};
};

// Reads a flag another thread sets, every `check_every` examined
// combinations as the window's poll does.
class FlagPoll final : public StopPoll {
 public:
  FlagPoll(const std::atomic<bool>& stop, std::uint32_t check_every) : StopPoll(check_every), stop_(stop) {}

 protected:
  bool Check() override { return stop_.load(std::memory_order_relaxed); }

 private:
  const std::atomic<bool>& stop_;
};

struct StopResult {
  bool asked = false;       // the stop came before the run was over
  double latency = 0;       // seconds from the stop to the run's end
  // In process, of the latency: seconds the run's own thread ran, and
  // seconds it waited for a processor (negative when unknown). On a
  // shared machine the second tells a slow stop from a busy machine.
  double ran = -1;
  double waited = -1;
  std::string reported;     // the stage last reported when asked
  std::string outcome;      // "stopped", "finished", "exit 130", …
  bool obeyed = true;       // ended as a stop should (nothing handed over)
};

// What the kernel counted for thread `tid` of this process: seconds on a
// processor and seconds waiting for one.
struct ThreadTimes {
  double ran = -1;
  double waited = -1;
};
ThreadTimes ReadThreadTimes(pid_t tid) {
  ThreadTimes times;
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/schedstat";
  if (std::FILE* file = std::fopen(path.c_str(), "r")) {
    unsigned long long ran = 0;
    unsigned long long waited = 0;
    if (std::fscanf(file, "%llu %llu", &ran, &waited) == 2) {
      times.ran = static_cast<double>(ran) * 1e-9;
      times.waited = static_cast<double>(waited) * 1e-9;
    }
    std::fclose(file);
  }
  return times;
}

Timeline ReferenceInProcess(const BenchList& list, std::uint32_t check_every) {
  std::atomic<bool> never{false};
  FlagPoll poll(never, check_every);
  const Clock::time_point start = Clock::now();
  StageView view(start);
  const SearchRunResult result = RunEngineSearch(list.items, EndRules{.fold = list.fold}, start, view, poll);
  view.timeline.length = Seconds(Clock::now() - start);
  std::printf("  process: %.2f s, %zu longest chains of %d\n", view.timeline.length, result.result_lines.size(),
              result.longest_length);
  return view.timeline;
}

// Growth alone, then its output walk, each timed.
double WalkSeconds(const BenchList& list) {
  const WordTable table(list.items, EndRules{.fold = list.fold});
  GrowthOptions options;
  options.memory_budget_bytes = MemoryBudgetFromEnvironment();
  const Clock::time_point start = Clock::now();
  std::unique_ptr<CountedGrowth> counted = CountGrowth(table, options, UINT64_MAX);
  const Clock::time_point grown = Clock::now();
  if (!counted) return 0;
  SearchObserver quiet;
  NeverStop never;
  const GrowthResult walked = counted->Replay(quiet, never);
  const double walk = Seconds(Clock::now() - grown);
  std::printf("  growth counted alone %.2f s, then its walk (phases replayed) %.2f s: %zu chains\n",
              Seconds(grown - start), walk, walked.chains.size());
  return walk;
}

StopResult StopInProcess(const BenchList& list, double at, std::uint32_t check_every) {
  std::atomic<bool> stop{false};
  std::atomic<bool> returned{false};
  FlagPoll poll(stop, check_every);
  const Clock::time_point start = Clock::now();
  StageView view(start);
  StopResult stopped;
  Clock::time_point asked_at;
  const pid_t run_thread = gettid();
  ThreadTimes at_ask;
  std::thread stopper([&] {
    const Clock::time_point until = start + Span(at);
    while (!returned.load() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (returned.load()) return;
    stopped.reported = StageView::Name(view.current());
    at_ask = ReadThreadTimes(run_thread);
    asked_at = Clock::now();
    stop = true;
  });
  SearchRunResult result = RunEngineSearch(list.items, EndRules{.fold = list.fold}, start, view, poll);
  const Clock::time_point end = Clock::now();
  const ThreadTimes at_end = ReadThreadTimes(run_thread);
  returned = true;
  stopper.join();
  stopped.asked = stop.load();
  if (stopped.asked && at_ask.ran >= 0 && at_end.ran >= 0) {
    stopped.ran = at_end.ran - at_ask.ran;
    stopped.waited = at_end.waited - at_ask.waited;
  }
  stopped.latency = stopped.asked ? Seconds(end - asked_at) : 0;
  const bool was_stopped = result.ending == GrowthEnding::kStopped;
  stopped.outcome = was_stopped ? "stopped" : "finished";
  // A stop after the walk may still hand the lines over: the engine has
  // nothing left to stop then.
  stopped.obeyed = !was_stopped || result.result_lines.size() == 0;
  return stopped;
}

// ---- On the command line ----

struct CommandRun {
  double length = 0;
  int status = -1;  // exit status, or -1 after a signal
  int signal = 0;   // the signal that ended it
  std::string last_line;
  Timeline timeline;
  std::string reported;  // at the signal
  double latency = 0;
  bool signalled = false;
};

// Runs kototsuna-search --keys on the list, draining its results from a
// pipe; sends SIGINT `at` seconds after the start unless negative.
CommandRun RunCommand(const BenchList& list, double at) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  std::fflush(stdout);  // or the child would write the buffer out again
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    std::vector<std::string> args{KOTOTSUNA_SEARCH_TOOL, "--keys", "--force"};
    if (list.fold) args.emplace_back("--fold");
    args.push_back(list.path);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Woken the moment the child ends, where the kernel offers it.
  const int pid_fd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));

  CommandRun run;
  std::string reported = "start";
  std::string pending;  // a line of stderr not yet ended
  std::vector<char> buffer(1 << 20);
  bool out_open = true;
  bool err_open = true;
  bool exited = false;
  int status = 0;
  Clock::time_point signal_at;
  Clock::time_point exit_at;
  auto note_line = [&](std::string line, double t) {
    if (line.empty()) return;
    run.last_line = line;
    std::string stage;
    if (line.rfind("PHASE", 0) == 0) {
      stage = line.substr(0, line.find(' '));
      run.timeline.last_phase = stage;
    } else if (line == kOutputStageText) {
      stage = "output";
      run.timeline.output_at = t;
    } else {
      return;
    }
    run.timeline.stages.emplace_back(t, stage);
    reported = stage;
  };
  while (!exited) {
    const Clock::time_point now = Clock::now();
    int timeout_ms = 50;
    if (at >= 0 && !run.signalled) {
      const double until = at - Seconds(now - start);
      if (until <= 0) {
        run.reported = reported;
        signal_at = Clock::now();
        kill(child, SIGINT);
        run.signalled = true;
      } else {
        timeout_ms = std::min(timeout_ms, static_cast<int>(std::ceil(until * 1e3)));
      }
    }
    if (pid_fd < 0) timeout_ms = std::min(timeout_ms, 1);
    pollfd fds[3];
    nfds_t count = 0;
    if (out_open) fds[count++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[count++] = {err_pipe[0], POLLIN, 0};
    if (pid_fd >= 0) fds[count++] = {pid_fd, POLLIN, 0};
    poll(fds, count, timeout_ms);
    const double t = Seconds(Clock::now() - start);
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == pid_fd) continue;
      const ssize_t got = read(fds[i].fd, buffer.data(), buffer.size());
      if (got <= 0) {
        (fds[i].fd == out_pipe[0] ? out_open : err_open) = false;
        continue;
      }
      if (fds[i].fd == out_pipe[0]) {
        if (run.timeline.stages.empty() || run.timeline.stages.back().second != "writing") {
          if (run.timeline.walk_end < 0) run.timeline.walk_end = t;
          run.timeline.stages.emplace_back(t, "writing");
          reported = "writing";
        }
      } else {
        pending.append(buffer.data(), static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
          note_line(pending.substr(0, end), t);
          pending.erase(0, end + 1);
        }
      }
    }
    if (waitpid(child, &status, WNOHANG) == child) {
      exit_at = Clock::now();
      exited = true;
    }
  }
  // What the child wrote before it ended, down to its last line.
  for (const int fd : {out_pipe[0], err_pipe[0]}) {
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) {
      if (fd == err_pipe[0]) pending.append(buffer.data(), static_cast<std::size_t>(got));
    }
    close(fd);
  }
  for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
    note_line(pending.substr(0, end), Seconds(exit_at - start));
    pending.erase(0, end + 1);
  }
  if (pid_fd >= 0) close(pid_fd);
  run.length = Seconds(exit_at - start);
  run.timeline.length = run.length;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (run.signalled) run.latency = Seconds(exit_at - signal_at);
  return run;
}

StopResult StopCommand(const BenchList& list, double at) {
  const CommandRun run = RunCommand(list, at);
  StopResult stopped;
  stopped.asked = run.signalled;
  stopped.latency = run.latency;
  stopped.reported = run.reported;
  stopped.outcome = "exit " + std::to_string(run.status);
  if (run.signalled) {
    // Stopped in the search or in the writing, each says so last.
    stopped.obeyed = run.status == 130 && (run.last_line == kStoppedText || run.last_line == "結果の出力を中止しました");
  }
  if (run.signal == SIGINT) {
    // Before the tool takes Ctrl-C over (while it reads its list), the
    // signal ends it as it would any program: a stop all the same.
    stopped.outcome = "ended by SIGINT";
    stopped.obeyed = true;
  }
  return stopped;
}

// ---- In the window ----

#ifdef KOTOTSUNA_STOP_BENCH_WINDOW
using testing::FindWidget;

// The stage the phase label shows: "PHASE12", "output"; without a label,
// "start" before the run showed one and "unlocking" once its outcome came.
std::string WindowStage(const MainWindow& window) {
  const std::string text = FindWidget<ClickableLabel>(window, "L_Pro")->text().toStdString();
  if (text.rfind("PHASE", 0) == 0) return text.substr(0, text.find(' '));
  if (text == kOutputStageText) return "output";
  if (!text.empty()) return text;
  return FindWidget<ClickableLabel>(window, "L_Result")->text().toStdString() == kSearchingText ? "start" : "unlocking";
}

class WindowBench {
 public:
  WindowBench() {
    MainWindowSetup setup;
    setup.dialogs = &dialogs_;
    setup.app_dir = "/nonexistent-kototsuna-bench";  // no list.txt to read
    window_ = std::make_unique<MainWindow>(std::move(setup));
    window_->show();
    QApplication::processEvents();
  }

  void Load(const BenchList& list) {
    window_->document().Load(list.items, {});
    FindWidget<QCheckBox>(*window_, "CheckBox1")->setChecked(list.fold);
  }

  // A whole run, its stages read off the phase label every 2 ms.
  Timeline Reference() {
    Timeline timeline;
    std::string shown;
    const Clock::time_point start = Clock::now();
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const std::string stage = WindowStage(*window_);
      if (stage == shown) return;
      shown = stage;
      const double t = Seconds(Clock::now() - start);
      if (stage.rfind("PHASE", 0) == 0) timeline.last_phase = stage;
      if (stage == "output") timeline.output_at = t;
      timeline.stages.emplace_back(t, stage);
    });
    watch.start();
    SearchAndWait(*window_);
    watch.stop();
    timeline.length = Seconds(Clock::now() - start);
    timeline.walk_end = timeline.length;
    std::printf("  window: %.2f s, %zu result lines\n", timeline.length, window_->results().lines().size());
    return timeline;
  }

  StopResult Stop(double at) {
    StopResult stopped;
    Clock::time_point clicked_at;
    QTimer click;
    click.setSingleShot(true);
    click.setTimerType(Qt::PreciseTimer);
    QObject::connect(&click, &QTimer::timeout, [&] {
      stopped.reported = WindowStage(*window_);
      stopped.asked = true;
      clicked_at = Clock::now();
      FindWidget<QPushButton>(*window_, "SB2")->click();
    });
    click.start(static_cast<int>(std::lround(at * 1e3)));
    SearchAndWait(*window_);
    const Clock::time_point unlocked = Clock::now();
    click.stop();
    if (!FindWidget<QPushButton>(*window_, "SB1")->isEnabled())
      std::fputs("the window is still locked after its run\n", stderr);
    const bool was_stopped = FindWidget<ClickableLabel>(*window_, "L_Result")->text() ==
                             QString::fromUtf8(kStoppedText.data(), static_cast<qsizetype>(kStoppedText.size()));
    stopped.outcome = was_stopped ? "stopped" : "finished";
    stopped.obeyed = !was_stopped || window_->results().lines().empty();
    if (stopped.asked) stopped.latency = Seconds(unlocked - clicked_at);
    return stopped;
  }

 private:
  // A forecast far beyond the budget is searched anyway, as the command
  // line's --force does.
  NoDialogs dialogs_{true};
  std::unique_ptr<MainWindow> window_;
};
#endif

// ---- Points and the table ----

// `count` points over `reference`: one in PHASE1 (the table and the
// forecast), three in the walk, one in the output stage, the rest evenly
// over the run.
std::vector<double> Points(const Timeline& reference, double walk_seconds, int count) {
  std::vector<double> points;
  const double length = reference.length;
  double phase2_at = length;
  for (const auto& [at, name] : reference.stages) {
    if (name == "PHASE2") phase2_at = std::min(phase2_at, at);
  }
  if (count >= 8) {
    points.push_back(phase2_at / 2);
    if (reference.walk_end > 0 && walk_seconds > 0) {
      const double walk_from = std::max(0.0, reference.walk_end - walk_seconds);
      for (const double f : {0.2, 0.5, 0.8}) points.push_back(walk_from + f * (reference.walk_end - walk_from));
    }
    if (reference.output_at > 0) points.push_back((std::max(reference.output_at, reference.walk_end) + length) / 2);
  }
  const int even = count - static_cast<int>(points.size());
  for (int i = 0; i < even; ++i) points.push_back(length * (i + 0.5) / even);
  std::sort(points.begin(), points.end());
  return points;
}

struct Row {
  std::string list;
  Way way;
  double at;
  std::string stage;
  StopResult stop;
};

void PrintRow(const Row& row) {
  if (!row.stop.asked) {
    std::printf("%-14s %-8s %7.3f  %-20s %10s %13s  %s\n", row.list.c_str(), WayName(row.way), row.at, "-",
                "(done)", "", row.stop.outcome.c_str());
  } else {
    char times[32] = "";
    if (row.stop.ran >= 0) std::snprintf(times, sizeof times, "%.1f/%.1f", row.stop.ran * 1e3, row.stop.waited * 1e3);
    std::printf("%-14s %-8s %7.3f  %-20s %10.1f %13s  %s%s%s\n", row.list.c_str(), WayName(row.way), row.at,
                row.stage.c_str(), row.stop.latency * 1e3, times, row.stop.outcome.c_str(),
                row.stop.obeyed ? "" : " NOT AS A STOP SHOULD END",
                row.stop.latency > kLateSeconds ? "  LATE" : "");
  }
  std::fflush(stdout);
}

void PrintSummary(const std::vector<Row>& rows, const std::vector<BenchList>& lists, const std::vector<Way>& ways) {
  std::printf("\n== Summary: latency from the stop to the end of the run (ms)\n");
  std::printf("%-14s %-8s %6s %8s %8s %6s  %s\n", "list", "way", "stops", "worst", "median", "late", "late stages");
  for (const BenchList& list : lists) {
    for (const Way way : ways) {
      std::vector<double> latencies;
      std::map<std::string, int> late;
      int done = 0;
      int wrong = 0;
      for (const Row& row : rows) {
        if (row.list != list.name || row.way != way) continue;
        if (!row.stop.asked) {
          ++done;
          continue;
        }
        latencies.push_back(row.stop.latency);
        if (row.stop.latency > kLateSeconds) ++late[row.stage];
        if (!row.stop.obeyed) ++wrong;
      }
      if (latencies.empty()) continue;
      std::string stages;
      for (const auto& [stage, times] : late) stages += stage + " x" + std::to_string(times) + "; ";
      int late_count = 0;
      for (const double latency : latencies) late_count += latency > kLateSeconds;
      std::printf("%-14s %-8s %6zu %8.1f %8.1f %6d  %s%s%s\n", list.name.c_str(), WayName(way), latencies.size(),
                  *std::max_element(latencies.begin(), latencies.end()) * 1e3, Median(latencies) * 1e3, late_count,
                  stages.c_str(), done ? ("(" + std::to_string(done) + " ended before the stop) ").c_str() : "",
                  wrong ? (std::to_string(wrong) + " did not end as a stop") .c_str() : "");
    }
  }
}

struct Options {
  int points = 20;
  int repeats = 2;
  std::string only;
  std::vector<Way> ways{Way::kProcess, Way::kCommand, Way::kWindow};
  std::uint32_t check_every = 256;
};

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--points" && has_value) {
      options.points = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--repeats" && has_value) {
      options.repeats = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && has_value) {
      options.only = argv[++i];
    } else if (arg == "--check-every" && has_value) {
      options.check_every = static_cast<std::uint32_t>(std::max(1, std::atoi(argv[++i])));
    } else if (arg == "--ways" && has_value) {
      options.ways.clear();
      const std::string ways = argv[++i];
      if (ways.find("process") != std::string::npos) options.ways.push_back(Way::kProcess);
      if (ways.find("command") != std::string::npos) options.ways.push_back(Way::kCommand);
      if (ways.find("window") != std::string::npos) options.ways.push_back(Way::kWindow);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--points N] [--repeats R] [--only 200|230] [--ways process,command,window]"
                   " [--check-every N]\n",
                   argv[0]);
      std::exit(2);
    }
  }
#ifndef KOTOTSUNA_STOP_BENCH_WINDOW
  std::erase(options.ways, Way::kWindow);
#endif
  return options;
}

int Run(const Options& options) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kototsuna-stop-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<BenchList> lists;
  for (const auto& [name, selection] : {std::pair<std::string, std::string>{"skk 200 (30)", "--sample 200 --seed 30"},
                                        std::pair<std::string, std::string>{"skk 230 (24)", "--sample 230 --seed 24"}}) {
    if (!options.only.empty() && name.find(" " + options.only + " ") == std::string::npos) continue;
    BenchList list;
    list.name = name;
    list.selection = selection;
    lists.push_back(std::move(list));
  }
  for (BenchList& list : lists) {
    list.path = (dir / (std::to_string(&list - lists.data()) + ".txt")).string();
    const std::string command =
        std::string(KOTOTSUNA_MAKE_WORD_LIST) + " " + list.selection + " -o " + list.path + " 2>/dev/null";
    auto items = std::system(command.c_str()) == 0 ? ReadWordListFile(list.path) : std::nullopt;
    if (!items) {
      std::fprintf(stderr, "kototsuna-stop-bench: %s %s failed (is skkdic installed?)\n", KOTOTSUNA_MAKE_WORD_LIST,
                   list.selection.c_str());
      return 1;
    }
    list.items = std::move(*items);
  }
#ifdef KOTOTSUNA_STOP_BENCH_WINDOW
  std::optional<WindowBench> window;
  if (std::find(options.ways.begin(), options.ways.end(), Way::kWindow) != options.ways.end()) window.emplace();
#endif

  std::printf("== Stop latency of the exhaustive search: %d points per list and way, %d repetition(s);\n"
              "   in-process poll every %u combinations (the window's), the tool's own poll, the window's\n",
              options.points, options.repeats, options.check_every);
  std::vector<Row> rows;
  for (const BenchList& list : lists) {
    std::printf("\n%s: %s%s, %zu words\n", list.name.c_str(), list.selection.c_str(), list.fold ? " --fold" : "",
                list.items.size());
    const double walk_seconds = WalkSeconds(list);
    std::map<Way, Timeline> references;
    std::map<Way, std::vector<double>> points;
    for (const Way way : options.ways) {
#ifdef KOTOTSUNA_STOP_BENCH_WINDOW
      if (way == Way::kWindow) window->Load(list);
#endif
      // The fastest of up to three whole runs (while they take less than
      // 10 s together): a first run pays for cold memory, and a run slowed
      // by the machine would put the later points past the end of most
      // runs.
      Timeline reference;
      double spent = 0;
      for (int n = 0; n < 3 && spent < 10; ++n) {
        Timeline run;
        if (way == Way::kProcess) run = ReferenceInProcess(list, options.check_every);
        if (way == Way::kCommand) {
          const CommandRun command = RunCommand(list, -1);
          std::printf("  command: %.2f s, exit %d, %s\n", command.length, command.status, command.last_line.c_str());
          run = command.timeline;
        }
#ifdef KOTOTSUNA_STOP_BENCH_WINDOW
        if (way == Way::kWindow) run = window->Reference();
#endif
        spent += run.length;
        if (n == 0 || run.length < reference.length) reference = run;
      }
      std::printf("  %s stages:", WayName(way));
      for (const auto& [at, name] : reference.stages) std::printf(" %s@%.2f", name.c_str(), at);
      std::printf("\n");
      references[way] = reference;
      points[way] = Points(reference, walk_seconds, options.points);
    }
    std::printf("\n%-14s %-8s %7s  %-20s %10s %13s  %s\n", "list", "way", "at s", "stage", "latency ms",
                "ran/wait ms", "outcome");
    for (int r = 0; r < options.repeats; ++r) {
      for (int p = 0; p < options.points; ++p) {
        // The ways take turns at each point, in an order that turns too.
        for (std::size_t w = 0; w < options.ways.size(); ++w) {
          const Way way = options.ways[(w + static_cast<std::size_t>(p + r)) % options.ways.size()];
          const double at = points[way][static_cast<std::size_t>(p)];
          Row row{list.name, way, at, "", {}};
          if (way == Way::kProcess) row.stop = StopInProcess(list, at, options.check_every);
          if (way == Way::kCommand) row.stop = StopCommand(list, at);
#ifdef KOTOTSUNA_STOP_BENCH_WINDOW
          if (way == Way::kWindow) row.stop = window->Stop(at);
#endif
          row.stage = StageName(row.stop.reported, at, references[way], walk_seconds);
          PrintRow(row);
          rows.push_back(std::move(row));
        }
      }
    }
  }
  PrintSummary(rows, lists, options.ways);
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace
}  // namespace kototsuna::bench

int main(int argc, char** argv) {
  // As the window and the tool run: a stopped run's memory goes back to the
  // kernel in huge pages.
  kototsuna::RestartWithHugePageHeap(argv);
  const kototsuna::bench::Options options = kototsuna::bench::Parse(argc, argv);
#ifdef KOTOTSUNA_STOP_BENCH_WINDOW
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kototsuna::RegisterFontSubstitutions();
#endif
  return kototsuna::bench::Run(options);
}
