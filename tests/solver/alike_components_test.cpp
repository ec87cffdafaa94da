// The class graph's components, which of them are alike, and counts that
// multiply alike components rather than list each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kana/shift_jis.h"
#include "reference/literal_chains.h"
#include "solver/alike_components.h"
#include "solver/class_components.h"
#include "solver/class_graph.h"
#include "solver/longest_chain.h"
#include "support/shift_jis_text.h"

namespace kototsuna {
namespace {

using testing::SjisList;

bool GoOn() { return true; }

TEST(ClassComponentsTest, SplitsByWeakConnection) {
  // か→さ→か and さ→た join か, さ, た; な→な stands alone; "x" links nothing.
  const ClassGraph graph = BuildClassGraph(SjisList({"かさ", "さか", "さた", "なな", "な", "x"}), EndRules{});
  const std::vector<ClassComponent> components = ClassComponents(graph);
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(components[0].nodes.size(), 3u);
  EXPECT_EQ(components[0].classes.size(), 3u);
  EXPECT_EQ(components[0].words, 3);
  EXPECT_EQ(components[1].nodes.size(), 1u);
  EXPECT_EQ(components[1].words, 2);
}

TEST(ClassComponentsTest, StrongComponentsFollowTheWayWordsRun) {
  // か⇄さ is one strongly connected component; た, reached from さ, and な,
  // which reaches か, are each one of their own, as is the loop at は.
  const ClassGraph graph = BuildClassGraph(SjisList({"かさ", "さか", "さた", "なか", "はは"}), EndRules{});
  ASSERT_EQ(graph.units.size(), 5u);
  const auto node = [&](const char* kana) { return UnitNode(graph, EndUnit(Utf8ToShiftJis(kana))); };
  const std::vector<int> strong = StrongComponents(graph);
  EXPECT_EQ(strong[node("か")], strong[node("さ")]);
  EXPECT_NE(strong[node("た")], strong[node("か")]);
  EXPECT_NE(strong[node("な")], strong[node("か")]);
  EXPECT_NE(strong[node("な")], strong[node("た")]);
  EXPECT_NE(strong[node("は")], strong[node("か")]);
}

struct LikenessCase {
  const char* name;
  std::vector<std::string> first;   // words of the first component
  std::vector<std::string> second;  // of the second, on kana of its own
  bool alike;
};

const std::vector<LikenessCase> kLikenessCases = {
    {"two circuits of two", {"かさ", "さか"}, {"たな", "なた"}, true},
    {"a word more in one class", {"かさ", "かさ", "さか"}, {"たな", "なた"}, false},
    {"the extra word on the other class", {"かさ", "かさ", "さか"}, {"たな", "なた", "なた"}, true},
    {"a path against a circuit", {"かさ", "さし"}, {"たな", "なた"}, false},
    {"paths both ways", {"かさ", "さし"}, {"たな", "ちた"}, true},
    {"a loop at the start or the end", {"かか", "かさ"}, {"たな", "なな"}, false},
    {"a loop at the same place", {"かか", "かさ"}, {"なな", "なた"}, true},
    // Same degrees at every node, but one triangle runs around and the
    // other has a node with two ways out and one with two ways in.
    {"triangles of one way and two", {"かさ", "さし", "しか"}, {"たな", "なに", "たに"}, false},
    // Two triangles joined at a node, against a circuit of two and one of
    // four joined at a node: the same degrees, other shapes.
    {"equal degrees, other shape",
     {"かさ", "さし", "しか", "かす", "すせ", "せか"},
     {"たな", "なた", "たに", "にぬ", "ぬね", "ねた"},
     false},
    {"triangles joined at a node, renamed",
     {"かさ", "さし", "しか", "かす", "すせ", "せか"},
     {"なた", "たち", "ちな", "なに", "にぬ", "ぬな"},
     true},
};

TEST(AlikeComponentsTest, TellsAlikeFromUnlike) {
  for (const LikenessCase& test : kLikenessCases) {
    SCOPED_TRACE(test.name);
    std::vector<std::string> words = test.first;
    words.insert(words.end(), test.second.begin(), test.second.end());
    const ClassGraph graph = BuildClassGraph(SjisList(words), EndRules{});
    const std::vector<ClassComponent> components = ClassComponents(graph);
    std::vector<int> all;
    for (std::size_t k = 0; k < components.size(); ++k) all.push_back(static_cast<int>(k));
    const auto groups = GroupAlikeComponents(graph, components, all, GoOn);
    ASSERT_TRUE(groups.has_value());
    if (test.alike) {
      ASSERT_EQ(components.size(), 2u);
      ASSERT_EQ(groups->size(), 1u);
      EXPECT_EQ(groups->front().copies, 2);
    } else {
      long copies = 0;
      for (const AlikeComponents& group : *groups) copies += group.copies;
      EXPECT_EQ(copies, static_cast<long>(components.size()));
      EXPECT_EQ(groups->size(), components.size());
    }
  }
}

TEST(AlikeComponentsTest, AStopEndsTheGrouping) {
  const ClassGraph graph = BuildClassGraph(SjisList({"かさ", "さか", "たな", "なた"}), EndRules{});
  const std::vector<ClassComponent> components = ClassComponents(graph);
  EXPECT_FALSE(GroupAlikeComponents(graph, components, {0, 1}, [] { return false; }).has_value());
}

// Lists of several components, some alike, some longest and some not,
// counted against every chain tried by brute force; under conditions, only
// the components they allow count.
struct CopiesCase {
  const char* name;
  std::vector<std::string> words;
  ChainConditions conditions;
};

TEST(AlikeComponentsTest, CountsMatchTheBruteForceAcrossCopies) {
  // Three alike circuits of two and a word on its own.
  const std::vector<std::string> circuits = {"かさ", "さか", "たな", "なた", "はま", "まは", "やら"};
  std::vector<std::string> with_longer = circuits;
  with_longer.insert(with_longer.end(), {"らや", "やや"});
  std::vector<CopiesCase> cases = {
      {"three alike circuits", circuits, {}},
      {"alike circuits and a longer one", with_longer, {}},
      {"alike circuits, two with a spare word", {"かさ", "さか", "さか", "たな", "なた", "なた", "はま", "まは"}, {}},
      {"a word left out breaks a likeness", circuits, {}},
      {"a required word picks one copy", circuits, {}},
      {"a first kana picks one copy", circuits, {}},
      {"a last kana picks one copy", circuits, {}},
  };
  cases[3].conditions.excluded = {1};
  cases[4].conditions.required = {2};
  cases[5].conditions.first_kana = Utf8ToShiftJis("は");
  cases[6].conditions.last_kana = Utf8ToShiftJis("な");
  for (const CopiesCase& test : cases) {
    SCOPED_TRACE(test.name);
    const std::vector<std::string> items = SjisList(test.words);
    const literal::PlainLongest brute = literal::PlainLongestUnder(items, EndRules{}, test.conditions);
    SolverOptions options;
    options.count = true;
    options.conditions = test.conditions;
    const SolverResult result = SolveLongestChain(items, options);
    ASSERT_EQ(result.outcome, SolverOutcome::kProven);
    EXPECT_EQ(result.length, brute.length);
    EXPECT_EQ(result.count_state, CountState::kExact);
    EXPECT_EQ(result.count, std::to_string(brute.count));
  }
}

}  // namespace
}  // namespace kototsuna
