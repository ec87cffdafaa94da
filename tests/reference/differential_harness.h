// The engine run beside the literal search, on hand-made and generated
// lists, with or without conditions on the chain.
//
// Both runs see the same items; they must agree on everything the window
// would show: table lines, every gauge step and label, how growth ended,
// the chain length, every key in order, the result lines, whether the memo
// shows them and the outcome text. Under conditions every chain the engine
// hands over must also link and meet them, and conditions that rule every
// chain out must end with nothing found and the engine saying so. A
// disagreement is shrunk, word by word, to a smallest list that still
// shows it, and that list is printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "conditions/chain_conditions.h"
#include "engine/search_run.h"
#include "kana/word_ends.h"
#include "reference/literal_search.h"
#include "support/recording_view.h"

namespace kototsuna::differential {

struct EngineRun {
  SearchRunResult result;
  testing::RecordingView view{SearchObserver::Clock::time_point{}};
};

// How the engine is made to count: its own choice on one thread; every
// phase over states shared between two threads, however small; or depth
// first from PHASE3 on (lists of up to 256 words), on one thread or two.
enum class Way { kOneThread, kSplit, kDepthFirst, kDepthFirstOnTwo };

// The sixteen sets of end rules, numbered by their bits: fold 1, katakana 2,
// long_vowel 4, skip_n 8.
EndRules RulesNumbered(int bits);
std::string RulesText(const EndRules& rules);
std::string ConditionsText(const ChainConditions& conditions);

void RunEngine(const std::vector<std::string>& items, const EndRules& rules, int stop_phase, Way way, EngineRun& run,
               const ChainConditions& conditions = {});
literal::Trace RunLiteral(const std::vector<std::string>& items, const EndRules& rules, int stop_phase,
                          std::uint64_t cap, const ChainConditions& conditions = {});

// The first chain the engine handed over that does not link or does not
// meet `conditions`, said so; empty when every chain does.
std::string UnmetByChains(const std::vector<std::string>& items, const EndRules& rules,
                          const ChainConditions& conditions, const EngineRun& engine);

// Of the conditions drawn on a list: how many were compared, and how many
// of those left some chain.
struct DrawTally {
  int compared = 0;
  int with_chains = 0;
};

// Draws conditions on `items` with seeds 1 to `seeds` (drawn_conditions.h)
// and hands each to `check`, traced by `name` and the seed, until a check
// fails. `check` gives the longest length it compared, or nothing when
// the draw was too big to compare. The tally is printed as well.
DrawTally CheckDrawnConditions(const std::string& name, const std::vector<std::string>& items, const EndRules& rules,
                               int seeds, const std::function<std::optional<int>(const ChainConditions&)>& check);

// An item as readable text when it is plain Shift-JIS, else as escaped bytes.
std::string Show(const std::string& bytes);
std::string ShowItems(const std::vector<std::string>& items);

// Runs both, the engine in every Way; empty when they agree or when the
// literal run passed `cap` (then `gave_up` is set).
std::string RunBoth(const std::vector<std::string>& items, const EndRules& rules, int stop_phase, std::uint64_t cap,
                    bool* gave_up = nullptr, const ChainConditions& conditions = {});

// A list and its conditions, as small as Shrink made them.
struct Shrunk {
  std::vector<std::string> items;
  ChainConditions conditions;
};
// Drops words one at a time while the disagreement stays (never a word
// the conditions name), so the report names a list small enough to work
// through by hand.
Shrunk Shrink(std::vector<std::string> items, const EndRules& rules, int stop_phase, std::uint64_t cap,
              ChainConditions conditions = {});

// Compares one list; on a disagreement fails with the differences and the
// shrunk list. Returns false when the literal run gave up.
bool ExpectAgreement(const std::vector<std::string>& items, const EndRules& rules, int stop_phase = 0,
                     std::uint64_t cap = 0, const ChainConditions& conditions = {});

std::vector<std::string> Sjis(std::initializer_list<std::string_view> words);

// Kana units of the Shift-JIS hiragana block, ぁ (82 9F) to ゐ… (82 F0);
// ん (82 F1) is left out so that it can end a word that nothing follows.
std::vector<std::string> HiraganaUnits();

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

inline std::ostream& operator<<(std::ostream& os, const Family& f) { return os << f.name; }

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

}  // namespace kototsuna::differential
