/*
 * Starts the derived class's work on its own thread and lets that thread block on calls queued to
 * the owner's event loop.
 */
#include "ui/worker_run.h"

#include <QMetaObject>

namespace kototsuna {

WorkerRun::WorkerRun(QObject* parent) : QObject(parent) {}

WorkerRun::~WorkerRun() { stopAndWait(); }

void WorkerRun::stopAndWait() {
  stop();
  {
    const std::lock_guard lock(waiting_);
    abandoned_ = true;
  }
  answered_.notify_all();
  // Joining comes after abandoning: the run may be blocked on an answer that only the owner's
  // thread can give.
  if (thread_) thread_->wait();
}

void WorkerRun::start() {
  thread_.reset(QThread::create([this] { run(); }));
  thread_->start();
}

bool WorkerRun::callOnOwnerThread(const std::function<void()>& call) {
  std::unique_lock lock(waiting_);
  if (abandoned_) return false;
  bool done = false;
  // Posted to this object, so that its destruction drops the call with it.
  QMetaObject::invokeMethod(
      this,
      [this, &call, &done] {
        call();
        const std::lock_guard answered(waiting_);
        done = true;
        answered_.notify_all();
      },
      Qt::QueuedConnection);
  // Waiting releases the mutex, which the queued call needs before it can set done.
  answered_.wait(lock, [this, &done] { return done || abandoned_; });
  return done;
}

}  // namespace kototsuna
