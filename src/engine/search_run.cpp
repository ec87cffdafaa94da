// One search run: PHASE1, chain growth and the output stage.
#include "engine/search_run.h"

#include "engine/search_texts.h"
#include "engine/word_table.h"

namespace kototsuna {
namespace {

constexpr std::string_view kArrow = "\x81\xA8";  // "→" in Shift-JIS

}  // namespace

std::string ResultLine(const WordTable& table, const int* words, int length) {
  std::size_t size = length > 0 ? static_cast<std::size_t>(length - 1) * kArrow.size() : 0;
  for (int j = 0; j < length; ++j) size += table[static_cast<std::size_t>(words[j])].Word.size();
  std::string line;
  line.reserve(size);
  for (int j = 0; j < length; ++j) {
    if (j > 0) line += kArrow;
    line += table[static_cast<std::size_t>(words[j])].Word;
  }
  return line;
}

SearchRunResult RunEngineSearch(const std::vector<std::string>& items, bool fold,
                                SearchView::Clock::time_point started, SearchView& view,
                                StopPoll& poll, const GrowthOptions& options) {
  view.ShowPhase(1, PhaseLabel(1));
  const WordTable table(items, fold);
  std::vector<std::string> tango_lines;
  tango_lines.reserve(table.size());
  for (std::size_t n = 0; n < table.size(); ++n) tango_lines.push_back(table.TangoLine(n));
  view.ShowTangoLines(tango_lines);
  tango_lines = {};

  GrowthResult growth = GrowChains(table, view, poll, options);
  if (!growth.chains.empty()) view.ShowKeys(growth.chains);

  SearchRunResult result;
  result.ending = growth.ending;
  result.LongestLength = growth.LongestLength;
  result.peak_storage_bytes = growth.peak_storage_bytes;
  result.stored_chains = growth.stored_chains;

  view.ShowPhase(kGaugeMax - 1, std::string(kOutputStageText));
  view.BeginOutput();
  const int length = growth.chains.length();
  result.result_lines.reserve(growth.chains.size());
  growth.chains.ForEachChain(
      [&](const int* words) { result.result_lines.push_back(ResultLine(table, words, length)); });
  growth.chains = ChainSet();  // the chain lists are done with
  view.ShowPhase(kGaugeMax, std::string(kOutputStageText));
  result.show_in_memo = result.result_lines.size() < kResultMemoLimit;
  if (result.show_in_memo) view.ShowResultLines(result.result_lines);

  const SearchView::Clock::time_point ended = view.Now();
  std::string outcome = SummaryText(result.LongestLength, result.result_lines.size(),
                                    FormatElapsed(ended - started));
  if (result.result_lines.empty()) outcome = kNotFoundText;
  if (result.ending == GrowthEnding::kStopped) outcome = kStoppedText;
  result.outcome_text = outcome;
  view.ShowOutcome(outcome, !result.result_lines.empty());
  return result;
}

}  // namespace kototsuna
