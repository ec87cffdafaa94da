// The engine against the literal search, on hand-made and generated lists.
//
// Both runs see the same items; they must agree on everything the window
// would show: table lines, every gauge step and label, how growth ended,
// the chain length, every key in order, the result lines, whether the memo
// shows them and the outcome text. A disagreement is shrunk, word by word,
// to a smallest list that still shows it, and that list is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/chain_growth.h"
#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "kana/shift_jis.h"
#include "reference/literal_search.h"
#include "support/recording_view.h"
#include "texts/search_texts.h"

namespace kototsuna {
namespace {

using Phases = std::vector<std::pair<int, std::string>>;
using Lines = std::vector<std::string>;

using testing::RecordingView;

// Asks for a stop at every poll once the view has shown phase `phase` (0:
// never), so a run ends at the first combination of that phase.
class StopAtPhase final : public StopPoll {
 public:
  StopAtPhase(const RecordingView& view, int phase) : StopPoll(1), view_(view), phase_(phase) {}

 protected:
  bool Check() override { return phase_ != 0 && view_.LastGauge() >= phase_; }

 private:
  const RecordingView& view_;
  int phase_;
};

struct EngineRun {
  SearchRunResult result;
  RecordingView view{SearchObserver::Clock::time_point{}};
};

// How the engine is made to count: its own choice on one thread; every
// phase over states shared between two threads, however small; or depth
// first from PHASE3 on (lists of up to 256 words), on one thread or two.
enum class Way { kOneThread, kSplit, kDepthFirst, kDepthFirstOnTwo };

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

// The sixteen sets of end rules, numbered by their bits: fold 1, katakana 2,
// long_vowel 4, skip_n 8.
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

void RunEngine(const std::vector<std::string>& items, const EndRules& rules, int stop_phase, Way way, EngineRun& run) {
  StopAtPhase poll(run.view, stop_phase);
  GrowthOptions options;
  if (way == Way::kSplit) {
    options.threads = 2;
    options.split_states = 1;
    options.depth_first = GrowthOptions::DepthFirst::kNever;
  } else if (way == Way::kDepthFirst || way == Way::kDepthFirstOnTwo) {
    options.threads = way == Way::kDepthFirst ? 1 : 2;
    options.depth_first = GrowthOptions::DepthFirst::kAlways;
  }
  run.result = RunEngineSearch(items, rules, SearchObserver::Clock::time_point{}, run.view, poll, options);
}

literal::Trace RunLiteral(const std::vector<std::string>& items, const EndRules& rules, int stop_phase,
                          std::uint64_t cap) {
  literal::Options options;
  options.fold = rules.fold;
  options.katakana = rules.katakana;
  options.long_vowel = rules.long_vowel;
  options.skip_n = rules.skip_n;
  options.max_combinations = cap;
  if (stop_phase != 0) options.stop = [stop_phase](int phase) { return phase >= stop_phase; };
  return literal::LiteralSearch(items, options);
}

// An item as readable text when it is plain Shift-JIS, else as escaped bytes.
std::string Show(const std::string& bytes) {
  const std::string utf8 = ShiftJisToUtf8(bytes);
  if (Utf8ToShiftJis(utf8) == bytes && utf8.find('"') == std::string::npos) return "\"" + utf8 + "\"";
  std::string out = "bytes\"";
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
  if (literal == engine) return;
  auto show = [sjis](const std::string& line) { return sjis ? Show(line) : "\"" + line + "\""; };
  out << what << ": literal has " << literal.size() << ", engine " << engine.size();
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
  if (std::string_view(EndingName(literal.ending)) != EndingName(engine.result.ending)) {
    out << "ending: literal " << EndingName(literal.ending) << ", engine " << EndingName(engine.result.ending) << "\n";
  }
  if (literal.longest_length != engine.result.longest_length) {
    out << "longest_length: literal " << literal.longest_length << ", engine " << engine.result.longest_length << "\n";
  }
  CompareLines(out, "keys", literal.keys, view.keys, false);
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
  if (view.shown_calls > 0) CompareLines(out, "memo lines", literal.result_lines, *view.memo_lines, true);
  if (view.outcome_calls != 1) out << "Finished called " << view.outcome_calls << " times\n";
  if (literal.outcome_text != view.outcome || literal.outcome_text != OutcomeText(engine.result.outcome)) {
    out << "outcome: literal \"" << literal.outcome_text << "\", engine view \"" << view.outcome.value_or("")
        << "\", engine result \"" << OutcomeText(engine.result.outcome) << "\"\n";
  }
  if (view.has_results != !literal.keys.empty()) {
    out << "has_results: engine " << view.has_results << " with " << literal.keys.size() << " literal keys\n";
  }
  return out.str();
}

// Runs both; empty when they agree or when the literal run passed `cap`
// (then `gave_up` is set).
std::string RunBoth(const std::vector<std::string>& items, const EndRules& rules, int stop_phase, std::uint64_t cap,
                    bool* gave_up = nullptr) {
  const literal::Trace literal = RunLiteral(items, rules, stop_phase, cap);
  if (literal.ending == literal::Ending::kGaveUp) {
    if (gave_up) *gave_up = true;
    return {};
  }
  if (gave_up) *gave_up = false;
  for (const Way way : {Way::kOneThread, Way::kSplit, Way::kDepthFirst, Way::kDepthFirstOnTwo}) {
    EngineRun engine;
    RunEngine(items, rules, stop_phase, way, engine);
    const std::string differences = Differences(literal, engine);
    if (!differences.empty()) return WayText(way) + differences;
  }
  return {};
}

// Drops words one at a time while the disagreement stays, so the report
// names a list small enough to work through by hand.
std::vector<std::string> Shrink(std::vector<std::string> items, const EndRules& rules, int stop_phase,
                                std::uint64_t cap) {
  bool dropped = true;
  while (dropped && items.size() > 2) {
    dropped = false;
    for (std::size_t i = items.size(); i-- > 0 && items.size() > 2;) {
      std::vector<std::string> smaller = items;
      smaller.erase(smaller.begin() + static_cast<std::ptrdiff_t>(i));
      bool gave_up = false;
      if (!RunBoth(smaller, rules, stop_phase, cap, &gave_up).empty()) {
        items = std::move(smaller);
        dropped = true;
      }
    }
  }
  return items;
}

// Compares one list; on a disagreement fails with the differences and the
// shrunk list. Returns false when the literal run gave up.
bool ExpectAgreement(const std::vector<std::string>& items, const EndRules& rules, int stop_phase = 0,
                     std::uint64_t cap = 0) {
  bool gave_up = false;
  const std::string differences = RunBoth(items, rules, stop_phase, cap, &gave_up);
  if (gave_up) return false;
  if (!differences.empty()) {
    const std::vector<std::string> small = Shrink(items, rules, stop_phase, cap);
    ADD_FAILURE() << "engine and literal search disagree (" << RulesText(rules) << ", stop phase " << stop_phase
                  << ")\n"
                  << differences << "on " << ShowItems(items) << "\nsmallest such list: " << ShowItems(small)
                  << "\nwhere: " << RunBoth(small, rules, stop_phase, cap);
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
  for (int trail = 0x9F; trail <= 0xF0; ++trail) units.push_back(std::string{'\x82', static_cast<char>(trail)});
  return units;
}

// 31 words in one line, あい→いう→…→みむ, so chains run past 24 words.
std::vector<std::string> LongLine() {
  const std::vector<std::string> units =
      Sjis({"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た",
            "ち", "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み"});
  std::vector<std::string> items;
  for (std::size_t i = 0; i + 1 < units.size(); ++i) items.push_back(units[i] + units[i + 1]);
  return items;
}

std::vector<std::string> Repeat(std::vector<std::string> items, std::size_t count, const std::string& word) {
  items.insert(items.end(), count, word);
  return items;
}

struct NamedList {
  const char* name;
  std::vector<std::string> items;
  EndRules rules;
};

std::ostream& operator<<(std::ostream& os, const NamedList& c) { return os << c.name; }

class HandMadeListTest : public ::testing::TestWithParam<NamedList> {};

TEST_P(HandMadeListTest, EngineAgreesWithLiteral) { EXPECT_TRUE(ExpectAgreement(GetParam().items, GetParam().rules)); }

std::vector<NamedList> HandMadeLists() {
  const std::string dead_end = Utf8ToShiftJis("あん");
  std::vector<std::string> wide_pair(101, dead_end);
  wide_pair[0] = Utf8ToShiftJis("しか");
  wide_pair[100] = Utf8ToShiftJis("かし");
  std::vector<std::string> wide_left_out = wide_pair;
  wide_left_out[50] = Utf8ToShiftJis("かン");
  wide_left_out[51] = Utf8ToShiftJis("ンか");
  const std::vector<std::string> loanwords =
      Sjis({"スーパー",   "パーティー", "ティッシュ",   "ユーザー", "ザクロ",         "ロンドン", "ラーメン", "メロン",
            "ンジャメナ", "ナイフ",     "ふえ",         "エア",     "アイスクリーム", "ムービー", "ビール",   "ルーペ",
            "ペン",       "ーー",       "ヴァイオリン", "ヵ月",     "ヶ所",           "ショー",   "よーヨー"});
  constexpr EndRules kPlain{};
  constexpr EndRules kFolded{.fold = true};
  constexpr EndRules kAll{.fold = true, .katakana = true, .long_vowel = true, .skip_n = true};
  std::vector<std::string> shifted_line = LongLine();
  shifted_line.insert(shifted_line.begin(), 90, dead_end);
  return {
      {"WorkedExample", Sjis({"りす", "すずめ", "めだか", "かめ"}), kPlain},
      {"WorkedExampleFolded", Sjis({"りす", "すずめ", "めだか", "かめ"}), kFolded},
      {"MutualPair", Sjis({"しか", "かし"}), kPlain},
      {"NoPair", Sjis({"あい", "うえ", "おか"}), kPlain},
      {"SelfLinkedWordsOnly", Sjis({"かか", "ささ", "たた"}), kFolded},
      {"ShortItemsOnly", {"", "", "a", "a"}, kPlain},
      {"ShortItemsAmongWords", {"", Utf8ToShiftJis("か"), "a", Utf8ToShiftJis("かい"), Utf8ToShiftJis("いか")}, kPlain},
      {"FoldedEndsJoin", Sjis({"ざんしょ", "よる"}), kFolded},
      {"UnfoldedEndsStayApart", Sjis({"ざんしょ", "よる"}), kPlain},
      {"EqualWordsAreTwoWords", Sjis({"かか", "かか", "かか"}), kPlain},
      {"NineHundredNinetyNineChains", Repeat(Repeat({}, 37, Utf8ToShiftJis("あい")), 27, Utf8ToShiftJis("いう")),
       kPlain},
      {"OneThousandChains", Repeat(Repeat({}, 40, Utf8ToShiftJis("あい")), 25, Utf8ToShiftJis("いう")), kPlain},
      {"FullLength", LongLine(), kPlain},
      {"FullLengthFourDigitSlots", shifted_line, kFolded},
      {"FourDigitSlots", wide_pair, kPlain},
      {"LoanwordsEveryRule", loanwords, kAll},
      {"LoanwordsKatakanaAndLongVowel", loanwords, EndRules{.katakana = true, .long_vowel = true}},
      {"LoanwordsNoRules", loanwords, kPlain},
      {"MarksAndMarksAlone", Sjis({"ーー", "ー", "～", "ーあ", "あー", "あ～ー", "a\u30FC"}),
       EndRules{.long_vowel = true}},
      {"LeftOutAmongFourDigitSlots", wide_left_out, EndRules{.katakana = true, .skip_n = true}},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, HandMadeListTest, ::testing::ValuesIn(HandMadeLists()),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop once the run reaches a phase: both must end there, show the same
// phases up to it and then report the stop.
struct StopCase {
  const char* name;
  std::vector<std::string> items;
  int stop_phase;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) { return os << c.name; }

class StopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopTest, BothStopInTheSamePhase) {
  const StopCase& c = GetParam();
  const literal::Trace literal = RunLiteral(c.items, EndRules{}, c.stop_phase, 0);
  ASSERT_EQ(literal.ending, literal::Ending::kStopped) << "the list never reaches phase " << c.stop_phase;
  ASSERT_EQ(literal.phases.size(), static_cast<std::size_t>(c.stop_phase) + 2);
  EXPECT_EQ(literal.outcome_text, "検索を中止しました");
  EXPECT_TRUE(ExpectAgreement(c.items, EndRules{}, c.stop_phase));
}

INSTANTIATE_TEST_SUITE_P(Cases, StopTest,
                         ::testing::Values(StopCase{"PhaseTwo", Sjis({"りす", "すずめ", "めだか", "かめ"}), 2},
                                           StopCase{"PhaseFour", Sjis({"りす", "すずめ", "めだか", "かめ"}), 4},
                                           StopCase{"PhaseFive", Sjis({"りす", "すずめ", "めだか", "かめ"}), 5},
                                           StopCase{"PhaseSeventeenOfALongLine", LongLine(), 17},
                                           StopCase{"PhaseTwentyFour", LongLine(), 24}),
                         [](const auto& info) { return std::string(info.param.name); });

// A family of generated lists. Each word gets a head unit from `ends` and,
// with a probability chosen so that a word has about `followers` possible
// next words, a tail from `ends` too; otherwise it ends in ん (or one of
// `dead_ends`) and nothing can follow it. Folding merges units of `ends`,
// so folded lists are denser; katakana lists link more under the katakana
// rule, and final marks link more under the long vowel rule.
struct Family {
  const char* name;
  int lists;
  std::size_t min_n;
  std::size_t max_n;
  std::vector<std::string> ends;
  double followers;
  int short_percent;        // empty, one-byte and one-unit items
  int single_byte_percent;  // a one-byte character put into a word
  int duplicate_percent;    // a copy of an earlier item
  // Families of katakana lists compare each list under all sixteen sets
  // of rules; the others under one, chosen by the seed.
  bool every_rule_set = false;
  std::vector<std::string> middles = {};    // empty: hiragana
  std::vector<std::string> dead_ends = {};  // empty: ん
  int final_marks_percent = 0;              // one or two ー or ～ after the tail
  int marks_only_percent = 0;               // an item of ー and ～ alone
};

std::ostream& operator<<(std::ostream& os, const Family& f) { return os << f.name; }

// Lists where the literal search examines more combinations than this are
// not compared; it keeps each literal run to a fraction of a second.
constexpr std::uint64_t kCombinationCap = 10'000'000;

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  std::vector<std::string> List(const Family& family) {
    const std::size_t n = family.min_n + Below(family.max_n - family.min_n + 1);
    const double link_chance =
        std::min(1.0, family.followers * static_cast<double>(family.ends.size()) / static_cast<double>(n));
    static const std::vector<std::string> hiragana = HiraganaUnits();
    static const std::vector<std::string> marks = {"\x81\x5B", "\x81\x60"};  // ー ～
    const std::vector<std::string>& middles = family.middles.empty() ? hiragana : family.middles;
    std::vector<std::string> items;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t roll = Below(100);
      // Families without marks draw nothing for them, so their lists stay as they were.
      if (family.marks_only_percent > 0 && Below(100) < static_cast<std::uint32_t>(family.marks_only_percent)) {
        std::string marks_only;
        for (std::uint32_t m = 1 + Below(3); m > 0; --m) marks_only += Pick(marks);
        items.push_back(marks_only);
        continue;
      }
      if (roll < static_cast<std::uint32_t>(family.short_percent)) {
        const std::string shorts[] = {"", "a", "\xB1", Pick(family.ends)};  // \xB1: half-width ｱ
        items.push_back(shorts[Below(4)]);
        continue;
      }
      if (!items.empty() && roll < static_cast<std::uint32_t>(family.short_percent + family.duplicate_percent)) {
        items.push_back(items[Below(items.size())]);
        continue;
      }
      std::string word = Pick(family.ends);
      for (std::uint32_t m = Below(3); m > 0; --m) word += Pick(middles);
      if (Chance(link_chance)) {
        word += Pick(family.ends);
      } else {
        word += family.dead_ends.empty() ? std::string("\x82\xF1") : Pick(family.dead_ends);  // ん
      }
      if (family.final_marks_percent > 0 && Below(100) < static_cast<std::uint32_t>(family.final_marks_percent)) {
        for (std::uint32_t m = 1 + Below(2); m > 0; --m) word += Pick(marks);
      }
      if (Below(100) < static_cast<std::uint32_t>(family.single_byte_percent)) {
        const char single = Below(2) ? static_cast<char>('a' + Below(26)) : static_cast<char>(0xB1 + Below(45));
        const std::size_t at = Below(3) == 0 ? 0 : Below(2) ? word.size() : 2;
        word.insert(word.begin() + static_cast<std::ptrdiff_t>(at), single);
      }
      items.push_back(word);
    }
    return items;
  }

 private:
  std::uint32_t Below(std::size_t bound) { return static_cast<std::uint32_t>(rng_() % bound); }
  bool Chance(double p) { return static_cast<double>(rng_()) < p * 4294967296.0; }
  const std::string& Pick(const std::vector<std::string>& from) { return from[Below(from.size())]; }

  std::mt19937 rng_;  // its output sequence is fixed by the standard, so seeds reproduce anywhere
};

class GeneratedListTest : public ::testing::TestWithParam<Family> {};

TEST_P(GeneratedListTest, EngineAgreesWithLiteral) {
  const Family& family = GetParam();
  int compared = 0;  // runs compared, a list under one set of rules each
  int runs = 0;
  for (int seed = 1; seed <= family.lists; ++seed) {
    Generator generator(static_cast<std::uint32_t>(seed));
    const std::vector<std::string> items = generator.List(family);
    if (family.every_rule_set) {
      for (int bits = 0; bits < 16 && !HasFailure(); ++bits) {
        const EndRules rules = RulesNumbered(bits);
        SCOPED_TRACE(std::string(family.name) + " seed " + std::to_string(seed) + ", " + RulesText(rules));
        ++runs;
        if (ExpectAgreement(items, rules, 0, kCombinationCap)) ++compared;
      }
    } else {
      // Odd seeds fold, as they did before the other rules came; the seed's
      // next bits choose those.
      const EndRules rules = RulesNumbered(seed % 16);
      SCOPED_TRACE(std::string(family.name) + " seed " + std::to_string(seed) + ", " + RulesText(rules));
      ++runs;
      if (ExpectAgreement(items, rules, 0, kCombinationCap)) ++compared;
    }
    if (HasFailure()) break;  // one shrunk disagreement says more than many
  }
  std::cout << family.name << ": " << compared << " of " << runs << " runs compared\n";
  if (!HasFailure()) {
    EXPECT_GE(compared * 4, runs * 3) << "too many lists were too big to compare";
  }
}

std::vector<Family> Families() {
  // Units that folding merges: が→か, ゃ→や, っ→つ, ぁ→あ and so on.
  const std::vector<std::string> foldable =
      Sjis({"か", "が", "さ", "ざ", "た", "だ", "は", "ば", "ぱ", "や", "ゃ", "つ", "っ", "よ", "ょ", "あ", "ぁ"});
  const std::vector<std::string> hiragana = HiraganaUnits();
  const std::vector<std::string> few = Sjis({"か", "が", "さ"});
  const std::vector<std::string> mixed_ends =
      Sjis({"か", "カ", "が", "ガ", "ヵ", "け", "ケ", "ヶ", "う", "ウ", "ヴ", "あ", "ア", "ァ",
            "ぁ", "つ", "ツ", "ッ", "っ", "や", "ヤ", "ャ", "ゃ", "ん", "ン", "ー", "ワ", "ヮ"});
  // Most wide lists' words end in ん or ン: heads of ん would link them all.
  std::vector<std::string> mixed_ends_but_n = mixed_ends;
  std::erase_if(mixed_ends_but_n, [](const std::string& end) { return end == "\x82\xF1" || end == "\x83\x93"; });
  const std::vector<std::string> few_mixed_ends = Sjis({"か", "カ", "ガ", "ヵ", "う", "ヴ", "ん", "ン", "ッ"});
  const std::vector<std::string> n_ends = Sjis({"ん", "ン"});
  std::vector<std::string> katakana_middles = Sjis({"ー", "あ", "ん", "っ"});
  for (int trail = 0x40; trail <= 0x96; ++trail) {
    if (trail != 0x7F) katakana_middles.push_back(std::string{'\x83', static_cast<char>(trail)});
  }
  return {
      {"SparseHiragana", 80, 2, 100, hiragana, 0.8, 0, 0, 0},
      {"DenseFoldable", 80, 2, 60, foldable, 1.3, 0, 0, 0},
      {"SmallDenseLists", 60, 2, 10, few, 3.0, 0, 0, 10},
      {"FourDigitSlots", 30, 101, 300, hiragana, 0.8, 2, 2, 5},
      {"OddItems", 60, 2, 100, foldable, 0.8, 15, 20, 15},
      {"ManyDuplicates", 60, 2, 100, hiragana, 0.6, 0, 0, 35},
      // Few ends: most words share their head and tail with others, so
      // growth works on classes of interchangeable words.
      {"SharedEnds", 80, 4, 12, Sjis({"か", "さ", "た", "な"}), 3.0, 0, 0, 10},
      {"SharedFoldedEnds", 40, 4, 14, Sjis({"か", "が", "ゃ", "や", "つ", "っ"}), 2.5, 5, 5, 5},
      {"SharedEndsWideSlots", 20, 101, 140, Sjis({"か", "さ", "た", "な", "は"}), 1.0, 0, 0, 5},
      // Katakana and hiragana that the rules read alike, final marks, words
      // of marks alone, ん and ン both as ends and dead ends.
      {"Katakana", 24, 2, 40, mixed_ends, 1.0, 5, 5, 5, true, katakana_middles, n_ends, 25, 5},
      {"DenseKatakana", 24, 4, 14, few_mixed_ends, 2.5, 5, 5, 10, true, katakana_middles, n_ends, 30, 8},
      {"KatakanaWideSlots", 4, 101, 130, mixed_ends_but_n, 0.5, 2, 2, 5, true, katakana_middles, n_ends, 5, 1},
  };
}

INSTANTIATE_TEST_SUITE_P(Families, GeneratedListTest, ::testing::ValuesIn(Families()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna
