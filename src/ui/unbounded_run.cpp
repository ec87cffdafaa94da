#include "ui/unbounded_run.h"

#include <QMetaType>

#include "solver/chain_line.h"

namespace kototsuna {
namespace {

using Clock = std::chrono::steady_clock;

// Reports closer together than this are not passed on.
constexpr std::chrono::milliseconds kPassOnEvery(200);

}  // namespace

UnboundedRun::UnboundedRun(UnboundedRunInput input, QObject* parent) : WorkerRun(parent), input_(std::move(input)) {
  qRegisterMetaType<UnboundedProgress>();
  qRegisterMetaType<UnboundedRunEnd>();
}

void UnboundedRun::run() {
  UnboundedRunEnd end;
  SolverOptions options = input_.options;
  options.stop = &stop_;
  options.progress = [this](const SolverProgress& progress) { report(progress); };
  try {
    end.result = SolveLongestChain(input_.words, options);
    if (end.result.length > 0) end.chain_line = SolverChainLine(input_.words, end.result.chain);
  } catch (...) {
    end.failure = std::current_exception();
  }
  end.ended = Clock::now();
  emit finished(end);
}

// On the run's thread, the only one that reads or writes the report state.
void UnboundedRun::report(const SolverProgress& progress) {
  const Clock::time_point now = Clock::now();
  // Counting starts once the length is proven: the report that proves it
  // (best = bound), or the first count, whichever comes first. Counting
  // past its time gives a lower bound; the length is proven by then, so
  // the stop loses nothing else.
  const bool proven = progress.best_length > 0 && progress.best_length >= progress.upper_bound;
  if ((progress.phase == SolverPhase::kCounting || proven) && !counting_since_) counting_since_ = now;
  if (counting_since_ && std::chrono::duration<double>(now - *counting_since_).count() >= input_.count_seconds) stop();
  if (progress.phase == SolverPhase::kSearching || progress.phase != last_phase_ ||
      now - last_passed_on_ >= kPassOnEvery) {
    last_passed_on_ = now;
    last_phase_ = progress.phase;
    emit progressed({progress, counting_since_});
  }
  if (input_.poll_hook) callOnOwnerThread(input_.poll_hook);
}

}  // namespace kototsuna
