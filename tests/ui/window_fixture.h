// A shown main window in a fresh program folder, with scripted dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "await_run.h"
#include "engine/search_run.h"
#include "kana/shift_jis.h"
#include "scripted_dialogs.h"
#include "support/all_lines.h"
#include "support/file_bytes.h"
#include "support/find_widget.h"
#include "support/shift_jis_text.h"
#include "ui/main_window.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/line_view.h"
#include "ui/widgets/list_views.h"
#include "ui/widgets/percent_gauge.h"
#include "ui/widgets/shift_jis_list_model.h"
#include "wordlist/word_list_file.h"

namespace kototsuna::testing {

using Lines = std::vector<std::string>;

inline Lines SjisLines(std::initializer_list<const char*> words) {
  Lines lines;
  for (const char* w : words) lines.push_back(Sjis(w));
  return lines;
}

// The sentence the error box adds after "ファイル … は開けません。".
inline QString Reason(ReadFailure failure) {
  const std::string_view sentence = ReadFailureMessage(failure);
  return QString::fromUtf8(sentence.data(), static_cast<qsizetype>(sentence.size()));
}

// The result lines of a search over `words` (UTF-8), made by the engine.
inline ChainLines ChainLinesOf(std::initializer_list<const char*> words) {
  SearchObserver quiet;
  NeverStop poll;
  return RunEngineSearch(SjisLines(words), EndRules{}, {}, quiet, poll).result_lines;
}

// Puts `utf8` into a line view as its one line, as if shown there earlier.
inline void ShowInMemo(LineView* view, const char* utf8) {
  view->setSource({1, [text = std::string(utf8)](std::size_t) { return text; }, {}});
}

// The lines a line view shows.
inline QStringList ShownLines(const LineView* view) {
  QStringList lines;
  for (std::size_t i = 0; i < view->lineCount(); ++i) lines << view->line(i);
  return lines;
}

class WindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(dialogs_.Done()) << dialogs_.Pending() << " scripted dialog(s) never shown";
    window_.reset();
  }

  // The program folder, ending in '/'.
  std::string Dir() const { return dir_.path().toStdString() + "/"; }
  std::string PathIn(const char* name) const { return Dir() + name; }

  // Creates and shows the window; FormShow runs its start-up read. The
  // program folder is the test's own unless the setup names another; the
  // user's data folder and home are always the test's, never the real ones.
  MainWindow& Show(MainWindowSetup setup = {}) {
    setup.dialogs = &dialogs_;
    if (!setup.app_dir) setup.app_dir = dir_.path().toStdString();
    if (!setup.data_dir) setup.data_dir = PathIn("user-data/kototsuna");
    if (!setup.home_dir) setup.home_dir = PathIn("user-home");
    window_ = std::make_unique<MainWindow>(std::move(setup));
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    AwaitFileWork();
    return *window_;
  }

  // Commits `utf8` into the focused-or-given widget as an input method
  // would: QTest's key typing accepts Latin-1 only.
  static void Type(QWidget* widget, const char* utf8) {
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(utf8));
    QApplication::sendEvent(widget, &commit);
  }

  // Types `utf8` into the input box and clicks "追加".
  void Add(const char* utf8) {
    FindWidget<QLineEdit>(*window_, "E_Input")->clear();
    Type(FindWidget<QLineEdit>(*window_, "E_Input"), utf8);
    QTest::mouseClick(FindWidget<QPushButton>(*window_, "Button1"), Qt::LeftButton);
  }

  void AwaitRun() { testing::AwaitRun(*window_); }
  void AwaitFileWork() { testing::AwaitFileWork(*window_); }

  Lines Items() const { return window_->document().items(); }

  // The enabled state of every control a run locks, as "name=0/1" by the
  // controls' objectNames.
  QStringList LockSet() const {
    QStringList states;
    const auto add = [&states](const char* name, bool on) { states << QStringLiteral("%1=%2").arg(name).arg(on); };
    const auto widget = [&](const char* name) { add(name, FindWidget<QWidget>(*window_, name)->isEnabled()); };
    const auto action = [&](const char* name) { add(name, FindWidget<QAction>(*window_, name)->isEnabled()); };
    const auto shown = [&](const char* name) {
      add((std::string(name) + ".visible").c_str(), !FindWidget<QWidget>(*window_, name)->isHidden());
    };
    for (const char* name : {"LB_List", "E_Input", "Button1", "Memo_Result", "SB1"}) widget(name);
    shown("SB2");
    widget("CheckBox1");
    for (const char* name : {"File1", "R1", "N3", "N39", "UnboundedSearch"}) action(name);
    for (const char* name : {"CB_Kakucho", "SpeedButton3", "SpeedButton4"}) widget(name);
    shown("Gauge1");
    return states;
  }

  QString Outcome() const { return FindWidget<ClickableLabel>(*window_, "L_Result")->text(); }
  QString Title() const { return window_->windowTitle(); }
  QString Status() const { return FindWidget<ClickableLabel>(*window_, "L_Exist")->text(); }
  QString Count() const { return FindWidget<ClickableLabel>(*window_, "L_count")->text(); }

  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace kototsuna::testing
