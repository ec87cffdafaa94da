// Random clicks at random moments of a search: every button, label, menu
// item and the close box that a user could reach while the search runs, in
// random order, including the stop button and the clear button. Whatever
// happens, the run must end with the window unlocked and telling the truth
// about its results, and the window must keep working.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "await_run.h"
#include "hostile_fixtures.h"
#include "kana/shift_jis.h"
#include "support/all_lines.h"
#include "support/find_widget.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/percent_gauge.h"
#include "wordlist/text_file_writer.h"

namespace kototsuna::reliability {
namespace {

using testing::AwaitFileWork;
using testing::AwaitRun;
using testing::FindWidget;

// Answers every dialog at random, as a hurried user would; file dialogs
// either cancel or choose a file in `folder`.
class RandomDialogs : public Dialogs {
 public:
  RandomDialogs(std::mt19937& rng, std::string folder) : rng_(rng), folder_(std::move(folder)) {}

  std::optional<QString> ChooseOpenFile(QWidget*, FileDialogSettings&) override { return Choose(); }
  std::optional<QString> ChooseSaveFile(QWidget*, FileDialogSettings&) override { return Choose(); }
  SaveAnswer AskSaveChanges(QWidget*) override {
    ++prompts;
    const SaveAnswer answers[] = {SaveAnswer::kYes, SaveAnswer::kNo, SaveAnswer::kCancel};
    return answers[rng_() % 3];
  }
  void ShowError(QWidget*, const QString& message) override { errors.push_back(message); }
  void OpenAddress(const QUrl&) override { ++addresses; }

  int prompts = 0;
  int addresses = 0;
  std::vector<QString> errors;

 private:
  std::optional<QString> Choose() {
    if (rng_() % 2 == 0) return std::nullopt;
    return QString::fromStdString(folder_ + "/chosen.txt");
  }

  std::mt19937& rng_;
  std::string folder_;
};

// Every menu item reachable from `menu` through enabled menus.
void CollectActions(QMenu* menu, std::vector<QAction*>& out) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isEnabled()) continue;
    if (action->menu() != nullptr) {
      CollectActions(action->menu(), out);
    } else {
      out.push_back(action);
    }
  }
}

// Words of two kana, every ordered pair of four different kana: each word
// can be followed by three others, so the search runs through twelve
// phases and many thousands of combinations.
std::vector<std::string> DenseWords() {
  const char* kana[] = {"か", "さ", "た", "な"};
  std::vector<std::string> words;
  for (const char* head : kana) {
    for (const char* tail : kana) {
      if (head != tail) words.push_back(Utf8ToShiftJis(std::string(head) + tail));
    }
  }
  return words;
}

struct Monkey {
  std::uint32_t seed;
  int one_in;      // chance of an action at each look at the clock
  bool marked;     // the list has unsaved changes when the search starts
  bool may_stop;   // the stop button is among the targets
  bool may_close;  // the close box is among the targets
};

std::ostream& operator<<(std::ostream& os, const Monkey& m) { return os << "seed" << m.seed; }

class SearchClicksTest : public ::testing::TestWithParam<Monkey> {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }
  void TearDown() override { window_.reset(); }

  // One random action on whatever is reachable now.
  void Act(std::mt19937& rng) {
    std::vector<std::function<void()>> targets;
    for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
      if (button == static_cast<QAbstractButton*>(FindWidget<QPushButton>(*window_, "SB2")) && !GetParam().may_stop)
        continue;
      if (button->isEnabled() && button->isVisible()) {
        targets.push_back([button] { QTest::mouseClick(button, Qt::LeftButton); });
      }
    }
    for (ClickableLabel* label : window_->findChildren<ClickableLabel*>()) {
      if (label->isEnabled() && label->isVisible()) {
        targets.push_back([label] { QTest::mouseClick(label, Qt::LeftButton); });
      }
    }
    std::vector<QAction*> actions;
    for (QAction* top : FindWidget<QMenuBar>(*window_, "MainMenu1")->actions()) {
      if (top->isEnabled() && top->menu() != nullptr) CollectActions(top->menu(), actions);
    }
    for (QAction* action : actions) targets.push_back([action] { action->trigger(); });
    targets.push_back([this] { QTest::keyClick(window_.get(), Qt::Key_Return); });
    if (GetParam().may_close) targets.push_back([this] { window_->close(); });
    targets[rng() % targets.size()]();
    ++actions_;
  }

  TempFolder folder_;
  std::unique_ptr<MainWindow> window_;
  int actions_ = 0;
};

TEST_P(SearchClicksTest, RunEndsUnlockedAndTruthful) {
  const Monkey& m = GetParam();
  std::mt19937 rng(m.seed);
  RandomDialogs dialogs(rng, folder_.path());
  ASSERT_TRUE(WriteBytes(folder_.In("list.txt"), JoinLinesCrLf(DenseWords())));

  MainWindowSetup setup;
  setup.dialogs = &dialogs;
  setup.app_dir = folder_.path();
  setup.poll_check_every = 1;
  bool in_hook = false;
  setup.poll_hook = [&] {
    if (in_hook || rng() % static_cast<std::uint32_t>(m.one_in) != 0) return;
    in_hook = true;  // an action that runs events must not act again inside
    Act(rng);
    in_hook = false;
  };
  window_ = std::make_unique<MainWindow>(std::move(setup));
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  AwaitFileWork(*window_);
  ASSERT_EQ(FindWidget<QListView>(*window_, "LB_List")->model()->rowCount(), 12);
  if (m.marked) {
    FindWidget<QLineEdit>(*window_, "E_Input")->clear();
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("かか"));
    QApplication::sendEvent(FindWidget<QLineEdit>(*window_, "E_Input"), &commit);
    QTest::mouseClick(FindWidget<QPushButton>(*window_, "Button1"), Qt::LeftButton);
    ASSERT_TRUE(window_->document().modified());
  }

  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
  AwaitRun(*window_);
  // A save that a close asked for during the run may outlast it.
  AwaitFileWork(*window_);
  SCOPED_TRACE(std::to_string(actions_) + " random actions during the run");
  std::cout << "[ monkey   ] " << actions_ << " actions, "
            << (window_->isVisible() ? FindWidget<ClickableLabel>(*window_, "L_Result")->text().toStdString()
                                     : std::string("window closed"))
            << std::endl;

  if (!window_->isVisible()) {
    // Closed during or right after the run: the results went with the
    // window, after the run had finished with them.
    EXPECT_FALSE(window_->searching());
    EXPECT_TRUE(window_->results().released());
    return;
  }
  EXPECT_FALSE(window_->searching());
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "SB1")->isEnabled());
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "SB2")->isHidden());
  EXPECT_TRUE(FindWidget<PercentGauge>(*window_, "Gauge1")->isHidden());
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Pro")->text().isEmpty());
  EXPECT_TRUE(FindWidget<QAction>(*window_, "File1")->isEnabled());
  EXPECT_FALSE(window_->stopRequested());
  ASSERT_FALSE(window_->results().released());

  // The outcome matches the result lines it reports.
  const QString outcome = FindWidget<ClickableLabel>(*window_, "L_Result")->text();
  static const QRegularExpression summary(
      QStringLiteral("^最長(\\d+)連続の組合せが(\\d+)パターン見つかりました （\\d+:\\d\\d:\\d\\d）$"));
  const QRegularExpressionMatch match = summary.match(outcome);
  if (match.hasMatch()) {
    EXPECT_EQ(window_->results().lines().size(), match.captured(2).toULongLong());
    const int length = match.captured(1).toInt();
    for (const std::string& line : testing::AllLines(window_->results().lines())) {
      ASSERT_EQ(line.size(), static_cast<std::size_t>(length * 4 + (length - 1) * 2));
    }
    EXPECT_TRUE(FindWidget<QAction>(*window_, "R1")->isEnabled());
  } else {
    EXPECT_TRUE(outcome == "検索を中止しました" || outcome == "しりとりになる組み合わせが見つかりませんでした")
        << outcome.toStdString();
    EXPECT_TRUE(window_->results().lines().empty());
  }

  // The window still takes words.
  FindWidget<QLineEdit>(*window_, "E_Input")->clear();
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("しりとり"));
  QApplication::sendEvent(FindWidget<QLineEdit>(*window_, "E_Input"), &commit);
  const int before = FindWidget<QListView>(*window_, "LB_List")->model()->rowCount();
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "Button1"), Qt::LeftButton);
  EXPECT_EQ(FindWidget<QListView>(*window_, "LB_List")->model()->rowCount(), before + 1);
}

std::vector<Monkey> Monkeys() {
  std::vector<Monkey> monkeys;
  const int rates[] = {20, 300, 3000};
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    // Without the stop button and the close box the run goes on to its end
    // under the clicks; with them it ends at a random point.
    const bool stop_or_close = seed % 3 != 0;
    monkeys.push_back({seed, rates[seed % 3], seed % 2 == 0, stop_or_close, stop_or_close && seed % 4 == 1});
  }
  return monkeys;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SearchClicksTest, ::testing::ValuesIn(Monkeys()),
                         [](const auto& info) { return "Seed" + std::to_string(info.param.seed); });

}  // namespace
}  // namespace kototsuna::reliability
