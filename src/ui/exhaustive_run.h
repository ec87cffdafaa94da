// The exhaustive search (検索実行) as a run the window watches.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/chain_growth.h"
#include "engine/chain_lines.h"
#include "engine/search_forecast.h"
#include "engine/search_run.h"
#include "kana/word_ends.h"
#include "ui/worker_run.h"

namespace kototsuna {

// What an exhaustive run is given; the words are its own copy, so the list
// may change while it works.
struct ExhaustiveRunInput {
  std::vector<std::string> words;
  EndRules rules;
  ChainConditions conditions;
  std::chrono::steady_clock::time_point started;
  std::size_t memory_budget_bytes = 0;
  // Examined combinations per look at the stop flag.
  std::uint32_t poll_check_every = 256;
  // Runs on the window's thread at every look at the stop flag, while the
  // run waits for it (tests).
  std::function<void()> poll_hook;
};

struct ExhaustiveRunEnd : WorkerRunEnd {
  SearchRunResult result;
};

// Runs RunEngineSearch on its own thread and sends what it reports as
// signals, in the order reported; finished() comes last.
class ExhaustiveRun final : public WorkerRun {
  Q_OBJECT

 public:
  ExhaustiveRun(ExhaustiveRunInput input, QObject* parent);
  ~ExhaustiveRun() override { stopAndWait(); }

  // The bytes growth and its walk hold now, for the memory line where the
  // system does not tell the process's own figure.
  std::size_t growthBytes() const { return growth_bytes_.load(std::memory_order_relaxed); }

 signals:
  // The gauge's step and the phase label ("PHASE3  4通り検索中").
  void phaseShown(int gauge, const QString& caption);
  // PHASE1's word table as debug lines (Shift-JIS).
  void wordTableBuilt(const std::vector<std::string>& lines);
  // The forecast line ("予測: …") and the bytes the run holds outside growth.
  void forecastMade(const QString& text, std::size_t held_outside_growth);
  // The forecast's figures as PHASE1 made them, and each phase's count as
  // growth reports it (the chains of phase - 1 words), for the chart.
  void forecastFigures(const SearchForecast& forecast);
  void phaseCounted(int phase, double count);
  // Emitted on the window's thread while the run waits: `*proceed` is the
  // answer to the forecast's question, false unless set.
  void forecastQuestion(const QString& question, bool* proceed);
  // The output stage began: the result view may be used again.
  void outputStageEntered();
  // The walk to the longest chains kept `share` of them.
  void outputProgressed(double share);
  void fewResultLinesMade(const ChainLines& lines);
  void outcomeMade(const QString& text);
  void finished(const ExhaustiveRunEnd& end);

 private:
  class Reports;
  class Poll;
  void run() override;

  ExhaustiveRunInput input_;
  std::atomic<std::size_t> growth_bytes_ = 0;
};

}  // namespace kototsuna
