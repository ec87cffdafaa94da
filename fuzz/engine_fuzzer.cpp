// Fuzzes the chain search engine against the literal search on small lists.
//
// The input is decoded into two header bytes and at most 12 items of at most
// 6 bytes:
//
//   byte 0      bit 0: fold; bits 1..7 modulo 25: the phase to stop in (below
//               2: never stop)
//   byte 1      modulo 8: how often the poll reaches its check, one of
//               kCheckEvery (every combination, or every few); bit 3:
//               every phase shared between two threads; bit 4: depth
//               first; bits 5, 6, 7: the end rules katakana, long_vowel
//               and skip_n
//   then, per item, a descriptor byte d:
//     d % 7     the item's length in bytes (0 to 6)
//     d & 0x80  raw: the next bytes of the input are the item, as they are
//     otherwise kana: each next input byte picks one unit of kKana (a
//               trailing odd byte takes only the unit's lead byte)
//
// When the input ends in four bytes whose last is C0 to CF, they are
// conditions on the chain rather than items, as e x l m:
//   m bit 0 / 1 a first word (item x % n) / a first kana (kKana[x]);
//   m bit 2 / 3 a last word (item l % n) / a last kana (kKana[l]);
//   e bit 6     a left-out word, item e % n; bit 7 a required word, item
//               (e / 8) % n.
// Under conditions the searches must agree as without, every chain the
// engine hands over must meet them, and conditions that rule every chain
// out (FindConditionConflict) must end the engine's run with nothing found
// and kConditionsUnmetText.
//
// For example 00 00 04 00 01 04 01 02 is the list かが, がさ without folding,
// checked at every combination. Units are drawn from a few that fold into
// each other, or read alike under the katakana rule (カ ガ ヵ, ン, ヴ...), so
// that links, and with them long chains, are common; ー ～ and ん/ン end
// words for the long vowel and ん rules; raw items bring odd bytes, half
// units and empty lines.
//
// Both searches must show the same things: table lines, every gauge step and
// label, the ending, the longest length, the keys, the result lines, whether the
// memo shows them, and the outcome text.
//
// A stop is requested at every check once the run has shown the chosen
// phase. The literal search examines every chain against every pair, so it
// stops at the first combination of any phase it is asked to stop in. The
// engine is compared with it as follows:
//   - It stopped in phase j: the literal search stopped in phase j must show
//     exactly the same run.
//   - It did not stop: the literal search without a stop must show the same.
// Checking at every combination pins the engine down further: it must stop
// in the chosen phase k itself unless it examined nothing there. It only
// examines a chain with the pairs that can follow it, so a phase without such
// a pair ends the run there as if no stop had come; the literal lists must
// then hold no chain that any pair could extend.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "conditions/chain_conditions.h"
#include "engine/chain_growth.h"
#include "engine/search_limits.h"
#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "fuzz_check.h"
#include "reference/literal_search.h"
#include "support/all_lines.h"
#include "support/recording_view.h"
#include "texts/search_texts.h"

namespace {

using kototsuna::ChainSet;
using kototsuna::GrowthEnding;
using kototsuna::SearchObserver;
namespace literal = kototsuna::literal;

constexpr std::size_t kMaxItems = 12;
constexpr std::size_t kMaxItemBytes = 6;
// Literal runs that examine more combinations are not compared: past this the
// fuzzer would spend its time on one slow input instead of many.
constexpr std::uint64_t kCombinationCap = 50'000;

// Examined combinations per check: 1 stops at an exact combination, the
// others make the engine count combinations in bulk between checks.
const std::uint32_t kCheckEvery[] = {1, 1, 2, 3, 5, 8, 64, 4096};

// か が さ ざ や ゃ つ っ は ば ぱ あ ぁ ん ー and the full-width "A", then
// ア ァ カ ガ ヵ ヶ ヴ ン ツ ッ ヤ ャ ハ パ ～ ウ (added after the first
// sixteen, so that the seeds made before, whose kana bytes are all below 16,
// still pick what they picked).
const char* const kKana[] = {"\x82\xa9", "\x82\xaa", "\x82\xb3", "\x82\xb4", "\x82\xe2", "\x82\xe1", "\x82\xc2",
                             "\x82\xc1", "\x82\xcd", "\x82\xce", "\x82\xcf", "\x82\xa0", "\x82\x9f", "\x82\xf1",
                             "\x81\x5b", "\x82\x60", "\x83\x41", "\x83\x40", "\x83\x4a", "\x83\x4b", "\x83\x95",
                             "\x83\x96", "\x83\x94", "\x83\x93", "\x83\x63", "\x83\x62", "\x83\x84", "\x83\x83",
                             "\x83\x6e", "\x83\x70", "\x81\x60", "\x83\x45"};
constexpr std::size_t kKanaCount = sizeof kKana / sizeof kKana[0];

struct Case {
  kototsuna::EndRules rules;
  int stop_phase = 0;  // 0: never
  std::uint32_t check_every = 1;
  bool split = false;        // every phase shared between two threads
  bool depth_first = false;  // counted depth first from PHASE3 on
  std::vector<std::string> items;
  kototsuna::ChainConditions conditions;
};

// The conditions the input's last four bytes give for `n` items (none when
// they are items).
kototsuna::ChainConditions DecodeConditions(const std::uint8_t* tail, std::size_t n) {
  kototsuna::ChainConditions conditions;
  const std::uint8_t extra = tail[0];
  const std::uint8_t first = tail[1];
  const std::uint8_t last = tail[2];
  const std::uint8_t mark = tail[3];
  const int items = static_cast<int>(n);
  if ((mark & 1) != 0) conditions.first_item = first % items;
  if ((mark & 2) != 0) conditions.first_kana = kKana[first % kKanaCount];
  if ((mark & 4) != 0) conditions.last_item = last % items;
  if ((mark & 8) != 0) conditions.last_kana = kKana[last % kKanaCount];
  if ((extra & 0x40) != 0) conditions.excluded.push_back(extra % items);
  if ((extra & 0x80) != 0) conditions.required.push_back((extra / 8) % items);
  return conditions;
}

bool EndsInConditions(const std::uint8_t* data, std::size_t size) {
  return size >= 6 && (data[size - 1] & 0xF0) == 0xC0;
}

Case Decode(const std::uint8_t* data, std::size_t size) {
  Case c;
  const bool conditioned = EndsInConditions(data, size);
  const std::uint8_t* tail = data + size - (conditioned ? 4 : 0);
  if (conditioned) size -= 4;
  if (size == 0) return c;
  c.rules.fold = (data[0] & 1) != 0;
  const int phase = (data[0] >> 1) % 25;
  c.stop_phase = phase >= 2 ? phase : 0;
  if (size < 2) return c;
  c.check_every = kCheckEvery[data[1] % 8];
  c.split = (data[1] & 0x08) != 0;
  c.depth_first = (data[1] & 0x10) != 0;
  c.rules.katakana = (data[1] & 0x20) != 0;
  c.rules.long_vowel = (data[1] & 0x40) != 0;
  c.rules.skip_n = (data[1] & 0x80) != 0;
  std::size_t at = 2;
  while (at < size && c.items.size() < kMaxItems) {
    const std::uint8_t d = data[at++];
    const std::size_t length = d % (kMaxItemBytes + 1);
    std::string item;
    if (d & 0x80) {
      while (item.size() < length && at < size) item.push_back(static_cast<char>(data[at++]));
    } else {
      while (item.size() < length && at < size) {
        const char* unit = kKana[data[at++] % kKanaCount];
        item.append(unit, length - item.size() >= 2 ? 2 : 1);
      }
    }
    c.items.push_back(std::move(item));
  }
  if (conditioned && !c.items.empty()) c.conditions = DecodeConditions(tail, c.items.size());
  return c;
}

using kototsuna::testing::RecordingView;

// Asks for a stop at every check once the view has shown `phase` (0:
// never), and remembers the phase it first did so in.
class StopAtPhase final : public kototsuna::StopPoll {
 public:
  StopAtPhase(const RecordingView& view, int phase, std::uint32_t check_every)
      : StopPoll(check_every), view_(view), phase_(phase) {}
  int stopped_in() const { return stopped_in_; }

 protected:
  bool Check() override {
    const int now = view_.LastGauge();
    FUZZ_CHECK(now >= 2 && now <= kototsuna::kMaxChainLength + 1);
    // The output stage asks too (the walks, the picking of chains that meet
    // the conditions), where the literal search has no stop to agree with.
    if (now > kototsuna::kMaxChainLength) return stopped_in_ != 0;
    if (stopped_in_ == 0 && phase_ != 0 && now >= phase_) stopped_in_ = now;
    return stopped_in_ != 0;
  }

 private:
  const RecordingView& view_;
  int phase_;
  int stopped_in_ = 0;
};

literal::Ending Literal(GrowthEnding ending) {
  switch (ending) {
    case GrowthEnding::kNoPair:
      return literal::Ending::kNoPair;
    case GrowthEnding::kExhausted:
      return literal::Ending::kExhausted;
    case GrowthEnding::kFullLength:
      return literal::Ending::kFullLength;
    case GrowthEnding::kStopped:
      return literal::Ending::kStopped;
  }
  return literal::Ending::kGaveUp;
}

// The literal run asked to stop in `stop_phase` (0: never).
literal::Trace RunLiteral(const Case& c, int stop_phase, bool keep_lists) {
  literal::Options options;
  options.fold = c.rules.fold;
  options.katakana = c.rules.katakana;
  options.long_vowel = c.rules.long_vowel;
  options.skip_n = c.rules.skip_n;
  options.max_combinations = kCombinationCap;
  options.keep_lists = keep_lists;
  options.conditions = c.conditions;
  if (stop_phase != 0) options.stop = [stop_phase](int phase) { return phase >= stop_phase; };
  return literal::LiteralSearch(c.items, options);
}

void CheckAgreement(const literal::Trace& expected, const RecordingView& view,
                    const kototsuna::SearchRunResult& result) {
  FUZZ_CHECK(view.tango_calls == 1);
  FUZZ_CHECK(view.tango_lines == expected.tango_lines);
  FUZZ_CHECK(view.phases == expected.phases);
  FUZZ_CHECK(Literal(result.ending) == expected.ending);
  FUZZ_CHECK(result.longest_length == expected.longest_length);
  FUZZ_CHECK(view.keys == expected.keys);
  FUZZ_CHECK(view.keys_calls <= 1);
  if (view.keys_calls == 1) FUZZ_CHECK(view.keys_length == expected.longest_length);
  FUZZ_CHECK(view.keys_count == view.keys.size());
  const std::vector<std::string> lines = kototsuna::testing::AllLines(result.result_lines);
  FUZZ_CHECK(lines == expected.result_lines);
  for (std::size_t i = 0; i < lines.size(); ++i) FUZZ_CHECK(result.result_lines.Line(i) == lines[i]);
  FUZZ_CHECK(result.fewer_than_memo_limit == expected.show_in_memo);
  FUZZ_CHECK((view.shown_calls > 0) == expected.show_in_memo);
  if (view.shown_calls > 0) FUZZ_CHECK(*view.memo_lines == expected.result_lines);
  FUZZ_CHECK(view.outcome_calls == 1);
  FUZZ_CHECK(view.outcome == expected.outcome_text);
  FUZZ_CHECK(OutcomeText(result.outcome) == expected.outcome_text);
  FUZZ_CHECK(view.has_results == !expected.keys.empty());
}

// Conditions that rule every chain out end the engine's run before growth:
// nothing found, and the outcome says the conditions are not met; the
// literal search, which grows anyway, finds nothing either.
void CheckConflict(const literal::Trace& expected, const RecordingView& view,
                   const kototsuna::SearchRunResult& result) {
  FUZZ_CHECK(expected.keys.empty());
  FUZZ_CHECK(view.keys.empty());
  FUZZ_CHECK(view.outcome_calls == 1);
  FUZZ_CHECK(OutcomeText(result.outcome).starts_with(kototsuna::kConditionsUnmetText));
}

// Every chain the engine handed over meets the conditions.
void CheckChainsMeet(const Case& c, const RecordingView& view) {
  for (const std::string& key : view.keys) {
    std::vector<int> chain;
    for (std::size_t at = 0; at + 2 <= key.size(); at += 2) chain.push_back(std::stoi(key.substr(at, 2)));
    FUZZ_CHECK(kototsuna::MeetsConditions(c.items, c.rules, c.conditions, chain));
  }
}

// True when some chain of list k-1 could take a k-th word: a pair starts with
// its last word and adds a word not yet in it. Keys are slot texts of two
// digits (at most 12 items here).
bool PhaseHasLink(const literal::Trace& trace, int k) {
  const auto& chains = trace.lists[static_cast<std::size_t>(k - 1)];
  const auto& pairs = trace.lists[2];
  for (const std::string& chain : chains) {
    const std::string last = chain.substr(chain.size() - 2);
    for (const std::string& pair : pairs) {
      if (pair.compare(0, 2, last) != 0) continue;
      return true;  // the engine examines this combination, repeat or not
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Case c = Decode(data, size);
  if (c.items.size() < 2) return 0;
  const bool exact_stop = c.stop_phase != 0 && c.check_every == 1;

  // The literal run first: it tells whether the list is small enough.
  const literal::Trace free_literal = RunLiteral(c, 0, exact_stop);
  if (free_literal.ending == literal::Ending::kGaveUp) return 0;

  RecordingView view;
  StopAtPhase poll(view, c.stop_phase, c.check_every);
  kototsuna::GrowthOptions options;
  if (c.split) {
    options.threads = 2;
    options.split_states = 1;
  }
  if (c.depth_first) options.depth_first = kototsuna::GrowthOptions::DepthFirst::kAlways;
  options.conditions = c.conditions;
  const kototsuna::SearchRunResult result =
      kototsuna::RunEngineSearch(c.items, c.rules, SearchObserver::Clock::time_point{}, view, poll, options);
  CheckChainsMeet(c, view);
  if (FindConditionConflict(c.items, c.rules, c.conditions) != kototsuna::ConditionConflict::kNone) {
    CheckConflict(free_literal, view, result);
    return 0;
  }

  if (const int j = poll.stopped_in(); j != 0) {
    // Had the engine passed through phase k without a check, it would have
    // examined nothing there and ended the run.
    if (exact_stop) FUZZ_CHECK(j == c.stop_phase);
    CheckAgreement(RunLiteral(c, j, false), view, result);
    return 0;
  }
  CheckAgreement(free_literal, view, result);

  // Under conditions the pairs that extend chains are not the chains of
  // two words, which PhaseHasLink reads them as.
  if (exact_stop && c.conditions.empty()) {
    // No check came in phase k or later: either the run ended before phase
    // k, or it ended in phase k having examined nothing there, which is right
    // only when no chain of list k-1 has a pair to try.
    const int k = c.stop_phase;
    FUZZ_CHECK(view.phases.size() >= 3);
    const int last_growth_phase = view.phases[view.phases.size() - 3].first;
    FUZZ_CHECK(last_growth_phase <= k);
    if (last_growth_phase == k && k >= 3) FUZZ_CHECK(!PhaseHasLink(free_literal, k));
  }
  return 0;
}
