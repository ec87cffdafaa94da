// The class graph's numbering: units in byte order, classes in (head, tail)
// order with their items ascending, and what a selection changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solver/class_graph.h"
#include "support/shift_jis_text.h"

namespace kototsuna {
namespace {

using testing::Sjis;
using testing::SjisList;

struct ExpectedClass {
  std::string head;  // UTF-8
  std::string tail;
  std::vector<int> items;
  int required = 0;
};

struct GraphCase {
  const char* name;
  std::vector<std::string> words;  // UTF-8
  EndRules rules;
  std::vector<int> left_out;       // list positions
  std::vector<int> required;       // list positions
  std::vector<std::string> extra_units;
  std::vector<std::string> units;  // UTF-8, as numbered
  std::vector<ExpectedClass> classes;
};

std::vector<bool> Marked(const std::vector<int>& positions, std::size_t size) {
  if (positions.empty()) return {};
  std::vector<bool> marked(size, false);
  for (const int p : positions) marked[static_cast<std::size_t>(p)] = true;
  return marked;
}

class ClassGraphTest : public ::testing::TestWithParam<GraphCase> {};

TEST_P(ClassGraphTest, NumbersUnitsAndClassesInByteOrder) {
  const GraphCase& c = GetParam();
  GraphSelection selection;
  selection.left_out = Marked(c.left_out, c.words.size());
  selection.required = Marked(c.required, c.words.size());
  for (const std::string& unit : c.extra_units) selection.units.emplace_back(Sjis(unit));
  const ClassGraph graph =
      BuildClassGraph(SjisList(c.words), c.rules, [] { return true; }, selection);
  EXPECT_EQ(graph.item_count, c.words.size());
  EXPECT_EQ(graph.units, SjisList(c.units));
  ASSERT_EQ(graph.classes.size(), c.classes.size());
  for (std::size_t k = 0; k < c.classes.size(); ++k) {
    const ChainClass& cls = graph.classes[k];
    const ExpectedClass& expected = c.classes[k];
    EXPECT_EQ(cls.head, UnitNode(graph, EndUnit(Sjis(expected.head)))) << "class " << k;
    EXPECT_EQ(cls.tail, UnitNode(graph, EndUnit(Sjis(expected.tail)))) << "class " << k;
    EXPECT_EQ(cls.items, expected.items) << "class " << k;
    EXPECT_EQ(cls.required, expected.required) << "class " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassGraphTest,
    ::testing::Values(
        GraphCase{"SameEndsOneClass",
                  {"りす", "すずめ", "すし", "りんす"},
                  {},
                  {},
                  {},
                  {},
                  {"し", "す", "め", "り"},
                  {{"す", "し", {2}}, {"す", "め", {1}}, {"り", "す", {0, 3}}}},
        // Folded, ずし joins すし; items that do not link are in no class
        // and their ends are no units.
        GraphCase{"FoldedAndNotLinking",
                  {"すし", "k", "ずし", "x", "しず"},
                  {.fold = true},
                  {},
                  {},
                  {},
                  {"し", "す"},
                  {{"し", "す", {4}}, {"す", "し", {0, 2}}}},
        // A left-out word is in no class (さた here); a
        // required word comes first in its class; a selection's unit is a
        // node though no word ends there.
        GraphCase{"Selection",
                  {"かさ", "さた", "かさ", "かかさ", "たか"},
                  {},
                  {1},
                  {3},
                  {"ん"},
                  {"か", "さ", "た", "ん"},
                  {{"か", "さ", {3, 0, 2}, 1}, {"た", "か", {4}}}}),
    [](const ::testing::TestParamInfo<GraphCase>& info) { return std::string(info.param.name); });

// A stop while the list is read leaves no class: the caller throws the
// graph away, and nothing half-built is taken for a list without links.
TEST(ClassGraphStopTest, StoppedAtOnceHasNoClass) {
  const ClassGraph graph = BuildClassGraph(SjisList({"かさ", "さか"}), EndRules{}, [] { return false; });
  EXPECT_TRUE(graph.classes.empty());
}

}  // namespace
}  // namespace kototsuna
