// The end rules from the window: the menu and its settings file, typed
// words, the read status, the searches and the line after them.
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// The expected lines below are joined from these names, so a caption changed in the menu has to
// change here, in the menu test and in the typed-word messages, which spell it out in full.
constexpr char kKatakanaRule[] = "ルール「カタカナとひらがなを区別しない」";
constexpr char kLongVowelRule[] = "ルール「語尾の「ー」は前の字で続ける」";
constexpr char kSkipNRule[] = "ルール「「ん」で終わる語は使わない」";

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// Which rules to check in the menu before acting.
struct Rules {
  bool katakana = false;
  bool long_vowel = false;
  bool skip_n = false;
};

class RulesTest : public WindowTest {
 protected:
  // Sets all three, so a rule left out of the braces is turned off even if an earlier call turned
  // it on. setChecked emits toggled but not triggered; tests that stand for a user's click call
  // trigger() instead.
  void SetRules(const Rules& rules) {
    FindWidget<QAction>(*window_, "RuleKatakana1")->setChecked(rules.katakana);
    FindWidget<QAction>(*window_, "RuleLongVowel1")->setChecked(rules.long_vowel);
    FindWidget<QAction>(*window_, "RuleSkipN1")->setChecked(rules.skip_n);
  }

  // Opens `utf8_lines` (written as Shift-JIS) through ファイル → 単語リストを開く.
  void Open(const char* utf8_lines) {
    // The file and the scripted answer have to be in place before the trigger, as a dialog with no
    // step waiting fails the test.
    WriteBytes(PathIn("in.txt"), Sjis(utf8_lines));
    dialogs_.ExpectOpen(U(PathIn("in.txt")));
    FindWidget<QAction>(*window_, "N5")->trigger();
    AwaitFileWork();
  }

  void Search() {
    QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
    AwaitRun();
  }
  QString StatusBar() const { return FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage(); }
  QStringList TableLines() const {
    QStringList lines;
    // The cast is unchecked and relies on LB_Tango holding a ShiftJisListModel. Its lines are
    // Shift-JIS and become UTF-8 here to compare with the literals.
    for (const std::string& line :
         static_cast<const ShiftJisListModel*>(FindWidget<QListView>(*window_, "LB_Tango")->model())->lines()) {
      lines << U(ShiftJisToUtf8(line));
    }
    return lines;
  }
};

TEST_F(RulesTest, TheSearchMenuHoldsThreeCheckableRulesAllOff) {
  Show();
  QStringList search_items;
  for (const QAction* action : FindWidget<QAction>(*window_, "Search1")->menu()->actions())
    search_items << action->text();
  EXPECT_EQ(search_items, QStringList({"検索実行", "中止", "", "条件…", "ルール"}));
  EXPECT_EQ(FindWidget<QMenu>(*window_, "Rules1")->objectName(), "Rules1");
  // A submenu stands in its parent's actions as its menuAction(), so this ties Rules1 to the last
  // entry, ルール.
  EXPECT_EQ(FindWidget<QMenu>(*window_, "Rules1")->menuAction(),
            FindWidget<QAction>(*window_, "Search1")->menu()->actions().last());
  QStringList captions;
  QStringList names;
  for (const QAction* action : FindWidget<QMenu>(*window_, "Rules1")->actions()) {
    captions << action->text();
    names << action->objectName();
    EXPECT_TRUE(action->isCheckable()) << action->text().toStdString();
    EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
    EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
  }
  EXPECT_EQ(captions, QStringList({"カタカナとひらがなを区別しない", "語尾の「ー」は前の字で続ける",
                                   "「ん」で終わる語は使わない"}));
  EXPECT_EQ(names, QStringList({"RuleKatakana1", "RuleLongVowel1", "RuleSkipN1"}));
  EXPECT_EQ(window_->endRules(), EndRules{});
  // The fold option keeps its place and meaning.
  FindWidget<QCheckBox>(*window_, "CheckBox1")->setChecked(true);
  EXPECT_EQ(window_->endRules(), EndRules{.fold = true});
}

// Three windows in turn share one settings file: the first turns two rules on, the second must
// find both and turns one off, the third must find only the other.
TEST_F(RulesTest, TheRulesAreRememberedInTheSettingsFileForTheNextWindow) {
  const QString settings = U(PathIn("settings/kototsuna.conf"));
  MainWindowSetup first;
  first.settings_path = settings;
  Show(std::move(first));
  FindWidget<QAction>(*window_, "RuleKatakana1")->trigger();
  FindWidget<QAction>(*window_, "RuleSkipN1")->trigger();
  // Checked while the first window still exists: the file must be written before the window is
  // destroyed.
  EXPECT_TRUE(QFileInfo::exists(settings));
  window_.reset();

  MainWindowSetup second;
  second.settings_path = settings;
  Show(std::move(second));
  EXPECT_TRUE(FindWidget<QAction>(*window_, "RuleKatakana1")->isChecked());
  EXPECT_FALSE(FindWidget<QAction>(*window_, "RuleLongVowel1")->isChecked());
  EXPECT_TRUE(FindWidget<QAction>(*window_, "RuleSkipN1")->isChecked());
  // The outer parentheses are needed: braces do not group for the preprocessor, so the comma
  // between the initializers would split the macro's arguments.
  EXPECT_EQ(window_->endRules(), (EndRules{.katakana = true, .skip_n = true}));
  // Turned off again, it stays off in the next window.
  FindWidget<QAction>(*window_, "RuleKatakana1")->trigger();
  window_.reset();

  MainWindowSetup third;
  third.settings_path = settings;
  Show(std::move(third));
  EXPECT_EQ(window_->endRules(), (EndRules{.skip_n = true}));
}

// The rule turned on in the first window must be off in the second: without a settings_path
// nothing is carried over.
TEST_F(RulesTest, AWindowWithoutASettingsFileStartsWithEveryRuleOff) {
  Show();
  FindWidget<QAction>(*window_, "RuleLongVowel1")->trigger();
  window_.reset();
  Show();
  EXPECT_EQ(window_->endRules(), EndRules{});
}

// The start-up list is counted under the rules remembered from last time.
TEST_F(RulesTest, TheStartUpListIsReadUnderTheRememberedRules) {
  const QString settings = U(PathIn("kototsuna.conf"));
  MainWindowSetup first;
  first.settings_path = settings;
  Show(std::move(first));
  FindWidget<QAction>(*window_, "RuleKatakana1")->trigger();
  window_.reset();

  // Written after the first window has gone, so the second is the one that reads it, with the rule
  // already restored.
  WriteBytes(PathIn("list.txt"), Sjis("アイス\r\nスイカ\r\nかめ\r\n"));
  MainWindowSetup second;
  second.settings_path = settings;
  Show(std::move(second));
  // With the katakana rule off the line would go on to count アイス and スイカ as katakana words, so its
  // ending here shows that the rule held during the read.
  EXPECT_EQ(StatusBar(), "3語を読み込みました。");
  Search();
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->text(), "アイス→スイカ→かめ");
}

// The rules are locked with the fold option during both searches.
TEST_F(RulesTest, TheRulesAreLockedDuringEitherSearch) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\nすずめ\r\nめだか\r\nかめ\r\n"));
  std::vector<bool> enabled;
  MainWindowSetup setup;
  setup.poll_check_every = 1;
  setup.poll_hook = [&] {
    // Only the first poll of a run is recorded. Clearing the vector before the second search arms
    // the hook again.
    if (!enabled.empty()) return;
    for (const QAction* rule : FindWidget<QMenu>(*window_, "Rules1")->actions()) enabled.push_back(rule->isEnabled());
    enabled.push_back(FindWidget<QCheckBox>(*window_, "CheckBox1")->isEnabled());
  };
  Show(std::move(setup));
  Search();
  EXPECT_EQ(enabled, std::vector<bool>({false, false, false, false}));
  for (const QAction* rule : FindWidget<QMenu>(*window_, "Rules1")->actions()) EXPECT_TRUE(rule->isEnabled());

  enabled.clear();
  QTest::keyClick(window_.get(), Qt::Key_F6);
  AwaitRun();
  EXPECT_EQ(enabled, std::vector<bool>({false, false, false, false}));
  for (const QAction* rule : FindWidget<QMenu>(*window_, "Rules1")->actions()) EXPECT_TRUE(rule->isEnabled());
}

// With the rule off, す and ス differ, as do カ and か, so no two words join. With it on, スイカ runs
// from す to か and links りす to かめ: one chain of three.
TEST_F(RulesTest, WithTheKatakanaRuleKatakanaWordsChainWithHiraganaWords) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\nスイカ\r\nかめ\r\n"));
  Show();
  Search();
  EXPECT_EQ(Outcome(), "しりとりになる組み合わせが見つかりませんでした");
  SetRules({.katakana = true});
  Search();
  EXPECT_TRUE(Outcome().startsWith("最長3連続の組合せが1パターン見つかりました")) << Outcome().toStdString();
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->text(), "りす→スイカ→かめ");
  // Each row holds the index, the word as written, and its first and last kana as the search
  // compares them, so スイカ keeps its spelling but shows すか.
  EXPECT_EQ(TableLines(), QStringList({"0 りす りす", "1 スイカ すか", "2 かめ かめ"}));

  // The unbounded search takes the same rules.
  QTest::keyClick(window_.get(), Qt::Key_F6);
  AwaitRun();
  EXPECT_TRUE(Outcome().startsWith("最長3連続のしりとりが見つかりました")) << Outcome().toStdString();
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->text(), "りす→スイカ→かめ");
}

TEST_F(RulesTest, TheWordTableShowsTheEndsUnderTheRules) {
  WriteBytes(PathIn("list.txt"), Sjis("スーパー\r\nぱんだ\r\nみかん\r\nラーメン\r\n"));
  Show();
  Search();
  EXPECT_EQ(TableLines(), QStringList({"0 スーパー スー", "1 ぱんだ ぱだ", "2 みかん みん", "3 ラーメン ラン"}));
  SetRules({.katakana = true, .long_vowel = true, .skip_n = true});
  Search();
  // In スーパー the ス becomes す, and the final ー gives way to the パ before it, which becomes ぱ. ×
  // marks a word the search leaves out; ラーメン gets it because the katakana rule turns its ン into ん.
  EXPECT_EQ(TableLines(), QStringList({"0 スーパー すぱ", "1 ぱんだ ぱだ", "2 みかん みん ×", "3 ラーメン らん ×"}));
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->text(), "スーパー→ぱんだ");
  FindWidget<QCheckBox>(*window_, "CheckBox1")->setChecked(true);
  Search();
  // Folding comes on top of the other rules: the ぱ found behind the final ー becomes は, and だ
  // becomes た.
  EXPECT_EQ(TableLines(), QStringList({"0 スーパー すは", "1 ぱんだ はた", "2 みかん みん ×", "3 ラーメン らん ×"}));
}

// Typed words under each combination of the rules that bear on typing.
struct TypedCase {
  const char* name;
  const char* typed;
  Rules rules;
  // 追加しました also means that the word must be in the list afterwards; any other text means a refusal
  // that leaves the list empty.
  const char* message;
};

std::ostream& operator<<(std::ostream& os, const TypedCase& c) { return os << c.name; }

class TypedUnderRulesTest : public RulesTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedUnderRulesTest, AddsOrSaysWhichRuleRefused) {
  const TypedCase& c = GetParam();
  Show();
  SetRules(c.rules);
  Add(c.typed);
  EXPECT_EQ(Status(), QString::fromUtf8(c.message));
  const bool added = std::string(c.message) == "追加しました";
  EXPECT_EQ(Items(), added ? SjisLines({c.typed}) : Lines{});
}

// A refusal names the rules that are off and would let the word in: スーパー fails at ス and at its
// final ー, so both are named, while らー under the katakana rule alone still names the long vowel
// rule. んだ, ーと, ア and 漢字 are refused with no rule named. みかん is added under skip_n, since that
// rule keeps a word out of the search, not out of the list.
INSTANTIATE_TEST_SUITE_P(
    Words, TypedUnderRulesTest,
    ::testing::Values(
        TypedCase{"KatakanaOff",
                  "アイス",
                  {},
                  "「ア」は使えない文字です（ルール「カタカナとひらがなを区別しない」で使えます）"},
        TypedCase{"KatakanaOn", "アイス", {.katakana = true}, "追加しました"},
        TypedCase{"KatakanaUnderTheOtherRules",
                  "アイス",
                  {.long_vowel = true, .skip_n = true},
                  "「ア」は使えない文字です（ルール「カタカナとひらがなを区別しない」で使えます）"},
        TypedCase{"FinalBarOff",
                  "らー",
                  {},
                  "「ー」で終わる語は登録できません（ルール「語尾の「ー」は前の字で続ける」で使えます）"},
        TypedCase{"FinalBarOn", "らー", {.long_vowel = true}, "追加しました"},
        TypedCase{"FinalWaveDashOn", "らら～", {.long_vowel = true}, "追加しました"},
        TypedCase{"FinalBarUnderKatakana",
                  "らー",
                  {.katakana = true},
                  "「ー」で終わる語は登録できません（ルール「語尾の「ー」は前の字で続ける」で使えます）"},
        TypedCase{"KatakanaAndFinalBarOff",
                  "スーパー",
                  {},
                  "「ス」は使えない文字です（ルール「カタカナとひらがなを区別しない」と"
                  "ルール「語尾の「ー」は前の字で続ける」で使えます）"},
        TypedCase{"KatakanaAndFinalBarOn", "スーパー", {.katakana = true, .long_vowel = true}, "追加しました"},
        TypedCase{"NFirstUnderEveryRule", "んだ", {true, true, true}, "「ん」で始まる語は登録できません"},
        TypedCase{"KatakanaNFirst", "ンダ", {.katakana = true}, "「ン」で始まる語は登録できません"},
        TypedCase{"BarFirstUnderTheRule", "ーと", {.long_vowel = true}, "「ー」で始まる語は登録できません"},
        TypedCase{"EndingInNIsListedUnderSkipN", "みかん", {.skip_n = true}, "追加しました"},
        TypedCase{"TooShortUnderEveryRule", "ア", {true, true, true}, "文字数不足です（2文字以上）"},
        TypedCase{"KanjiUnderEveryRule", "漢字", {true, true, true}, "「漢」は使えない文字です"}),
    [](const auto& info) { return std::string(info.param.name); });

// The line after a read, with the rules off and on.
struct ReadCase {
  const char* name;
  const char* list;
  Rules rules;
  std::string message;
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class ReadStatusTest : public RulesTest, public ::testing::WithParamInterface<ReadCase> {};

// The rules are set before the file is opened, since the counts depend on those in force at the
// read. The whole line is compared, so an extra note fails too.
TEST_P(ReadStatusTest, CountsWhatTheSearchWillUse) {
  const ReadCase& c = GetParam();
  Show();
  SetRules(c.rules);
  Open(c.list);
  EXPECT_EQ(StatusBar(), U(c.message));
}

// Eighteen names, each beginning and ending in katakana. A name counts once though both its ends
// match, so the expected figure is 18 and changes with the list.
const char* const kKatakanaNames =
    "アキラ\r\nラナ\r\nナオミ\r\nミキ\r\nキヨシ\r\nシゲル\r\nルミ\r\nミチコ\r\nコウタ\r\n"
    "タクヤ\r\nヤスコ\r\nコハル\r\nルイ\r\nイサム\r\nムツミ\r\nミノル\r\nルリコ\r\nコトネ\r\n";

// Only the ends count: とーと is not among the two words of FinalBarOff, nor りんご among those of
// EndingInNOff. In the six-line lists the blank line, abc and the second かー are no words, which
// leaves three. With every rule off, ラーメン, かー and みかん each fall under one note, ラーメン under the
// katakana one. With every rule on its ン counts as ん, so it drops out with みかん and 3 - 2 = 1 word
// remains.
INSTANTIATE_TEST_SUITE_P(
    Lists, ReadStatusTest,
    ::testing::Values(
        ReadCase{"KatakanaOff",
                 kKatakanaNames,
                 {},
                 std::string("18語を読み込みました。最初か最後がカタカナの語が18語（") + kKatakanaRule +
                     "がオフ）あります。"},
        ReadCase{"KatakanaOn", kKatakanaNames, {.katakana = true}, "18語を読み込みました。"},
        ReadCase{"FinalBarOff",
                 "かー\r\nらー\r\nとーと\r\n",
                 {},
                 std::string("3語を読み込みました。「ー」で終わる語が2語（") + kLongVowelRule + "がオフ）あります。"},
        ReadCase{"FinalBarOn", "かー\r\nらー\r\nとーと\r\n", {.long_vowel = true}, "3語を読み込みました。"},
        ReadCase{"FinalWaveDashOff",
                 "かー\r\nらら～\r\n",
                 {},
                 std::string("2語を読み込みました。「ー」か「～」で終わる語が2語（") + kLongVowelRule +
                     "がオフ）あります。"},
        ReadCase{"EndingInNOff",
                 "みかん\r\nりんご\r\nきりん\r\n",
                 {},
                 std::string("3語を読み込みました。「ん」で終わる語が2語（") + kSkipNRule + "がオフ）あります。"},
        ReadCase{"EndingInNOn",
                 "みかん\r\nりんご\r\nきりん\r\n",
                 {.skip_n = true},
                 std::string("1語を読み込みました。「ん」で終わる2語は検索に使いません（") + kSkipNRule + "）。"},
        // Without the katakana rule ン is no ん: skip_n leaves it in.
        ReadCase{"KatakanaNUnderSkipNAlone",
                 "ラーメン\r\nみかん\r\n",
                 {.skip_n = true},
                 std::string("1語を読み込みました。「ん」で終わる1語は検索に使いません（") + kSkipNRule +
                     "）。最初か最後がカタカナの語が1語（" + kKatakanaRule + "がオフ）あります。"},
        ReadCase{"EveryRuleOffAtOnce",
                 "ラーメン\r\nかー\r\nみかん\r\n\r\nabc\r\nかー\r\n",
                 {},
                 std::string("3語を読み込みました。単語でない行が3行あります（空行1、使えない文字1、重複1）。"
                             "最初か最後がカタカナの語が1語（") +
                     kKatakanaRule + "がオフ）、「ー」で終わる語が1語（" + kLongVowelRule +
                     "がオフ）、「ん」で終わる語が1語（" + kSkipNRule + "がオフ）あります。"},
        ReadCase{"EveryRuleOn",
                 "ラーメン\r\nかー\r\nみかん\r\n\r\nabc\r\nかー\r\n",
                 {true, true, true},
                 std::string("1語を読み込みました。単語でない行が3行あります（空行1、使えない文字1、重複1）。"
                             "「ん」で終わる2語は検索に使いません（") +
                     kSkipNRule + "）。"},
        ReadCase{"PlainHiragana", "りす\r\nすずめ\r\n", {}, "2語を読み込みました。"}),
    [](const auto& info) { return std::string(info.param.name); });

// The line after a search, with the rules off and on; the forecast follows.
struct AfterSearchCase {
  const char* name;
  const char* list;
  Rules rules;
  std::string note;  // empty: the line is the forecast alone
};

std::ostream& operator<<(std::ostream& os, const AfterSearchCase& c) { return os << c.name; }

class AfterSearchTest : public RulesTest, public ::testing::WithParamInterface<AfterSearchCase> {};

// The rules are set after the start-up list has been read, so the note must follow the rules at
// the search, not those at the read.
TEST_P(AfterSearchTest, NamesTheRuleThatIsOff) {
  const AfterSearchCase& c = GetParam();
  WriteBytes(PathIn("list.txt"), Sjis(c.list));
  Show();
  SetRules(c.rules);
  Search();
  // The figures of the forecast vary, so the comparison stops at its label. With no note the line
  // must begin with that label, so an unwanted note fails as well. A full-width space parts the
  // two.
  const QString expected_start = c.note.empty() ? QStringLiteral("予測: ") : U(c.note) + QStringLiteral("　予測: ");
  EXPECT_TRUE(StatusBar().startsWith(expected_start)) << StatusBar().toStdString();
}

// The notes speak only of rules that are off: EndingInNOn drops みかん from the search and still
// expects none. In FinalBarOff no word begins with ー, so nothing can follow かー or らー and the note
// says so. In EndingInNOff んま can follow みかん, and the note says the word was included. スイカー counts
// in two notes, for its ス and for its final ー.
INSTANTIATE_TEST_SUITE_P(
    Lists, AfterSearchTest,
    ::testing::Values(
        AfterSearchCase{"FinalBarOff",
                        "かー\r\nらー\r\nあか\r\n",
                        {},
                        std::string("「ー」で終わる2語は次の語につながりませんでした（") + kLongVowelRule + "がオフ）"},
        // A word beginning with ー might have followed them: only what was done is said.
        AfterSearchCase{
            "FinalBarOffWithABarWord",
            "かー\r\nーか\r\n",
            {},
            std::string("「ー」で終わる1語は「ー」を語尾として検索しました（") + kLongVowelRule + "がオフ）"},
        AfterSearchCase{"FinalBarOn", "かー\r\nらー\r\nあか\r\n", {.long_vowel = true}, ""},
        AfterSearchCase{"KatakanaOff",
                        "りす\r\nスイカ\r\nかめ\r\n",
                        {},
                        std::string("最初か最後がカタカナの1語はカタカナをひらがなと区別して検索しました（") +
                            kKatakanaRule + "がオフ）"},
        AfterSearchCase{"KatakanaOn", "りす\r\nスイカ\r\nかめ\r\n", {.katakana = true}, ""},
        AfterSearchCase{"EndingInNOff",
                        "みかん\r\nんま\r\n",
                        {},
                        std::string("「ん」で終わる1語も検索に含めました（") + kSkipNRule + "がオフ）"},
        AfterSearchCase{"EndingInNOn", "みかん\r\nんま\r\n", {.skip_n = true}, ""},
        AfterSearchCase{"TwoRulesOff",
                        "りす\r\nスイカー\r\nかめ\r\n",
                        {},
                        std::string("最初か最後がカタカナの1語はカタカナをひらがなと区別して検索しました（") +
                            kKatakanaRule + "がオフ）。「ー」で終わる1語は次の語につながりませんでした（" +
                            kLongVowelRule + "がオフ）"},
        AfterSearchCase{"PlainHiragana", "りす\r\nすずめ\r\nめだか\r\nかめ\r\n", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The unbounded search leaves the same note.
TEST_F(RulesTest, TheUnboundedSearchNamesTheRuleThatIsOffToo) {
  WriteBytes(PathIn("list.txt"), Sjis("かー\r\nらー\r\nあか\r\n"));
  Show();
  QTest::keyClick(window_.get(), Qt::Key_F6);
  AwaitRun();
  // This search adds no forecast, so the note is the whole line.
  EXPECT_EQ(StatusBar(),
            U(std::string("「ー」で終わる2語は次の語につながりませんでした（") + kLongVowelRule + "がオフ）"));
  SetRules({.long_vowel = true});
  QTest::keyClick(window_.get(), Qt::Key_F6);
  AwaitRun();
  // With the rule on there is nothing to say, so the note left by the first run must be gone as
  // well.
  EXPECT_TRUE(StatusBar().isEmpty()) << StatusBar().toStdString();
}

}  // namespace
}  // namespace kototsuna::testing
