// The harness that runs the engine and the literal search side by side.
#include "reference/differential_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "engine/chain_growth.h"
#include "engine/stop_poll.h"
#include "kana/shift_jis.h"
#include "reference/drawn_conditions.h"
#include "texts/search_texts.h"

namespace kototsuna::differential {
namespace {

using Phases = std::vector<std::pair<int, std::string>>;
using Lines = std::vector<std::string>;

using testing::RecordingView;

// Asks for a stop at every poll once the view has shown phase `phase` (0:
// never), so a run ends at the first combination of that phase.
class StopAtPhase final : public StopPoll {
 public:
  // Keeps a reference, so the view must outlive the poll; in RunEngine the view belongs to the
  // caller's run.
  StopAtPhase(const RecordingView& view, int phase) : StopPoll(1), view_(view), phase_(phase) {}

 protected:
  // Reads the gauge afresh at each check. Comparing with >= matches the literal search's stop in
  // RunLiteral, so both sides stop by the same rule.
  bool Check() override { return phase_ != 0 && view_.LastGauge() >= phase_; }

 private:
  const RecordingView& view_;
  int phase_;
};

// RunBoth puts this text before a report to tell which way of running failed. The plain run has no
// heading.
const char* WayText(Way way) {
  switch (way) {
    case Way::kOneThread:
      return "";
    case Way::kSplit:
      return "with every phase on two threads:\n";
    case Way::kDepthFirst:
      return "depth first:\n";
    case Way::kDepthFirstOnTwo:
      return "depth first on two threads:\n";
  }
  return "";
}

}  // namespace

// Bits 1, 2, 4 and 8 switch on fold, katakana, long_vowel and skip_n, so 0 to 15 cover every
// combination; 5 gives fold with long_vowel.
EndRules RulesNumbered(int bits) {
  return EndRules{
      .fold = (bits & 1) != 0, .katakana = (bits & 2) != 0, .long_vowel = (bits & 4) != 0, .skip_n = (bits & 8) != 0};
}

std::string RulesText(const EndRules& rules) {
  std::string text;
  if (rules.fold) text += " fold";
  if (rules.katakana) text += " katakana";
  if (rules.long_vowel) text += " long_vowel";
  if (rules.skip_n) text += " skip_n";
  return text.empty() ? "no rules" : "rules" + text;
}

// Fills `run` in two steps: its view records calls while the search runs, and its result is set at
// the end. Pass a fresh run each time, since Differences expects call counts of exactly one.
void RunEngine(const std::vector<std::string>& items, const EndRules& rules, int stop_phase, Way way, EngineRun& run,
               const ChainConditions& conditions) {
  StopAtPhase poll(run.view, stop_phase);
  GrowthOptions options;
  options.conditions = conditions;
  // A limit of one parent makes two threads split even the smallest phases, which the engine's own
  // limit would leave whole. Depth-first is ruled out so that growth over states is what gets
  // tested. kOneThread keeps the default options apart from the conditions.
  if (way == Way::kSplit) {
    options.threads = 2;
    options.split_states = 1;
    options.depth_first = GrowthOptions::DepthFirst::kNever;
  } else if (way == Way::kDepthFirst || way == Way::kDepthFirstOnTwo) {
    options.threads = way == Way::kDepthFirst ? 1 : 2;
    // kAlways still gives way to the chooser's limit on words, so a list of 300 words runs as
    // growth here too.
    options.depth_first = GrowthOptions::DepthFirst::kAlways;
  }
  run.result = RunEngineSearch(items, rules, SearchObserver::Clock::time_point{}, run.view, poll, options);
}

// Copies the rules field by field into the literal search's own options. A rule added to EndRules
// must be added here as well, or the two searches would run under different rules.
literal::Trace RunLiteral(const std::vector<std::string>& items, const EndRules& rules, int stop_phase,
                          std::uint64_t cap, const ChainConditions& conditions) {
  literal::Options options;
  options.conditions = conditions;
  options.fold = rules.fold;
  options.katakana = rules.katakana;
  options.long_vowel = rules.long_vowel;
  options.skip_n = rules.skip_n;
  options.max_combinations = cap;
  // Left unset for stop phase 0, since a test of phase >= 0 would stop the search at its first
  // phase.
  if (stop_phase != 0) options.stop = [stop_phase](int phase) { return phase >= stop_phase; };
  return literal::LiteralSearch(items, options);
}

// An item as readable text when it is plain Shift-JIS, else as escaped bytes.
std::string Show(const std::string& bytes) {
  const std::string utf8 = ShiftJisToUtf8(bytes);
  // Text is shown only if it converts back to the very same bytes; otherwise two different items
  // could look alike in a report. A quote inside the text would blur where the item ends, so it
  // also forces bytes.
  if (Utf8ToShiftJis(utf8) == bytes && utf8.find('"') == std::string::npos) return "\"" + utf8 + "\"";
  std::string out = "bytes\"";
  // Unsigned, because a signed 0x82 would be widened to a negative int and print as FFFFFF82. Each
  // byte takes four characters and a terminator, which fits the buffer.
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += hex;
  }
  return out + "\"";
}

std::string ShowItems(const std::vector<std::string>& items) {
  std::string out = std::to_string(items.size()) + " items: ";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + Show(items[i]);
  return out;
}

namespace {

// The two searches have separate ending enums, so both overloads map to the same words and
// Differences compares those. Keep the spellings equal. GaveUp has no counterpart in the engine,
// and RunBoth returns before comparing such a run.
const char* EndingName(literal::Ending ending) {
  switch (ending) {
    case literal::Ending::kNoPair:
      return "NoPair";
    case literal::Ending::kExhausted:
      return "Exhausted";
    case literal::Ending::kFullLength:
      return "FullLength";
    case literal::Ending::kStopped:
      return "Stopped";
    case literal::Ending::kGaveUp:
      return "GaveUp";
  }
  return "?";
}

const char* EndingName(GrowthEnding ending) {
  switch (ending) {
    case GrowthEnding::kNoPair:
      return "NoPair";
    case GrowthEnding::kExhausted:
      return "Exhausted";
    case GrowthEnding::kFullLength:
      return "FullLength";
    case GrowthEnding::kStopped:
      return "Stopped";
  }
  return "?";
}

// Names the first difference of two line lists; `sjis` lines are shown as text.
void CompareLines(std::ostringstream& out, const char* what, const Lines& literal, const Lines& engine, bool sjis) {
  // Writes nothing when the lists are equal, which callers rely on: an empty report means
  // agreement.
  if (literal == engine) return;
  auto show = [sjis](const std::string& line) { return sjis ? Show(line) : "\"" + line + "\""; };
  out << what << ": literal has " << literal.size() << ", engine " << engine.size();
  // Runs to the end of the longer list, so a missing tail counts as a difference: literal {a, b}
  // against engine {a} reports index 1 with "(none)" for the engine.
  for (std::size_t i = 0; i < literal.size() || i < engine.size(); ++i) {
    if (i < literal.size() && i < engine.size() && literal[i] == engine[i]) continue;
    out << "; first difference at " << i << ": literal " << (i < literal.size() ? show(literal[i]) : "(none)")
        << ", engine " << (i < engine.size() ? show(engine[i]) : "(none)");
    break;
  }
  out << "\n";
}

// Every way the engine's run differs from the literal one; empty when they agree.
std::string Differences(const literal::Trace& literal, const EngineRun& engine) {
  // Each check adds to the same report and none returns early, so one failure shows everything
  // that differs.
  std::ostringstream out;
  const RecordingView& view = engine.view;
  if (view.tango_calls != 1) out << "TableBuilt called " << view.tango_calls << " times\n";
  CompareLines(out, "table lines", literal.tango_lines, view.tango_lines, true);
  if (literal.phases != view.phases) {
    out << "phases: literal";
    for (const auto& [gauge, label] : literal.phases) out << " (" << gauge << " \"" << label << "\")";
    out << "; engine";
    for (const auto& [gauge, label] : view.phases) out << " (" << gauge << " \"" << label << "\")";
    out << "\n";
  }
  // The string_view makes this compare characters; two plain const char* would compare addresses.
  if (std::string_view(EndingName(literal.ending)) != EndingName(engine.result.ending)) {
    out << "ending: literal " << EndingName(literal.ending) << ", engine " << EndingName(engine.result.ending) << "\n";
  }
  if (literal.longest_length != engine.result.longest_length) {
    out << "longest_length: literal " << literal.longest_length << ", engine " << engine.result.longest_length << "\n";
  }
  CompareLines(out, "keys", literal.keys, view.keys, false);
  // No call at all is accepted here, as a search without chains has none to hand over; the key
  // comparison above catches chains that were held back.
  if (view.keys_calls > 1) out << "LongestChainsFound called " << view.keys_calls << " times\n";
  if (!view.keys.empty() && view.keys_length != literal.longest_length) {
    out << "ChainSet::length " << view.keys_length << ", literal length " << literal.longest_length << "\n";
  }
  const std::vector<std::string> lines = testing::AllLines(engine.result.result_lines);
  CompareLines(out, "result lines", literal.result_lines, lines, true);
  // Lines read one at a time are the lines read in a row.
  for (std::size_t i = 0; i < lines.size(); i += 1 + lines.size() / 50) {
    if (engine.result.result_lines.Line(i) != lines[i]) out << "result line " << i << " differs when read alone\n";
  }
  if (literal.show_in_memo != (view.shown_calls > 0)) {
    out << "memo: literal " << (literal.show_in_memo ? "shows" : "does not show") << " the lines, engine "
        << (view.shown_calls > 0 ? "shows" : "does not show") << " them\n";
  }
  // memo_lines is read only after the view was shown lines. They must equal the literal result
  // lines, just as the returned ones do.
  if (view.shown_calls > 0) CompareLines(out, "memo lines", literal.result_lines, *view.memo_lines, true);
  if (view.outcome_calls != 1) out << "Finished called " << view.outcome_calls << " times\n";
  // The outcome reaches callers by two routes, the view and the result, and both must match. An
  // outcome the view never received differs from any text, even an empty one.
  if (literal.outcome_text != view.outcome || literal.outcome_text != OutcomeText(engine.result.outcome)) {
    out << "outcome: literal \"" << literal.outcome_text << "\", engine view \"" << view.outcome.value_or("")
        << "\", engine result \"" << OutcomeText(engine.result.outcome) << "\"\n";
  }
  // Reads as "the flag disagrees with whether the literal search found chains".
  if (view.has_results != !literal.keys.empty()) {
    out << "has_results: engine " << view.has_results << " with " << literal.keys.size() << " literal keys\n";
  }
  return out.str();
}

// What differs under conditions that rule every chain out before any
// search: both hand over nothing, and the engine says why.
std::string ConflictDifferences(const literal::Trace& literal, const EngineRun& engine) {
  std::ostringstream out;
  if (!literal.keys.empty()) out << "the literal search found " << literal.keys.size() << " chains\n";
  if (!engine.view.keys.empty()) out << "the engine found " << engine.view.keys.size() << " chains\n";
  // Only the start is compared, which leaves the engine free to add the reason. Phases and lines
  // are not compared in this case.
  if (!OutcomeText(engine.result.outcome).starts_with(kConditionsUnmetText)) {
    out << "outcome: engine \"" << OutcomeText(engine.result.outcome) << "\"\n";
  }
  return out.str();
}

}  // namespace

// Checks the engine's chains against the rules and conditions directly, without the literal
// search's results. Reports only the first bad chain; empty when there is none.
std::string UnmetByChains(const std::vector<std::string>& items, const EndRules& rules,
                          const ChainConditions& conditions, const EngineRun& engine) {
  const std::vector<std::string> lines = testing::AllLines(engine.result.result_lines);
  std::ostringstream out;
  // Keys are item numbers in slots of equal width, so the width must come from the same item count
  // the engine saw. At width 2, "0301" reads as items 3 and 1.
  const int width = SlotWidth(items.size());
  for (const std::string& key : engine.view.keys) {
    std::vector<int> chain;
    for (std::size_t at = 0; at + static_cast<std::size_t>(width) <= key.size();
         at += static_cast<std::size_t>(width)) {
      chain.push_back(std::stoi(key.substr(at, static_cast<std::size_t>(width))));
    }
    // A single word is no chain. The loop ends at the first broken link, which keeps the reason
    // for the report.
    bool links = chain.size() >= 2;
    for (std::size_t j = 0; j + 1 < chain.size() && links; ++j) {
      const WordEnds from = EndsOf(items[static_cast<std::size_t>(chain[j])], rules);
      const WordEnds to = EndsOf(items[static_cast<std::size_t>(chain[j + 1])], rules);
      // Both words must take part under the rules, the kana must meet after those rules are
      // applied, and a word may not follow itself.
      links = from.links() && to.links() && from.tail == to.head && chain[j] != chain[j + 1];
    }
    // MeetsConditions is asked only about chains that link.
    if (!links || !MeetsConditions(items, rules, conditions, chain)) {
      out << "chain " << key << (links ? " does not meet the conditions\n" : " does not link\n");
      break;
    }
  }
  return out.str();
}

// Names only the conditions that are set, with words as positions counted from 0 in the list that
// ShowItems prints.
std::string ConditionsText(const ChainConditions& conditions) {
  std::ostringstream out;
  if (conditions.first_item) out << " first " << *conditions.first_item;
  if (conditions.first_kana) out << " first_kana " << Show(*conditions.first_kana);
  if (conditions.last_item) out << " last " << *conditions.last_item;
  if (conditions.last_kana) out << " last_kana " << Show(*conditions.last_kana);
  for (const int item : conditions.excluded) out << " exclude " << item;
  for (const int item : conditions.required) out << " require " << item;
  return conditions.empty() ? "no conditions" : "conditions" + out.str();
}

// `check` answers nothing when the draw could not be compared, 0 when it was compared without
// finding chains, and otherwise the longest length. The tally keeps these apart, so a caller can
// tell whether enough draws meant something.
DrawTally CheckDrawnConditions(const std::string& name, const std::vector<std::string>& items, const EndRules& rules,
                               int seeds, const std::function<std::optional<int>(const ChainConditions&)>& check) {
  DrawTally tally;
  // HasFailure looks at the whole running test, so a failure before this call also means that no
  // draw is made.
  for (int seed = 1; seed <= seeds && !::testing::Test::HasFailure(); ++seed) {
    const ChainConditions conditions = literal::DrawConditions(items, rules, static_cast<std::uint32_t>(seed));
    SCOPED_TRACE(name + " seed " + std::to_string(seed) + ", " + ConditionsText(conditions));
    const std::optional<int> longest = check(conditions);
    // Adds 0 or 1: the bool counts the draws that gave an answer.
    tally.compared += longest.has_value();
    tally.with_chains += longest.value_or(0) > 0;
  }
  std::cout << name << ": " << tally.compared << " of " << seeds << " drawn conditions compared, " << tally.with_chains
            << " with chains\n";
  return tally;
}

// Runs the literal search once and the engine in four ways against that one trace, returning at
// the first way that differs. An empty answer means agreement or a literal search that gave up,
// and only `gave_up` tells them apart.
std::string RunBoth(const std::vector<std::string>& items, const EndRules& rules, int stop_phase, std::uint64_t cap,
                    bool* gave_up, const ChainConditions& conditions) {
  const literal::Trace literal = RunLiteral(items, rules, stop_phase, cap, conditions);
  if (literal.ending == literal::Ending::kGaveUp) {
    if (gave_up) *gave_up = true;
    return {};
  }
  // Written on this path too, so a caller's flag never keeps an old value.
  if (gave_up) *gave_up = false;
  // Conditions that contradict each other or the list are settled before any search, so the full
  // comparison of phases and lines does not apply to them.
  const bool conflict = FindConditionConflict(items, rules, conditions) != ConditionConflict::kNone;
  for (const Way way : {Way::kOneThread, Way::kSplit, Way::kDepthFirst, Way::kDepthFirstOnTwo}) {
    // New for each way, because the view adds up calls and would carry counts over from the way
    // before.
    EngineRun engine;
    RunEngine(items, rules, stop_phase, way, engine, conditions);
    std::string differences = conflict ? ConflictDifferences(literal, engine) : Differences(literal, engine);
    if (!conditions.empty()) differences += UnmetByChains(items, rules, conditions, engine);
    if (!differences.empty()) return WayText(way) + differences;
  }
  return {};
}

namespace {

// The conditions on a list without item `dropped`: later items move up
// one. Nothing when the conditions name it.
std::optional<ChainConditions> WithoutItem(ChainConditions conditions, int dropped) {
  // Renumbers one position, or answers false if it is the dropped item. With item 2 dropped, 1
  // stays, 5 becomes 4 and 2 fails. Conditions on kana name no position and need no change.
  auto moved = [dropped](int& item) {
    if (item == dropped) return false;
    if (item > dropped) --item;
    return true;
  };
  if (conditions.first_item && !moved(*conditions.first_item)) return std::nullopt;
  if (conditions.last_item && !moved(*conditions.last_item)) return std::nullopt;
  for (int& item : conditions.excluded) {
    if (!moved(item)) return std::nullopt;
  }
  for (int& item : conditions.required) {
    if (!moved(item)) return std::nullopt;
  }
  return conditions;
}

}  // namespace

// Drops items one at a time for as long as the searches still disagree. The list passed in must
// already disagree, since it comes back as it was if nothing can go. Items that a condition names
// stay.
Shrunk Shrink(std::vector<std::string> items, const EndRules& rules, int stop_phase, std::uint64_t cap,
              ChainConditions conditions) {
  // Passes repeat until one drops nothing, because an item that was needed earlier may be spare
  // once others are gone.
  bool dropped = true;
  while (dropped && items.size() > 2) {
    dropped = false;
    // Going from the back, an erased item shifts only positions already tried, so the next index
    // still names an untried item. Two items are kept, the fewest that can form a chain.
    for (std::size_t i = items.size(); i-- > 0 && items.size() > 2;) {
      const std::optional<ChainConditions> fewer = WithoutItem(conditions, static_cast<int>(i));
      if (!fewer) continue;
      std::vector<std::string> smaller = items;
      smaller.erase(smaller.begin() + static_cast<std::ptrdiff_t>(i));
      bool gave_up = false;
      // A run that gave up returns an empty report and so counts as agreement; the list never
      // shrinks to one that could not be compared.
      if (!RunBoth(smaller, rules, stop_phase, cap, &gave_up, *fewer).empty()) {
        items = std::move(smaller);
        // Must change together with the items, or the positions would name other words.
        conditions = *fewer;
        dropped = true;
      }
    }
  }
  return {std::move(items), std::move(conditions)};
}

// True means the searches were compared, not that they agreed: a disagreement is reported through
// ADD_FAILURE and still returns true. False means the literal search gave up, which lets callers
// count the lists that were too big.
bool ExpectAgreement(const std::vector<std::string>& items, const EndRules& rules, int stop_phase, std::uint64_t cap,
                     const ChainConditions& conditions) {
  bool gave_up = false;
  const std::string differences = RunBoth(items, rules, stop_phase, cap, &gave_up, conditions);
  if (gave_up) return false;
  if (!differences.empty()) {
    // Shrinking is done only after a failure, as each attempt can cost a literal search and four
    // engine runs.
    const Shrunk small = Shrink(items, rules, stop_phase, cap, conditions);
    ADD_FAILURE() << "engine and literal search disagree (" << RulesText(rules) << ", " << ConditionsText(conditions)
                  << ", stop phase " << stop_phase << ")\n"
                  << differences << "on " << ShowItems(items) << "\nsmallest such list: " << ShowItems(small.items)
                  << " with " << ConditionsText(small.conditions)
                  << "\nwhere: " << RunBoth(small.items, rules, stop_phase, cap, nullptr, small.conditions);
  }
  return true;
}

std::vector<std::string> Sjis(std::initializer_list<std::string_view> words) {
  std::vector<std::string> out;
  for (std::string_view word : words) out.push_back(Utf8ToShiftJis(word));
  return out;
}

// Kana units of the Shift-JIS hiragana block, ぁ (82 9F) to ゐ… (82 F0);
// ん (82 F1) is left out so that it can end a word that nothing follows.
std::vector<std::string> HiraganaUnits() {
  std::vector<std::string> units;
  // The range gives 82 units and stays clear of 7F, which is no trail byte. The braces build a
  // string of two characters; parentheses would read the first as a repeat count.
  for (int trail = 0x9F; trail <= 0xF0; ++trail) units.push_back(std::string{'\x82', static_cast<char>(trail)});
  return units;
}

}  // namespace kototsuna::differential
