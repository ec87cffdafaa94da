// A piece of work on its own thread, owned by an object on the window's.
#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace kototsuna {

// How a run ended, besides what it found: the last thing it sends.
struct WorkerRunEnd {
  std::exception_ptr failure;  // null unless the run threw
  std::chrono::steady_clock::time_point ended;
};

// The thread of one run and the two things the window's thread and the run
// share: the stop flag, and calls the run waits for on the window's thread
// (a question, a test's hook). What the run shows goes out as the derived
// class's signals, queued to the window's thread in the order emitted.
//
// Destroying the object stops the run and waits for its thread; a call the
// run is waiting for is abandoned, so a window torn down mid-run never
// waits on itself. A derived class's destructor calls stopAndWait() first:
// its run uses what the derived class holds until its thread ends.
class WorkerRun : public QObject {
 public:
  explicit WorkerRun(QObject* parent);
  ~WorkerRun() override;

  // Starts the run on its own thread; call once.
  void start();
  // Set from any thread; the run obeys at its next look at the flag.
  void stop() { stop_.store(true, std::memory_order_relaxed); }
  bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }

 protected:
  // The work, on the run's thread; its last signal says how it ended.
  virtual void run() = 0;
  // Stops the run, gives up any call it waits for, and waits for its
  // thread to end; a run that never started or has ended returns at once.
  void stopAndWait();
  // Runs `call` on the thread that owns this object while the run's thread
  // waits. False when the object went away first and `call` never ran.
  bool callOnOwnerThread(const std::function<void()>& call);

  std::atomic<bool> stop_ = false;

 private:
  std::unique_ptr<QThread> thread_;
  std::mutex waiting_;
  std::condition_variable answered_;
  bool abandoned_ = false;
};

}  // namespace kototsuna
