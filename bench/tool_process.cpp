// Child process runs of kototsuna-search for kototsuna-bench.
#include "tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace kototsuna::bench {
namespace {

// The high-water mark of a running process's resident memory, in KiB; 0
// once it has ended or when unreadable. Read from outside because the
// child's own ru_maxrss starts from the bench's size: a forked child counts
// the pages it shares with the bench, and exec keeps that figure (a bench
// that had run the large lists first showed 159 MB for a tool run of 19).
long ResidentHighWaterKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& args, double timeout_seconds, const std::string& scratch_dir) {
  using Clock = std::chrono::steady_clock;
  ToolRun run;
  const std::string error_path = scratch_dir + "/tool-stderr.txt";
  std::fflush(stdout);  // or the child would write the buffer out again
  // Closed by the child's exec: until then the child is a copy of the bench,
  // whose memory must not be sampled as the tool's.
  int exec_pipe[2];
  if (pipe2(exec_pipe, O_CLOEXEC) != 0) return run;
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) {
    close(exec_pipe[0]);
    close(exec_pipe[1]);
    return run;
  }
  if (child == 0) {
    close(exec_pipe[0]);
    const int null_fd = open("/dev/null", O_WRONLY);
    const int error_fd = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null_fd < 0 || error_fd < 0) _exit(127);
    dup2(null_fd, STDOUT_FILENO);
    dup2(error_fd, STDERR_FILENO);
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  run.started = true;
  close(exec_pipe[1]);
  char ignored;
  while (read(exec_pipe[0], &ignored, 1) < 0 && errno == EINTR) {
  }
  close(exec_pipe[0]);
  // wait4 on this one child: its own peak memory, not the largest of all
  // children the bench ever ran.
  int status = 0;
  rusage usage{};
  long sampled_peak_kb = 0;  // of the child after its exec, sampled as it runs
  const auto deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_seconds));
  while (true) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (Clock::now() >= deadline) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      run.timed_out = true;
      break;
    }
    sampled_peak_kb = std::max(sampled_peak_kb, ResidentHighWaterKb(child));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The samples miss at most the last few milliseconds' growth; a run too
  // short for any sample keeps wait4's figure, an upper bound.
  run.peak_rss_kb = sampled_peak_kb > 0 ? sampled_peak_kb : usage.ru_maxrss;
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);

  std::ifstream errors(error_path, std::ios::binary);
  std::string line;
  while (std::getline(errors, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      run.last_error_line = line;
      run.error_lines.push_back(line);
    }
    if (run.forecast_line.empty() && line.rfind("予測:", 0) == 0) run.forecast_line = line;
  }
  std::remove(error_path.c_str());
  return run;
}

std::string HowItEnded(const ToolRun& run, double timeout_seconds) {
  if (!run.started) return "could not start";
  char text[64];
  if (run.timed_out) {
    std::snprintf(text, sizeof text, "killed at the %.0f s timeout", timeout_seconds);
  } else if (run.signal != 0) {
    std::snprintf(text, sizeof text, "signal %d", run.signal);
  } else {
    std::snprintf(text, sizeof text, "exit %d", run.exit_status);
  }
  return text;
}

}  // namespace kototsuna::bench
