// Seeded word list generators for kototsuna-bench.
#include "word_lists.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string_view>

#include "hiragana_words.h"
#include "kana/shift_jis.h"
#include "wordlist/word_list_file.h"

namespace kototsuna::bench {
namespace {

// A two-byte end unit with number `code`: hiragana first (83 units, so that
// folding has something to fold), then kanji codes, as many as needed.
std::string Unit(std::size_t code) {
  // Codes 0 to 82 map to 0x829F through 0x82F1, one unbroken run of trail bytes, so a plain offset
  // is enough.
  if (code < 83) return {static_cast<char>(0x82), static_cast<char>(0x9F + code)};
  code -= 83;
  // A lead byte has 188 trail bytes: 63 from 0x40 to 0x7E and 125 from 0x80 to 0xFC. The extra 1
  // steps over 0x7F, which is no trail byte. Unit(1086) leaves 1003 here, which is 5 * 188 + 63,
  // and gives 0x8D 0x80.
  return {static_cast<char>(0x88 + code / 188), static_cast<char>(0x40 + code % 188 + (code % 188 >= 63 ? 1 : 0))};
}

// Plain kana and their voiced and semi-voiced forms, the kana with such forms
// first, so that a small unit count still gives folding plenty to do.
// clang-format off
constexpr std::string_view kKanaForms[][3] = {
    {"か", "が"}, {"き", "ぎ"}, {"く", "ぐ"}, {"け", "げ"}, {"こ", "ご"},
    {"さ", "ざ"}, {"し", "じ"}, {"す", "ず"}, {"せ", "ぜ"}, {"そ", "ぞ"},
    {"た", "だ"}, {"て", "で"}, {"と", "ど"},
    {"は", "ば", "ぱ"}, {"ひ", "び", "ぴ"}, {"ふ", "ぶ", "ぷ"}, {"へ", "べ", "ぺ"}, {"ほ", "ぼ", "ぽ"},
    {"あ"}, {"い"}, {"う"}, {"え"}, {"お"}, {"な"}, {"に"}, {"ぬ"}, {"ね"}, {"の"},
    {"ま"}, {"み"}, {"む"}, {"め"}, {"も"}, {"や"}, {"ゆ"}, {"よ"}, {"ら"}, {"り"}, {"る"}, {"れ"}, {"ろ"}, {"わ"},
};
// clang-format on
constexpr std::size_t kKanaKinds = sizeof kKanaForms / sizeof kKanaForms[0];

}  // namespace

WordList RandomList(std::size_t n, std::size_t units, unsigned seed, bool fold) {
  std::mt19937 random(seed);
  // `units` must be at least 1, since 0 would wrap the upper bound round to the largest size_t.
  std::uniform_int_distribution<std::size_t> unit(0, units - 1);
  WordList list;
  char density[32];
  std::snprintf(density, sizeof density, "%.2f", static_cast<double>(n) / static_cast<double>(units));
  list.density = density;
  list.name = "random-" + std::to_string(n) + "/" + std::to_string(units) + "#" + std::to_string(seed);
  list.rules.fold = fold;
  for (std::size_t i = 0; i < n; ++i) {
    // Head and tail are drawn in separate statements, which fixes the order in which they use up
    // the generator; the list depends on that order as well as on the seed.
    const std::string head = Unit(unit(random));
    const std::string tail = Unit(unit(random));
    list.items.push_back(head + Unit(83 + 1000 + i) + tail);
  }
  return list;
}

WordList TwoUnitList(std::size_t n, const TwoUnitKinds& kinds, unsigned seed) {
  // Clamping keeps every drawn kind inside kKanaForms. Both ranges must still hold a kind:
  // head_end at least 1, and tail_begin below the clamped tail_end.
  const std::size_t head_end = std::min(kinds.head_end, kKanaKinds);
  const std::size_t tail_end = std::min(kinds.tail_end, kKanaKinds);
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> head_kind(0, head_end - 1);
  std::uniform_int_distribution<std::size_t> tail_kind(kinds.tail_begin, tail_end - 1);
  auto form = [&](std::size_t kind) {
    // Rows with fewer than three forms are padded with empty views, so counting stops at the first
    // empty one: 3 for は, 2 for か, 1 for あ. No row is empty, so count - 1 below can't wrap.
    const auto& forms = kKanaForms[kind];
    std::size_t count = 0;
    while (count < 3 && !forms[count].empty()) ++count;
    return std::string(forms[std::uniform_int_distribution<std::size_t>(0, count - 1)(random)]);
  };
  WordList list;
  list.density = "2kana";
  // The name carries the clamped bounds, the ones really drawn from: the default kinds with n 40
  // and seed 1 give "two-unit-40/h16t6-28#1".
  list.name = "two-unit-" + std::to_string(n) + "/h" + std::to_string(head_end) + "t" +
              std::to_string(kinds.tail_begin) + "-" + std::to_string(tail_end) + "#" + std::to_string(seed);
  list.rules.fold = true;
  std::set<std::string> seen;
  // With fewer distinct pairs than n the list is simply shorter.
  for (int attempt = 0; list.items.size() < n && attempt < 100000; ++attempt) {
    const std::size_t head = head_kind(random);
    const std::size_t tail = tail_kind(random);
    const std::string word = form(head) + form(tail);
    // Duplicates are judged by spelling, before folding: かし and がし both stay, and folding then
    // makes them interchangeable.
    if (seen.insert(word).second) list.items.push_back(Utf8ToShiftJis(word));
  }
  return list;
}

WordList HiraganaList(std::size_t count, bool fold) {
  WordList list;
  list.name = "hiragana-" + std::to_string(count);
  list.rules.fold = fold;
  list.density = "real";
  for (std::string_view word : kHiraganaWords) {
    // Tested before adding, so a count of 0 gives an empty list.
    if (list.items.size() == count) break;
    list.items.push_back(Utf8ToShiftJis(word));
  }
  return list;
}

std::optional<WordList> DictionaryList(const std::string& source, std::size_t size, unsigned seed,
                                       const EndRules& rules) {
  // The process id and source in the name keep benches running side by side, and different
  // sources, from overwriting each other's file.
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("kototsuna-bench-" + std::to_string(getpid()) + source + ".txt");
  const std::string command = std::string(KOTOTSUNA_MAKE_WORD_LIST) + " " + source + " --sample " +
                              std::to_string(size) + " --seed " + std::to_string(seed) + " -o '" + path.string() +
                              "' 2>/dev/null";
  std::optional<std::vector<std::string>> items;
  // The file is read only after the script exits with 0; otherwise `items` stays empty and the
  // caller gets nothing.
  if (std::system(command.c_str()) == 0) items = ReadWordListFile(path.string());
  // Removed before the early return, so that a failed run leaves no file behind either.
  std::filesystem::remove(path);
  if (!items) return std::nullopt;
  WordList list;
  // Drops the leading "--", so `source` needs at least two characters: "--station" with size 500
  // and seed 7 becomes "station-500#7".
  list.name = source.substr(2) + "-" + std::to_string(size) + "#" + std::to_string(seed);
  list.items = std::move(*items);
  list.rules = rules;
  list.density = "real";
  return list;
}

const char* RulesColumn(const EndRules& rules) {
  if (rules.AnyWordRule()) return rules.fold ? "R+on" : "R";
  return rules.fold ? "on" : "off";
}

}  // namespace kototsuna::bench
