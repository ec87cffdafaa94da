// Katakana loanwords and station names from the SKK dictionaries under the
// end rules. The solver's proven longest length is checked against a model
// built another way: the same solver with no rule but folding, on the words
// rewritten as text so that their ends read as the rules say. The lists are
// made at test time by scripts/make-word-list.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "kana/shift_jis.h"
#include "reference/literal_ends.h"
#include "reference/literal_search.h"
#include "solver/longest_chain.h"
#include "support/made_word_list.h"
#include "support/recording_view.h"
#include "valid_chain.h"

namespace kototsuna {
namespace {

using testing::kLargeDictionary;
using testing::kStationDictionary;

std::optional<std::vector<std::string>> MadeList(const std::string& selection) {
  return testing::MadeWordList(KOTOTSUNA_MAKE_WORD_LIST, selection);
}

std::u32string Utf32(const std::string& utf8) {
  std::u32string text;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[k])); };
    const char32_t lead = byte(i);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) c = (c << 6) | (byte(i + k) & 0x3F);
    text.push_back(c);
    i += length;
  }
  return text;
}

std::string Utf8(const std::u32string& text) {
  std::string utf8;
  for (const char32_t c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// `word` rewritten so that, read with no rule but folding, its ends are
// what `rules` make of it: every katakana becomes its hiragana (ヵ ヶ
// become か け; ヴ, which has none here, becomes う when folding), final
// marks go, and a word left without a tail or, under skip_n, ending in ん
// is dropped, since it can stand in no chain.
std::optional<std::string> Rewritten(const std::string& word, const EndRules& rules) {
  std::u32string text = Utf32(ShiftJisToUtf8(word));
  if (rules.katakana) {
    for (char32_t& c : text) {
      if (c == U'ヴ') {
        if (rules.fold) c = U'う';
      } else if (c == U'ヵ') {
        c = U'か';
      } else if (c == U'ヶ') {
        c = U'け';
      } else if (c >= U'ァ' && c <= U'ン') {
        c -= 0x60;
      }
    }
  }
  if (rules.long_vowel) {
    while (!text.empty() && (text.back() == U'ー' || text.back() == U'～' || text.back() == U'〜')) text.pop_back();
  }
  if (text.empty()) return std::nullopt;
  if (rules.skip_n && text.back() == U'ん') return std::nullopt;
  return Utf8ToShiftJis(Utf8(text));
}

struct RealList {
  const char* name;
  const char* selection;
  const char* dictionary;
};

TEST(RealListsTest, RulesGiveTheLengthOfRewrittenWordsWithoutRules) {
  const RealList lists[] = {
      {"katakana loanwords", "--katakana --all", kLargeDictionary},
      {"station names", "--station --all", kStationDictionary},
  };
  int made = 0;
  for (const RealList& list : lists) {
    if (!std::filesystem::exists(list.dictionary)) continue;
    SCOPED_TRACE(list.name);
    const std::optional<std::vector<std::string>> items = MadeList(list.selection);
    ASSERT_TRUE(items.has_value());
    ASSERT_GT(items->size(), 10000u);
    ++made;
    for (const bool fold : {false, true}) {
      const EndRules rules{.fold = fold, .katakana = true, .long_vowel = true, .skip_n = true};
      SCOPED_TRACE(fold ? "every rule" : "every rule but folding");
      SolverOptions options;
      options.rules = rules;
      const SolverResult result = SolveLongestChain(*items, options);

      std::vector<std::string> rewritten;
      for (const std::string& item : *items) {
        if (std::optional<std::string> word = Rewritten(item, rules)) rewritten.push_back(*word);
      }
      SolverOptions model_options;
      model_options.rules.fold = fold;
      const SolverResult model = SolveLongestChain(rewritten, model_options);

      SolverOptions plain_options;
      plain_options.rules.fold = fold;
      const SolverResult plain = SolveLongestChain(*items, plain_options);
      std::cout << list.name << (fold ? ", every rule: " : ", every rule but folding: ") << items->size()
                << " words, longest " << result.length << "; rewritten: " << rewritten.size() << " words, longest "
                << model.length << "; without the word rules: longest " << plain.length << "\n";

      ASSERT_EQ(result.outcome, SolverOutcome::kProven);
      ASSERT_EQ(model.outcome, SolverOutcome::kProven);
      EXPECT_EQ(result.upper_bound, result.length);
      EXPECT_EQ(result.length, model.length);
      testing::ExpectValidChain(*items, rules, result);
    }
  }
  if (made == 0)
    GTEST_SKIP() << "no SKK dictionaries installed (" << kLargeDictionary << ", " << kStationDictionary << ")";
}

// A sample of 120 loanwords through the exhaustive engine and the literal
// search, with the word rules: the same table, the same longest chains.
// (Folding too links the sample so densely that the literal search would
// try over a billion combinations.)
TEST(RealListsTest, EngineAgreesWithLiteralOnALoanwordSample) {
  if (!std::filesystem::exists(kLargeDictionary)) GTEST_SKIP() << "no SKK dictionary installed";
  const std::optional<std::vector<std::string>> items = MadeList("--katakana --sample 120 --seed 1");
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 120u);
  literal::Options options;
  options.katakana = options.long_vowel = options.skip_n = true;
  options.max_combinations = 200'000'000;
  const literal::Trace literal = literal::LiteralSearch(*items, options);
  if (literal.ending == literal::Ending::kGaveUp) GTEST_SKIP() << "the literal search is too slow on this sample";

  testing::RecordingView view;
  NeverStop never;
  const SearchRunResult engine = RunEngineSearch(*items, EndRules{.katakana = true, .long_vowel = true, .skip_n = true},
                                                 SearchObserver::Clock::time_point{}, view, never);
  EXPECT_EQ(view.tango_lines, literal.tango_lines);
  EXPECT_EQ(engine.longest_length, literal.longest_length);
  EXPECT_EQ(view.keys, literal.keys);
  EXPECT_EQ(testing::AllLines(engine.result_lines), literal.result_lines);
  EXPECT_GE(literal.longest_length, 2);
}

}  // namespace
}  // namespace kototsuna
