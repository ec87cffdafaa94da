// The window at its smallest, labels longer than their room, and file names
// that Qt's title would otherwise read as its own mark.
#include <QAction>
#include <QLayout>
#include <QWindow>

#include "ui/widgets/bevel_panel.h"
#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// Measures the window at its smallest size, checks how labels cut captions that are too long, and
// follows file names holding [*] into the title bar. The size tests resize the shown window and
// then bring its layout up to date, by running pending events or activating the layout, before
// they judge the result; otherwise they could see old positions. Whole() does the measuring for
// the controls.
class FitTest : public WindowTest {
 protected:
  // True when `control` lies whole inside every widget above it up to the window.
  bool Whole(const QWidget* control) const {
    const QRect place(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
    // Every parent up to the window is checked, because a panel in between cuts off what sticks
    // out of it. A control at x 90 and 20 wide covers columns 90 to 109 and fails in a panel that
    // covers 0 to 99, even when the window is wider.
    for (const QWidget* above = control->parentWidget(); above != nullptr; above = above->parentWidget()) {
      const QRect room =
          above == window_.get() ? window_->rect() : QRect(above->mapTo(window_.get(), QPoint(0, 0)), above->size());
      if (!room.contains(place)) return false;
      if (above == window_.get()) break;
    }
    return true;
  }
};

TEST_F(FitTest, AtItsMinimumSizeEveryControlIsWhole) {
  Show();
  for (bool debug_panel : {false, true}) {
    FindWidget<BevelPanel>(*window_, "Panel_Debug")->setVisible(debug_panel);
    // Read anew in each round, because showing the debug panel can change what the window needs.
    const QSize smallest = window_->minimumSize();
    ASSERT_GT(smallest.width(), 0);
    window_->resize(smallest);
    window_->resize(1, 1);  // Qt keeps to the minimum
    EXPECT_EQ(window_->size(), smallest);
    QCoreApplication::processEvents();
    window_->centralWidget()->layout()->activate();
    int checked = 0;
    for (QWidget* control : {static_cast<QWidget*>(FindWidget<QPushButton>(*window_, "SpeedButton2")),
                             static_cast<QWidget*>(FindWidget<QPushButton>(*window_, "Button1")),
                             static_cast<QWidget*>(FindWidget<QPushButton>(*window_, "SpeedButton3")),
                             static_cast<QWidget*>(FindWidget<QPushButton>(*window_, "SpeedButton4")),
                             static_cast<QWidget*>(FindWidget<QLineEdit>(*window_, "E_Input")),
                             static_cast<QWidget*>(FindWidget<QCheckBox>(*window_, "CheckBox1")),
                             static_cast<QWidget*>(FindWidget<QPushButton>(*window_, "SB1")),
                             static_cast<QWidget*>(FindWidget<PercentGauge>(*window_, "Gauge1")),
                             static_cast<QWidget*>(FindWidget<QPushButton>(*window_, "SB2")),
                             static_cast<QWidget*>(FindWidget<QPushButton>(*window_, "Button2")),
                             static_cast<QWidget*>(FindWidget<QPushButton>(*window_, "SpeedButton1")),
                             static_cast<QWidget*>(FindWidget<QListView>(*window_, "LB_List"))}) {
      if (control == FindWidget<QPushButton>(*window_, "SpeedButton1") && !debug_panel) continue;
      EXPECT_TRUE(Whole(control)) << control->objectName().toStdString() << " debug panel " << debug_panel;
      ++checked;
    }
    // Twelve controls are listed and SpeedButton1 is skipped while the debug panel is hidden, so
    // the rounds check 11 and 12. The bound catches a loop that skipped more.
    EXPECT_GE(checked, 11);
    // One pixel less in either direction is refused.
    window_->resize(smallest - QSize(1, 1));
    EXPECT_EQ(window_->size(), smallest);
  }
}

struct LongCaption {
  const char* name;
  const char* object_name;
};

class ElidedLabelTest : public FitTest, public ::testing::WithParamInterface<LongCaption> {};

TEST_P(ElidedLabelTest, LongCaptionIsCutWithTheWholeTextAsTooltip) {
  Show();
  ClickableLabel* label = FindWidget<ClickableLabel>(*window_, GetParam().object_name);
  const QString whole = QString(60, QChar(u'あ'));
  label->setCaption(whole);
  EXPECT_EQ(label->text(), whole);
  EXPECT_EQ(label->toolTip(), whole);
  ASSERT_TRUE(label->elidedText().endsWith(QChar(0x2026))) << label->elidedText().toStdString();
  // The room reaches from the label's left edge to the right edge of its parent.
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->elidedText()), label->parentWidget()->width() - label->x());

  label->setCaption(QStringLiteral("あい"));
  // An empty elidedText means that nothing is cut, so the tooltip from the long caption has to go
  // as well.
  EXPECT_TRUE(label->elidedText().isEmpty());
  EXPECT_TRUE(label->toolTip().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Labels, ElidedLabelTest,
                         ::testing::Values(LongCaption{"Outcome", "L_Result"}, LongCaption{"Phase", "L_Pro"},
                                           LongCaption{"InputStatus", "L_Exist"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FitTest, OutcomeFitsAgainWhenTheWindowWidens) {
  Show();
  window_->resize(window_->minimumSize());
  QCoreApplication::processEvents();
  const QString outcome = QStringLiteral("最長4連続の組合せが1パターン見つかりました （0:00:00）");
  FindWidget<ClickableLabel>(*window_, "L_Result")->setCaption(outcome);
  EXPECT_FALSE(FindWidget<ClickableLabel>(*window_, "L_Result")->elidedText().isEmpty());
  window_->resize(1600, window_->height());
  window_->centralWidget()->layout()->activate();
  // The caption is not set again, so the label has to work out the cut anew from its new width.
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Result")->elidedText().isEmpty());
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Result")->toolTip().isEmpty());
}

TEST_F(FitTest, BracketStarInAFileNameShowsAsItself) {
  for (const char* name : {"a[*]b.txt", "[*][*].txt"}) {
    WriteBytes(PathIn(name), Sjis("りす\r\n"));
  }
  Show();
  for (const char* name : {"a[*]b.txt", "[*][*].txt"}) {
    dialogs_.ExpectOpen(QString::fromStdString(PathIn(name)));
    FindWidget<QAction>(*window_, "N5")->trigger();
    AwaitFileWork();
    // Qt replaces [*] in a window title with its modified mark and reads a doubled [*][*] as one
    // plain [*]. The window handle holds the text after that step, so it shows whether the name
    // came through whole.
    EXPECT_EQ(window_->windowHandle()->title(), QStringLiteral("コトツナ　- ") + QString::fromUtf8(name));
    Add("すずめ");
    EXPECT_EQ(window_->windowHandle()->title(), QStringLiteral("コトツナ　- ") + QString::fromUtf8(name) + " *");
    // Clears the mark, so that the next round's Open brings up no prompt.
    FindWidget<QAction>(*window_, "Save1")->trigger();
    AwaitFileWork();
  }
}

}  // namespace
}  // namespace kototsuna::testing
