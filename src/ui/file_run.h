// Reading or writing a word list or result file as a run the window watches.
#pragma once

#include <QObject>
#include <cstddef>
#include <functional>

#include "ui/widgets/work_progress_box.h"
#include "ui/worker_run.h"

namespace kototsuna {

// Runs one piece of file work on its own thread and says when it is over.
// The work cannot be stopped: a file half read is of no use, and a write
// is whole or not at all, so the window waits for it to end.
class FileRun final : public WorkerRun {
  Q_OBJECT

 public:
  // Runs on the run's thread; counts its steps in the progress it is given.
  // It must touch nothing that the window's thread changes.
  using Work = std::function<void(WorkProgress& progress)>;

  // `total_steps` is 0 when the work cannot tell how far it has got.
  FileRun(Work work, std::size_t total_steps, QObject* parent);
  ~FileRun() override { stopAndWait(); }

  // Read from the window's thread while the run goes on.
  const WorkProgress& progress() const { return progress_; }

 signals:
  // The last signal: what the work threw, if it threw.
  void finished(const WorkerRunEnd& end);

 private:
  void run() override;

  Work work_;
  WorkProgress progress_;
};

}  // namespace kototsuna
