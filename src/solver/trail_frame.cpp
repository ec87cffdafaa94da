// Turning conditions on the chain into a graph and the trail's ends.
#include "solver/trail_frame.h"

#include <algorithm>

namespace kototsuna {

// Translates conditions on a chain into a class graph plus the nodes where the trail must start
// and end, and translates solutions back. BuildTrailFrame takes the fixed first and last words out
// of the graph and keeps their positions, and Chain puts them back around the trail.
// PieceMeetsConditions looks nodes up by binary search, so a piece must be in ascending order.
bool TrailFrame::PieceMeetsConditions(const std::vector<int>& piece) const {
  auto holds = [&](int node) { return std::binary_search(piece.begin(), piece.end(), node); };
  const int anchor = Anchor();
  if (anchor >= 0 && !holds(anchor)) return false;
  for (const ChainClass& cls : graph.classes) {
    // Checking the head is enough: words used from a class join its head and tail in one piece.
    if (cls.required > 0 && !holds(cls.head)) return false;
  }
  return true;
}

std::vector<int> TrailFrame::Chain(const ClassCounts& counts) const {
  std::vector<int> chain;
  if (first_item >= 0) chain.push_back(first_item);
  // A closed trail could begin at any of its nodes; the anchor makes it begin where the fixed word
  // or kana needs it.
  const std::vector<int> trail = TrailItems(graph, EulerTrail(graph, counts, Anchor()));
  chain.insert(chain.end(), trail.begin(), trail.end());
  if (last_item >= 0) chain.push_back(last_item);
  return chain;
}

TrailFrame BuildTrailFrame(const std::vector<std::string>& items, const EndRules& rules,
                           const ChainConditions& conditions, const std::function<bool()>& keep_going) {
  TrailFrame frame;
  frame.conditioned = !conditions.empty();
  if (!frame.conditioned) {
    frame.graph = BuildClassGraph(items, rules, keep_going);
    return frame;
  }
  GraphSelection selection;
  selection.left_out.assign(items.size(), false);
  selection.required.assign(items.size(), false);
  for (const int item : conditions.excluded) selection.left_out[item] = true;
  for (const int item : conditions.required) selection.required[item] = true;
  std::optional<EndUnit> start_unit;
  std::optional<EndUnit> end_unit;
  if (conditions.first_kana) start_unit = ConditionUnit(*conditions.first_kana, rules);
  if (conditions.last_kana) end_unit = ConditionUnit(*conditions.last_kana, rules);
  if (conditions.first_item) {
    frame.first_item = *conditions.first_item;
    // Left out of the classes so that the trail cannot use the word a second time. Its tail then
    // replaces any unit set from first_kana, which concerns the chain's first word and not the
    // trail.
    selection.left_out[frame.first_item] = true;
    start_unit = EndsOf(items[frame.first_item], rules).tail;
  }
  if (conditions.last_item) {
    frame.last_item = *conditions.last_item;
    selection.left_out[frame.last_item] = true;
    // The trail must stop where the last word begins: with たき last, it ends at た.
    end_unit = EndsOf(items[frame.last_item], rules).head;
  }
  if (start_unit) selection.units.push_back(*start_unit);
  if (end_unit) selection.units.push_back(*end_unit);
  frame.graph = BuildClassGraph(items, rules, keep_going, selection);
  // Node numbers exist only once the graph is built, so the units are looked up afterwards.
  if (start_unit) frame.start_node = UnitNode(frame.graph, *start_unit);
  if (end_unit) frame.end_node = UnitNode(frame.graph, *end_unit);
  return frame;
}

}  // namespace kototsuna
