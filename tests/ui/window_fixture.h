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
#include "support/file_bytes.h"
#include "support/shift_jis_text.h"
#include "ui/main_window.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/line_view.h"
#include "ui/widgets/list_views.h"
#include "ui/widgets/percent_gauge.h"
#include "ui/widgets/shift_jis_list_model.h"

namespace kototsuna::testing {

using Lines = std::vector<std::string>;

inline Lines SjisLines(std::initializer_list<const char*> words) {
  Lines lines;
  for (const char* w : words) lines.push_back(Sjis(w));
  return lines;
}

// The result lines of a search over `words` (UTF-8), made by the engine.
inline ChainLines ChainLinesOf(std::initializer_list<const char*> words) {
  SearchObserver quiet;
  NeverStop poll;
  return RunEngineSearch(SjisLines(words), false, {}, quiet, poll).result_lines;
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
