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

#include "engine/search_run.h"
#include "kana/shift_jis.h"
#include "scripted_dialogs.h"
#include "support/all_lines.h"
#include "ui/main_window.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/line_view.h"
#include "ui/widgets/list_views.h"
#include "ui/widgets/percent_gauge.h"
#include "ui/widgets/shift_jis_list_model.h"
#include "wordlist/word_list_file.h"

namespace kototsuna::testing {

using Lines = std::vector<std::string>;

inline std::string Sjis(const char* utf8) { return Utf8ToShiftJis(utf8); }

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

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The result lines of a search over `words` (UTF-8), made by the engine.
inline ChainLines ChainLinesOf(std::initializer_list<const char*> words) {
  class Quiet final : public SearchView {
    void ShowPhase(int, const std::string&) override {}
    void ShowTangoLines(const std::vector<std::string>&) override {}
    void ShowKeys(const ChainSet&) override {}
    void ShowResultLines(const ChainLines&) override {}
    void ShowOutcome(const std::string&, bool) override {}
  } view;
  NeverStop poll;
  return RunEngineSearch(SjisLines(words), false, {}, view, poll).result_lines;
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

  // Creates and shows the window; FormShow runs its start-up read.
  MainWindow& Show(MainWindowSetup setup = {}) {
    setup.dialogs = &dialogs_;
    setup.app_dir = dir_.path().toStdString();
    window_ = std::make_unique<MainWindow>(std::move(setup));
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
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
    window_->wordInput->clear();
    Type(window_->wordInput, utf8);
    QTest::mouseClick(window_->addButton, Qt::LeftButton);
  }

  Lines Items() const { return window_->document().items(); }
  QString Title() const { return window_->windowTitle(); }
  QString Status() const { return window_->inputStatusLabel->text(); }
  QString Count() const { return window_->wordCountLabel->text(); }

  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace kototsuna::testing
