// Reading the conditions against a list's words.
#include "conditions/chain_conditions.h"

#include <algorithm>

namespace kototsuna {

std::optional<EndUnit> ConditionUnit(std::string_view kana, const EndRules& rules) {
  // Two ASCII characters are also two bytes long; the test of the first byte turns them away.
  if (kana.size() != 2 || static_cast<unsigned char>(kana[0]) < 0x80) return std::nullopt;
  return EndsOf(kana, rules).head;
}

namespace {

bool Contains(const std::vector<int>& items, int item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

// Returns the first conflict met, so the order of the checks decides which one is reported when
// several hold. The range checks come first because the later ones index `items` with these
// positions unchecked.
ConditionConflict FindConditionConflict(const std::vector<std::string>& items, const EndRules& rules,
                                        const ChainConditions& conditions) {
  const int size = static_cast<int>(items.size());
  auto out_of_range = [&](int item) { return item < 0 || item >= size; };
  std::vector<int> in_use = conditions.required;
  if (conditions.first_item) in_use.push_back(*conditions.first_item);
  if (conditions.last_item) in_use.push_back(*conditions.last_item);
  for (const int item : in_use) {
    if (out_of_range(item)) return ConditionConflict::kItemOutOfRange;
  }
  for (const int item : conditions.excluded) {
    if (out_of_range(item)) return ConditionConflict::kItemOutOfRange;
  }
  std::optional<EndUnit> first_unit;
  std::optional<EndUnit> last_unit;
  // The assignment inside the test keeps the unit for the mismatch checks below. A kana that
  // yields no unit returns here, so an empty first_unit further down means that no first kana was
  // asked for.
  if (conditions.first_kana && !(first_unit = ConditionUnit(*conditions.first_kana, rules))) {
    return ConditionConflict::kBadKana;
  }
  if (conditions.last_kana && !(last_unit = ConditionUnit(*conditions.last_kana, rules))) {
    return ConditionConflict::kBadKana;
  }
  // Two unset optionals compare equal, so first_item must be tested for a value first.
  if (conditions.first_item && conditions.first_item == conditions.last_item) return ConditionConflict::kFirstIsLast;
  for (const int item : in_use) {
    if (Contains(conditions.excluded, item)) return ConditionConflict::kExcludedInUse;
    if (!EndsOf(items[item], rules).links()) return ConditionConflict::kWordDoesNotLink;
  }
  if (conditions.first_item && first_unit && !(EndsOf(items[*conditions.first_item], rules).head == *first_unit)) {
    return ConditionConflict::kFirstKanaMismatch;
  }
  if (conditions.last_item && last_unit && !(EndsOf(items[*conditions.last_item], rules).tail == *last_unit)) {
    return ConditionConflict::kLastKanaMismatch;
  }
  return ConditionConflict::kNone;
}

// Positions in `chain` must lie within `items`, since its ends are used as indexes without a
// check. With first_item 2, excluded {3} and required {0}, the chain 2 0 1 passes.
bool MeetsConditions(const std::vector<std::string>& items, const EndRules& rules,
                     const ChainConditions& conditions, const std::vector<int>& chain) {
  // An empty chain fails even when there are no conditions, which also keeps front() and back()
  // valid below.
  if (chain.empty()) return false;
  if (conditions.first_item && chain.front() != *conditions.first_item) return false;
  if (conditions.last_item && chain.back() != *conditions.last_item) return false;
  if (conditions.first_kana) {
    const std::optional<EndUnit> unit = ConditionUnit(*conditions.first_kana, rules);
    // A kana that is no unit fails the chain rather than being ignored, in line with kBadKana.
    if (!unit || !(EndsOf(items[chain.front()], rules).head == *unit)) return false;
  }
  if (conditions.last_kana) {
    const std::optional<EndUnit> unit = ConditionUnit(*conditions.last_kana, rules);
    if (!unit || !(EndsOf(items[chain.back()], rules).tail == *unit)) return false;
  }
  for (const int item : conditions.excluded) {
    if (Contains(chain, item)) return false;
  }
  for (const int item : conditions.required) {
    if (!Contains(chain, item)) return false;
  }
  return true;
}

}  // namespace kototsuna
