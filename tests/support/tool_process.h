// kototsuna-search run as a separate process, for the tool's tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kototsuna::testing {

struct ToolRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // empty when only counted
  std::string err;
  std::uint64_t out_bytes = 0;
  std::uint64_t out_lines = 0;  // '\n' bytes
  // The most resident memory the child held, as the kernel counted it
  // (wait4's ru_maxrss).
  std::uint64_t peak_rss_bytes = 0;

  std::string LastErrLine() const {
    std::string trimmed = err;
    if (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    return trimmed.substr(trimmed.rfind('\n') + 1);
  }

  std::vector<std::string> ErrLines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(err.substr(start, end - start));
    }
    return lines;
  }
};

struct ToolOptions {
  // The most address space the child may hold, so that a search that runs
  // away fails instead of crowding the machine.
  rlim_t address_space = rlim_t{2} << 30;
  // Standard output is only counted, not kept (for outputs of gigabytes).
  bool count_only = false;
  // Sees standard output's byte count as it grows and may signal the child.
  std::function<void(std::uint64_t out_bytes, pid_t child)> on_out;
};

// Runs the tool with `args`. `on_err` sees standard error as it grows and
// may signal the child.
inline ToolRun RunTool(const std::vector<std::string>& args,
                       const std::function<void(const std::string& err, pid_t child)>& on_err = {},
                       const ToolOptions& options = {}) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
#ifndef __SANITIZE_ADDRESS__  // the sanitizer reserves far more address space
    const rlimit limit{options.address_space, options.address_space};
    setrlimit(RLIMIT_AS, &limit);
#endif
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    close(out_pipe[0]);
    close(err_pipe[0]);
    std::vector<char*> argv;
    std::string tool = KOTOTSUNA_SEARCH_TOOL;  // defined by the test's build
    argv.push_back(tool.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Says why on standard error, which the test shows with the status.
    const int error = errno;
    char message[] = "execv failed, errno 000\n";
    message[20] = static_cast<char>('0' + error / 100 % 10);
    message[21] = static_cast<char>('0' + error / 10 % 10);
    message[22] = static_cast<char>('0' + error % 10);
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  ToolRun run;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_count = 2;
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
        continue;
      }
      if (i == 0) {
        run.out_bytes += static_cast<std::uint64_t>(got);
        run.out_lines += static_cast<std::uint64_t>(std::count(buffer, buffer + got, '\n'));
        if (!options.count_only) run.out.append(buffer, static_cast<std::size_t>(got));
        if (options.on_out) options.on_out(run.out_bytes, child);
      } else {
        run.err.append(buffer, static_cast<std::size_t>(got));
        if (on_err) on_err(run.err, child);
      }
    }
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.peak_rss_bytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// A test with a folder of its own for word list files, removed afterwards.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kototsuna-tool-test-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes `bytes` to a file of the test's own and returns its path.
  std::string File(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::filesystem::path dir_;
};

}  // namespace kototsuna::testing
