// The dialogs of a window that a bench drives: none may open.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "ui/dialogs.h"

namespace kototsuna {

// Any file dialog, save question or error box ends the bench with a
// message: a bench that met one would measure something else. A yes-or-no
// question is answered `answer_to_questions`, as a user who knows the
// bench's list would.
class NoDialogs final : public Dialogs {
 public:
  explicit NoDialogs(bool answer_to_questions = false) : answer_to_questions_(answer_to_questions) {}

  std::optional<QString> ChooseOpenFile(QWidget*, FileDialogSettings&) override { return Fail(); }
  std::optional<QString> ChooseSaveFile(QWidget*, FileDialogSettings&) override { return Fail(); }
  SaveAnswer AskSaveChanges(QWidget*) override {
    Fail();
    return SaveAnswer::kCancel;
  }
  bool AskYesNo(QWidget*, const QString&) override { return answer_to_questions_; }
  void ShowError(QWidget*, const QString& message) override {
    std::fprintf(stderr, "error box: %s\n", message.toStdString().c_str());
    std::exit(1);
  }
  void OpenAddress(const QUrl&) override {}

 private:
  static std::optional<QString> Fail() {
    std::fputs("unexpected dialog\n", stderr);
    std::exit(1);
  }

  bool answer_to_questions_;
};

}  // namespace kototsuna
