// The command line's conditions on the chain: words and kana as the
// terminal gives them (UTF-8), matched against the list once it is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conditions/chain_conditions.h"

namespace kototsuna {

struct ConditionArgs {
  std::optional<std::string> first;  // --first WORD
  std::optional<std::string> first_kana;
  std::optional<std::string> last;
  std::optional<std::string> last_kana;
  std::vector<std::string> exclude;  // --exclude WORD, repeatable
  std::vector<std::string> require;

  bool empty() const { return !first && !first_kana && !last && !last_kana && exclude.empty() && require.empty(); }
  static bool IsConditionOption(std::string_view option);
  // Takes condition `option` (IsConditionOption) with its `value` (null
  // when the command line ended); the fault, or empty when it was taken.
  std::string Take(std::string_view option, const char* value);
};

// The conditions on `items` (Shift-JIS), or the fault: a word that is not
// an item of the list, or a kana that is not one kana. A word that stands
// in the list more than once is its first item, and every one of them for
// --exclude.
std::optional<ChainConditions> ResolveConditions(const ConditionArgs& args, const std::vector<std::string>& items,
                                                 std::string& fault);

}  // namespace kototsuna
