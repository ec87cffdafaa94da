// Child process runs of kototsuna-search for kototsuna-bench.
#include "tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace kototsuna::bench {

ToolRun RunTool(const std::vector<std::string>& args, double timeout_seconds, const std::string& scratch_dir) {
  using Clock = std::chrono::steady_clock;
  ToolRun run;
  const std::string error_path = scratch_dir + "/tool-stderr.txt";
  std::fflush(stdout);  // or the child would write the buffer out again
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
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
  // wait4 on this one child: its own peak memory, not the largest of all
  // children the bench ever ran.
  int status = 0;
  rusage usage{};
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
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.peak_rss_kb = usage.ru_maxrss;
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);

  std::ifstream errors(error_path, std::ios::binary);
  std::string line;
  while (std::getline(errors, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) run.last_error_line = line;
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
