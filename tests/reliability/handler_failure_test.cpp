// Handlers that run out of memory: the allocations a handler makes are made
// to fail, and the window must end in the error box with the user's words,
// the modified mark and any old file as they were, and go on working.
//
// This program replaces the global operator new, so it is a test program
// of its own.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <new>

#include "ui/guarded_application.h"
#include "window_fixture.h"

namespace {

// Allocations of at least this many bytes fail while it is not zero.
std::atomic<std::size_t> g_failing_from{0};

void* Allocate(std::size_t size) {
  const std::size_t limit = g_failing_from.load(std::memory_order_relaxed);
  if (limit != 0 && size >= limit) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace kototsuna::testing {
namespace {

const QString kOutOfMemory =
    QStringLiteral("メモリが足りなくなったため、操作を最後まで行えませんでした。単語リストはそのまま残っています。");

// Makes every allocation of half a megabyte or more fail while it lives:
// the blocks a save writes in, the room a long list grows into.
class LargeAllocationsFail {
 public:
  LargeAllocationsFail() { g_failing_from = std::size_t{512} << 10; }
  ~LargeAllocationsFail() { g_failing_from = 0; }
};

// Word number `n` < 32768 after `first` (UTF-8), five more kana long.
std::string NumberedWord(const char* first, int n) {
  static const char* const kKana[] = {"あ", "い", "う", "え", "お", "か", "き", "く"};
  std::string word = first;
  for (int d = 0, v = n; d < 5; ++d, v /= 8) word += kKana[v % 8];
  return word;
}

// A list of 2^15 words, which a file read holds without spare room.
std::string LongList() {
  std::string list;
  for (int n = 0; n < 32768; ++n) list += Sjis(NumberedWord("み", n).c_str()) + "\r\n";
  return list;
}

class HandlerFailureTest : public WindowTest {
 protected:
  // The window with the worked example opened from mine.txt and one word
  // added: a list with unsaved changes and a file to keep whole.
  void ShowMarkedList(const std::string& list = Sjis("りす\r\nすずめ\r\nめだか\r\nかめ\r\n")) {
    WriteBytes(PathIn("mine.txt"), list);
    Show();
    dialogs_.ExpectOpen(QString::fromStdString(PathIn("mine.txt")));
    FindWidget<QAction>(*window_, "N5")->trigger();
    AwaitFileWork();
    Add("かもめ");
    ASSERT_TRUE(window_->document().modified());
    items_before_ = Items();
  }

  // The failure ended in the error box; nothing the user had was lost, and
  // the window takes words again.
  void ExpectWordsKeptAndWindowWorking() {
    ASSERT_EQ(dialogs_.errors.size(), 1u);
    EXPECT_EQ(dialogs_.errors[0], kOutOfMemory);
    EXPECT_TRUE(Items() == items_before_);
    EXPECT_TRUE(window_->document().modified());
    EXPECT_EQ(Title(), "コトツナ　- mine.txt *");
    Add("しりとり");
    EXPECT_EQ(Items().size(), items_before_.size() + 1);
  }

  Lines items_before_;
};

TEST_F(HandlerFailureTest, SavingTheListKeepsTheOldFile) {
  ShowMarkedList();
  const std::string old_file = ReadBytes(PathIn("mine.txt"));
  dialogs_.ExpectError();
  {
    LargeAllocationsFail fail;
    FindWidget<QAction>(*window_, "Save1")->trigger();
    AwaitFileWork();
  }
  EXPECT_EQ(ReadBytes(PathIn("mine.txt")), old_file);
  ExpectWordsKeptAndWindowWorking();
}

TEST_F(HandlerFailureTest, SavingResultsKeepsTheOldFile) {
  ShowMarkedList();
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
  AwaitRun();
  ASSERT_EQ(window_->results().lines().size(), 2u);
  WriteBytes(PathIn("result.txt"), "old results\r\n");
  dialogs_.ExpectSave(QString::fromStdString(PathIn("result.txt")));
  dialogs_.ExpectError();
  {
    LargeAllocationsFail fail;
    QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton4"), Qt::LeftButton);
    AwaitFileWork();
  }
  EXPECT_EQ(ReadBytes(PathIn("result.txt")), "old results\r\n");
  ExpectWordsKeptAndWindowWorking();
  // Saving works again once there is memory.
  dialogs_.ExpectSave(QString::fromStdString(PathIn("result.txt")));
  FindWidget<QAction>(*window_, "N3")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("result.txt")), Sjis("りす→すずめ→めだか→かめ\r\nりす→すずめ→めだか→かもめ\r\n"));
}

TEST_F(HandlerFailureTest, AddingToAFullListLeavesItAsItWas) {
  ShowMarkedList(LongList());
  dialogs_.ExpectError();
  {
    // Adding かもめ gave the list room to grow; use it up, so that the next
    // word needs more.
    const std::size_t room = window_->document().items().capacity() - Items().size();
    for (std::size_t i = 0; i < room; ++i) {
      ASSERT_EQ(window_->document().Add(Sjis(NumberedWord("む", static_cast<int>(i)).c_str()), EndRules{}),
                WordListDocument::AddOutcome::kAdded);
    }
    items_before_ = Items();
    LargeAllocationsFail fail;
    Add("しまうま");
  }
  ExpectWordsKeptAndWindowWorking();
}

// An exception from an event that no handler of the window guards (here a
// timer's) reaches the application object, which shows the same box.
TEST_F(HandlerFailureTest, AnEscapedExceptionEndsInTheErrorBox) {
  ShowMarkedList();
  dialogs_.ExpectError();
  QTimer::singleShot(0, window_.get(), [] { throw std::bad_alloc(); });
  QTest::qWait(50);
  ExpectWordsKeptAndWindowWorking();
}

}  // namespace
}  // namespace kototsuna::testing
