// A step of another thread's work that the test holds as long as it likes.
#pragma once

#include <condition_variable>
#include <mutex>

namespace kototsuna::testing {

// The thread that calls Hold() waits in it until the test calls Release();
// Held() tells the test that the thread has got there. Once released, the
// step stays released.
class HeldStep {
 public:
  void Hold() {
    std::unique_lock lock(mutex_);
    held_ = true;
    released_changed_.wait(lock, [&] { return released_; });
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    released_changed_.notify_all();
  }
  bool Held() {
    const std::lock_guard lock(mutex_);
    return held_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool held_ = false;
  bool released_ = false;
};

}  // namespace kototsuna::testing
