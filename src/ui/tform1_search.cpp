// The search run from the window: guards, lock set, progress, stop button,
// the engine's run, and the way back to an unlocked window on every way out.
#include <QAction>
#include <QCoreApplication>
#include <chrono>
#include <new>

#include "engine/chain_growth.h"
#include "engine/search_run.h"
#include "engine/search_texts.h"
#include "engine/stop_poll.h"
#include "engine/word_table.h"
#include "ui/tform1.h"
#include "ui/toolkit/t_button.h"
#include "ui/toolkit/t_check_box.h"
#include "ui/toolkit/t_edit.h"
#include "ui/toolkit/t_gauge.h"
#include "ui/toolkit/t_label.h"
#include "ui/toolkit/t_line_view.h"
#include "ui/toolkit/t_list_box.h"
#include "ui/toolkit/t_memo.h"
#include "ui/toolkit/t_speed_button.h"

namespace kototsuna {
namespace {

using Clock = std::chrono::steady_clock;

// How long the search may keep Qt waiting. A pass of Qt's event loop costs
// about as much as 70 clock reads, so handing over at every look at the
// clock would slow the search; every 10 ms keeps the window painting and a
// stop noticed within about that long after the click.
constexpr auto kHandOverInterval = std::chrono::milliseconds(10);

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The poll of a window search. Growth counts down `check_every` examined
// combinations between two calls of Check; Check reads the clock and, once
// kHandOverInterval has passed since the last hand-over, lets Qt dispatch
// every waiting event. The stop flag is read after that, so a click on
// "中止" dispatched here stops the run at once.
class WindowPoll final : public StopPoll {
 public:
  WindowPoll(std::uint32_t check_every, const std::function<void()>& hook)
      : StopPoll(check_every), hook_(hook), last_hand_over_(Clock::now()) {}

 protected:
  bool Check() override {
    const Clock::time_point now = Clock::now();
    if (now - last_hand_over_ >= kHandOverInterval) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      last_hand_over_ = Clock::now();
    }
    if (hook_) hook_();
    return StopRequested;
  }

 private:
  const std::function<void()>& hook_;
  Clock::time_point last_hand_over_;
};

// The sentence the error box shows when a run fails.
QString FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const MemoryBudgetExceeded&) {
    return QStringLiteral("組み合わせが多すぎて検索に使えるメモリの上限を超えたため、検索を中断しました。");
  } catch (const std::bad_alloc&) {
    return QStringLiteral("メモリが足りなくなったため、検索を中断しました。");
  } catch (...) {
    return QStringLiteral("検索中に思いがけないエラーが起きたため、検索を中断しました。");
  }
}

}  // namespace

// Shows a run on the window's controls.
class WindowSearchView final : public SearchView {
 public:
  WindowSearchView(TForm1& form, int slot_width) : form_(form), slot_width_(slot_width) {}

  void ShowPhase(int gauge, const std::string& label) override {
    form_.Gauge1->SetProgress(gauge);
    form_.L_Pro->SetCaption(Utf8(label));
  }
  void ShowTangoLines(const std::vector<std::string>& lines) override { form_.LB_Tango->SetItems(lines); }
  void ShowKeys(const ChainSet& chains) override { form_.HoldKeys(chains, slot_width_); }
  void BeginOutput() override { form_.Memo_Result->setEnabled(true); }
  void ShowResultLines(const std::vector<std::string>& lines) override { form_.Memo_Result->SetLines(lines); }
  void ShowOutcome(const std::string& text, bool has_results) override {
    form_.L_Result->SetCaption(Utf8(text));
    if (has_results) form_.R1->setEnabled(true);
  }
  Clock::time_point Now() override {
    SearchEndTime = Clock::now();
    return SearchEndTime;
  }

 private:
  TForm1& form_;
  int slot_width_;
};

void TForm1::SB1Click() {
  RunSearch();
  if (close_pending_) {
    // A close asked for during the run was held back until now.
    close_pending_ = false;
    close();
  }
}

void TForm1::SB2Click() { StopRequested = true; }

void TForm1::RunSearch() {
  SearchStartTime = Clock::now();
  if (const std::optional<std::string_view> refusal = GuardMessage(static_cast<std::size_t>(LB_List->Count()))) {
    L_Result->SetCaption(Utf8(*refusal));
    return;
  }
  Gauge1->show();
  ResultLines->clear();
  ReleaseKeys();
  Memo_Result->Clear();
  LB_Tango->Clear();
  LockForSearch();
  L_Result->SetCaption(Utf8(kSearchingText));
  StopRequested = false;

  // The run works on its own copy: "ｸﾘｱ" stays usable and may empty the
  // list while the run goes on.
  const std::vector<std::string> words = LB_List->Items();
  const bool fold = CheckBox1->isChecked();
  GrowthOptions options;
  if (setup_.memory_budget_bytes) options.memory_budget_bytes = *setup_.memory_budget_bytes;

  searching_ = true;
  std::exception_ptr failure;
  try {
    WindowSearchView view(*this, SlotWidth(words.size()));
    WindowPoll poll(setup_.poll_check_every, setup_.poll_hook);
    SearchRunResult result = RunEngineSearch(words, fold, SearchStartTime, view, poll, options);
    *ResultLines = std::move(result.result_lines);
  } catch (...) {
    // The engine has released its chain lists on the way out.
    failure = std::current_exception();
  }
  searching_ = false;

  if (failure) {
    ReleaseKeys();
    ResultLines->clear();
    Memo_Result->setEnabled(true);
    L_Result->SetCaption(QString());
  }
  L_Pro->SetCaption(QString());
  Gauge1->hide();
  StopRequested = false;
  UnlockAfterSearch();
  if (failure) dialogs().ShowError(this, FailureText(failure));
}

void TForm1::LockForSearch() {
  LB_List->setEnabled(false);
  E_Input->setEnabled(false);
  Button1->setEnabled(false);
  Memo_Result->setEnabled(false);
  SB1->setEnabled(false);
  SB2->show();
  CheckBox1->setEnabled(false);
  File1->setEnabled(false);
  R1->setEnabled(false);
  CB_Kakucho->setEnabled(false);
  SpeedButton3->setEnabled(false);
  SpeedButton4->setEnabled(false);
}

void TForm1::UnlockAfterSearch() {
  LB_List->setEnabled(true);
  E_Input->setEnabled(true);
  Button1->setEnabled(true);
  SB1->setEnabled(true);
  SB2->hide();
  CheckBox1->setEnabled(true);
  File1->setEnabled(true);
  N3->setEnabled(true);
  N39->setEnabled(true);
  CB_Kakucho->setEnabled(true);
  SpeedButton3->setEnabled(true);
  SpeedButton4->setEnabled(true);
}

void TForm1::HoldKeys(const ChainSet& chains, int slot_width) {
  key_length_ = chains.length();
  key_slot_width_ = slot_width;
  const std::size_t length = static_cast<std::size_t>(key_length_);
  held_keys_.assign(chains.size() * length, 0);
  std::uint16_t* out = held_keys_.data();
  chains.ForEachChain([&out, length](const int* words) {
    for (std::size_t j = 0; j < length; ++j) *out++ = static_cast<std::uint16_t>(words[j]);
  });
  TLineView::LineSource source;
  source.count = chains.size();
  source.line = [this](std::size_t i) {
    std::string key;
    const std::uint16_t* words = held_keys_.data() + i * static_cast<std::size_t>(key_length_);
    for (int j = 0; j < key_length_; ++j) key += SlotText(words[j], key_slot_width_);
    return key;
  };
  Memo1->SetSource(std::move(source));
}

void TForm1::ReleaseKeys() {
  Memo1->Clear();
  held_keys_.clear();
  held_keys_.shrink_to_fit();
  key_length_ = 0;
}

}  // namespace kototsuna
