// Dialog answers for window tests, given in advance in the order expected.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "ui/dialogs.h"

namespace kototsuna::testing {

// Every dialog the window opens takes the next scripted answer, which must be
// of the same kind; a dialog nobody scripted, or of another kind, fails the
// test. What the window passed is recorded for checks.
class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind { kOpen, kSave, kPrompt, kQuestion, kError, kConditions };

  // A file dialog answered with `path`, or cancelled when it is empty.
  void ExpectOpen(const QString& path = {}) { script_.push_back({Kind::kOpen, path, {}, {}, false}); }
  // `filter` is the entry of the dialog's filters the user selects; empty
  // leaves the one the window offered first.
  void ExpectSave(const QString& path = {}, const QString& filter = {}) {
    script_.push_back({Kind::kSave, path, {}, filter, false});
  }
  void ExpectPrompt(SaveAnswer answer) { script_.push_back({Kind::kPrompt, {}, answer, {}, false}); }
  // A Yes/No question answered Yes when `yes`.
  void ExpectQuestion(bool yes) { script_.push_back({Kind::kQuestion, {}, {}, {}, yes}); }
  void ExpectError() { script_.push_back({Kind::kError, {}, {}, {}, false}); }
  // The 条件… dialog answered with `answer`, or cancelled without one.
  void ExpectConditions(std::optional<ConditionsAnswer> answer) {
    script_.push_back({Kind::kConditions, {}, {}, {}, answer.has_value()});
    if (answer) conditions_answers_.push_back(std::move(*answer));
  }

  // True when every scripted dialog has been shown.
  bool Done() const { return script_.empty(); }
  std::size_t Pending() const { return script_.size(); }

  std::optional<QString> ChooseOpenFile(QWidget*, FileDialogSettings& settings) override;
  std::optional<QString> ChooseSaveFile(QWidget*, FileDialogSettings& settings) override;
  SaveAnswer AskSaveChanges(QWidget*) override;
  bool AskYesNo(QWidget*, const QString& question) override;
  std::optional<ConditionsAnswer> EditConditions(QWidget*, const ConditionsDialogSettings& settings) override;
  void ShowError(QWidget*, const QString& message) override;
  void OpenAddress(const QUrl& address) override { addresses.push_back(address); }

  std::vector<FileDialogSettings> file_dialogs;  // settings of every file dialog shown
  std::vector<QString> errors;                   // messages of every error box shown
  std::vector<QString> questions;                // texts of every Yes/No question shown
  std::vector<QUrl> addresses;                   // every address handed to the desktop
  std::vector<ConditionsDialogSettings> conditions_dialogs;  // settings of every 条件… dialog shown
  int prompts = 0;                               // save prompts shown

 private:
  struct Step {
    Kind kind;
    QString path;
    SaveAnswer answer;
    QString filter;
    bool yes = false;  // for the 条件… dialog: answered, not cancelled
  };
  std::optional<Step> Next(Kind kind, const char* what);

  std::deque<Step> script_;
  // The answers of the 条件… dialogs scripted to be answered, in order.
  std::deque<ConditionsAnswer> conditions_answers_;
};

}  // namespace kototsuna::testing
