/*
 * Runs the given work on the run's thread, keeps whatever it throws as the failure, and sends
 * finished() with the end time in either case.
 */
#include "ui/file_run.h"

#include <QMetaType>
#include <chrono>
#include <exception>
#include <utility>

namespace kototsuna {

FileRun::FileRun(Work work, std::size_t total_steps, QObject* parent) : WorkerRun(parent), work_(std::move(work)) {
  progress_.total = total_steps;
  // A queued connection can carry finished()'s argument across threads only when its type is
  // registered.
  qRegisterMetaType<WorkerRunEnd>();
}

void FileRun::run() {
  WorkerRunEnd end;
  try {
    work_(progress_);
  } catch (...) {
    end.failure = std::current_exception();
  }
  end.ended = std::chrono::steady_clock::now();
  emit finished(end);
}

}  // namespace kototsuna
