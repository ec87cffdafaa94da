// Runs kototsuna-search as a child process and reads its time, peak memory, status and last stderr line.
#pragma once

#include <string>
#include <vector>

namespace kototsuna::bench {

struct ToolRun {
  bool started = false;
  double seconds = 0;           // wall time from fork to its end
  bool timed_out = false;       // killed at the timeout
  int exit_status = -1;         // when it exited by itself
  int signal = 0;               // when a signal ended it
  long peak_rss_kb = 0;         // its own peak resident memory, from wait4
  std::string last_error_line;  // the last non-empty line it wrote to stderr
  std::string forecast_line;    // the first stderr line that begins with the forecast's label
  std::vector<std::string> error_lines;  // every non-empty stderr line, in order
};

// Runs `args` (args[0] the program) with stdout thrown away and stderr kept
// in a file under `scratch_dir`; kills it with SIGKILL after
// `timeout_seconds`.
ToolRun RunTool(const std::vector<std::string>& args, double timeout_seconds, const std::string& scratch_dir);

// "exit 0", "exit 1", "killed at the 60 s timeout" or "signal 9".
std::string HowItEnded(const ToolRun& run, double timeout_seconds);

}  // namespace kototsuna::bench
