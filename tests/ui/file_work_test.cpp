// The window while a file is read or written: input dropped, the progress
// box, a close held back until the file is done, and a failure of the work
// ending in the error box.
#include <QAction>
#include <QCursor>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressDialog>
#include <QUrl>
#include <atomic>
#include <new>

#include "support/held_step.h"
#include "ui/widgets/work_progress_box.h"
#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

const QString kOutOfMemory =
    QStringLiteral("メモリが足りなくなったため、操作を最後まで行えませんでした。単語リストはそのまま残っています。");

class FileWorkTest : public WindowTest {
 protected:
  void TearDown() override {
    step_.Release();
    WindowTest::TearDown();
  }

  // The window with a list read from mine.txt; file work then waits in
  // step_ once HoldDuring() has asked for it.
  void ShowWithFile() {
    WriteBytes(PathIn("mine.txt"), Sjis("りす\r\nすずめ\r\n"));
    MainWindowSetup setup;
    setup.file_work_hook = [this] {
      if (hold_) step_.Hold();
      if (fail_) throw std::bad_alloc();
    };
    Show(std::move(setup));
    dialogs_.ExpectOpen(QString::fromStdString(PathIn("mine.txt")));
    FindWidget<QAction>(*window_, "N5")->trigger();
    AwaitFileWork();
    ASSERT_EQ(Items(), SjisLines({"りす", "すずめ"}));
  }

  // Runs `command` and returns once its file work is held in step_.
  void HoldDuring(const std::function<void()>& command) {
    hold_ = true;
    command();
    ASSERT_TRUE(window_->fileWorkRunning());
    ASSERT_TRUE(QTest::qWaitFor([this] { return step_.Held(); }, kRunWaitMs));
  }

  void OpenHeld(const char* name) {
    dialogs_.ExpectOpen(QString::fromStdString(PathIn(name)));
    HoldDuring([this] { FindWidget<QAction>(*window_, "N5")->trigger(); });
  }

  QProgressDialog* ShownBox() const {
    for (QProgressDialog* box : window_->findChildren<QProgressDialog*>()) {
      if (box->isVisible()) return box;
    }
    return nullptr;
  }

  HeldStep step_;
  std::atomic<bool> hold_ = false;
  // The next file work throws, as a read or a write out of memory would.
  std::atomic<bool> fail_ = false;
};

TEST_F(FileWorkTest, InputDuringAReadIsDroppedNotReplayed) {
  ShowWithFile();
  WriteBytes(PathIn("other.txt"), Sjis("かめ\r\nめだか\r\n"));
  OpenHeld("other.txt");
  // Past a moment the box says why the window waits.
  ASSERT_TRUE(QTest::qWaitFor([this] { return ShownBox() != nullptr; }, kRunWaitMs));
  EXPECT_EQ(ShownBox()->labelText(), "単語リストを読み込んでいます…");
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

  // Typing and 追加, 検索実行, a key, a drop and a menu item: none acts now
  // or after the read.
  Add("かもめ");
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
  QTest::keyClick(window_.get(), Qt::Key_F5);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(PathIn("mine.txt")))});
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &drop);
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  EXPECT_EQ(Items(), SjisLines({"りす", "すずめ"}));  // the read is not over

  step_.Release();
  AwaitFileWork();
  QCoreApplication::processEvents();  // a queued drop would open now
  EXPECT_FALSE(window_->fileWorkRunning());
  EXPECT_EQ(Items(), SjisLines({"かめ", "めだか"}));
  EXPECT_EQ(Title(), "コトツナ　- other.txt");
  EXPECT_TRUE(FindWidget<QLineEdit>(*window_, "E_Input")->text().isEmpty());
  EXPECT_EQ(Status(), "文字を入力してENTER");
  EXPECT_FALSE(window_->searching());
  EXPECT_TRUE(Outcome().isEmpty());
  EXPECT_EQ(ShownBox(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // And the window takes input again.
  Add("かもめ");
  EXPECT_EQ(Items(), SjisLines({"かめ", "めだか", "かもめ"}));
}

TEST_F(FileWorkTest, CloseDuringAReadClosesOnceTheListIsRead) {
  ShowWithFile();
  WriteBytes(PathIn("other.txt"), Sjis("かめ\r\n"));
  OpenHeld("other.txt");
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());
  step_.Release();
  AwaitFileWork();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(window_->results().released());
  EXPECT_EQ(Items(), SjisLines({"かめ"}));
  EXPECT_EQ(dialogs_.prompts, 0);  // the list just read has nothing to save
}

TEST_F(FileWorkTest, CloseWhoseSaveIsUnderWayClosesOnceTheFileIsWritten) {
  ShowWithFile();
  Add("めだか");
  dialogs_.ExpectPrompt(SaveAnswer::kYes);
  bool closed = true;
  HoldDuring([this, &closed] { closed = window_->close(); });
  EXPECT_FALSE(closed);
  // Asked again while the file is written: held back, not asked twice.
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(ReadBytes(PathIn("mine.txt")), Sjis("りす\r\nすずめ\r\n"));
  step_.Release();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("mine.txt")), Sjis("りす\r\nすずめ\r\nめだか\r\n"));
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(dialogs_.prompts, 1);
}

struct FailingWorkCase {
  const char* name;
  bool write;  // Save As rather than Open
};

std::ostream& operator<<(std::ostream& os, const FailingWorkCase& c) { return os << c.name; }

class FailingWorkTest : public FileWorkTest, public ::testing::WithParamInterface<FailingWorkCase> {};

TEST_P(FailingWorkTest, EndsInTheErrorBoxWithTheListAsItWas) {
  ShowWithFile();
  Add("めだか");
  WriteBytes(PathIn("other.txt"), Sjis("かめ\r\n"));
  fail_ = true;
  if (GetParam().write) {
    dialogs_.ExpectSave(QString::fromStdString(PathIn("out.txt")));
  } else {
    dialogs_.ExpectPrompt(SaveAnswer::kNo);
    dialogs_.ExpectOpen(QString::fromStdString(PathIn("other.txt")));
  }
  dialogs_.ExpectError();
  FindWidget<QAction>(*window_, GetParam().write ? "SaveAs1" : "N5")->trigger();
  AwaitFileWork();
  fail_ = false;
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], kOutOfMemory);
  EXPECT_EQ(Items(), SjisLines({"りす", "すずめ", "めだか"}));
  EXPECT_EQ(Title(), "コトツナ　- mine.txt *");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(PathIn("out.txt"))));
  Add("かもめ");
  EXPECT_EQ(Items().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Work, FailingWorkTest,
                         ::testing::Values(FailingWorkCase{"Read", false}, FailingWorkCase{"Write", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BoxCase {
  const char* name;
  std::size_t done;
  std::size_t total;
  int maximum;  // 0: a box that shows only that something goes on
  int value;
};

std::ostream& operator<<(std::ostream& os, const BoxCase& c) { return os << c.name; }

class WorkProgressBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(WorkProgressBoxTest, ShowsHowFarTheWorkGotUntilItGoes) {
  const BoxCase& c = GetParam();
  QWidget window;
  window.show();
  WorkProgress progress;
  progress.total = c.total;
  progress.done = c.done;
  auto box = std::make_unique<WorkProgressBox>(&window, QStringLiteral("書いています"), progress);
  const auto shown = [&window]() -> QProgressDialog* {
    for (QProgressDialog* dialog : window.findChildren<QProgressDialog*>()) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown() != nullptr; }, kRunWaitMs));
  EXPECT_EQ(shown()->labelText(), "書いています");
  EXPECT_EQ(shown()->maximum(), c.maximum);
  if (c.maximum > 0) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown()->value() == c.value; }, kRunWaitMs)) << shown()->value();
  }
  box.reset();
  EXPECT_TRUE(window.findChildren<QProgressDialog*>().isEmpty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Progress, WorkProgressBoxTest,
                         ::testing::Values(BoxCase{"Quarter", 25, 100, 1000, 250},
                                           BoxCase{"MoreThanTheTotal", 120, 100, 1000, 1000},
                                           BoxCase{"NoTotal", 7, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna::testing
