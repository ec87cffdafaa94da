// Holds a window's file work on its run's thread until the test lets it go.
#pragma once

#include <condition_variable>
#include <mutex>

namespace kototsuna::testing {

// Pass() is the window's file work hook: while the gate is held, the work
// waits there, so that the test acts while a file is being read or written.
class FileWorkGate {
 public:
  void Hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // True once some work has come to the gate.
  bool Reached() {
    const std::lock_guard lock(mutex_);
    return reached_;
  }
  // On the run's thread.
  void Pass() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.wait(lock, [this] { return !held_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool reached_ = false;
};

}  // namespace kototsuna::testing
