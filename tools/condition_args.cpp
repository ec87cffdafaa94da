// Reading --first, --last, --exclude, --require and the kana options.
#include "condition_args.h"

#include <algorithm>

#include "kana/shift_jis.h"

namespace kototsuna {

// Collects the chain conditions of the command line as UTF-8 text, then turns them into row
// numbers and Shift-JIS kana once the list is known. Take must be called only for options that
// IsConditionOption accepts, since it treats whatever it does not recognize as --require.
// ResolveConditions stops at the first condition it cannot meet and explains it in fault.
bool ConditionArgs::IsConditionOption(std::string_view option) {
  return option == "--first" || option == "--first-kana" || option == "--last" || option == "--last-kana" ||
         option == "--exclude" || option == "--require";
}

std::string ConditionArgs::Take(std::string_view option, const char* value) {
  const bool kana = option.ends_with("-kana");
  if (value == nullptr || *value == '\0') {
    return std::string(option) + (kana ? " needs a kana" : " needs a word of the list");
  }
  // A single-valued option given twice keeps its later value; --exclude and --require gather
  // theirs.
  if (option == "--first") {
    first = value;
  } else if (option == "--first-kana") {
    first_kana = value;
  } else if (option == "--last") {
    last = value;
  } else if (option == "--last-kana") {
    last_kana = value;
  } else if (option == "--exclude") {
    exclude.emplace_back(value);
  } else {
    require.emplace_back(value);
  }
  return std::string();
}

std::optional<ChainConditions> ResolveConditions(const ConditionArgs& args, const std::vector<std::string>& items,
                                                 std::string& fault) {
  ChainConditions conditions;
  // With all unset the scan ends at the first match: for a list A, B, A the word A gives {0}, and
  // with all set {0, 2}.
  auto positions = [&](const std::string& word, bool all) {
    const std::string bytes = Utf8ToShiftJis(word);
    std::vector<int> found;
    for (std::size_t n = 0; n < items.size() && (all || found.empty()); ++n) {
      if (items[n] == bytes) found.push_back(static_cast<int>(n));
    }
    if (found.empty()) fault = "'" + word + "' is not in the word list";
    return found;
  };
  auto kana = [&](const std::string& text, const char* option) -> std::optional<std::string> {
    const std::string bytes = Utf8ToShiftJis(text);
    // か is the two bytes 82 A9 and passes, while "ab" is also two bytes but starts below 0x81.
    // Without the cast, a signed char would make 0x82 negative and refuse it.
    if (bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) >= 0x81) return bytes;
    fault = "not one kana for " + std::string(option) + ": '" + text + "'";
    return std::nullopt;
  };
  if (args.first) {
    const std::vector<int> found = positions(*args.first, false);
    if (found.empty()) return std::nullopt;
    conditions.first_item = found.front();
  }
  if (args.last) {
    const std::vector<int> found = positions(*args.last, false);
    if (found.empty()) return std::nullopt;
    conditions.last_item = found.front();
  }
  // The assignment stores the kana and tests it at once; an option not given skips the conversion.
  if (args.first_kana && !(conditions.first_kana = kana(*args.first_kana, "--first-kana"))) return std::nullopt;
  if (args.last_kana && !(conditions.last_kana = kana(*args.last_kana, "--last-kana"))) return std::nullopt;
  for (const std::string& word : args.exclude) {
    // Every copy is excluded, or the chain could still use the word through another row.
    const std::vector<int> found = positions(word, true);
    if (found.empty()) return std::nullopt;
    conditions.excluded.insert(conditions.excluded.end(), found.begin(), found.end());
  }
  for (const std::string& word : args.require) {
    const std::vector<int> found = positions(word, false);
    if (found.empty()) return std::nullopt;
    conditions.required.push_back(found.front());
  }
  return conditions;
}

}  // namespace kototsuna
