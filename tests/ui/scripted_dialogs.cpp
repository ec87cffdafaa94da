/*
 * Plays the user's part in dialogs from a queue of prepared steps. Each dialog first records what
 * it was asked, then takes the front step through Next, which checks its kind, and turns that step
 * into the answer. With no fitting step the test is marked as failed, and a dialog that returns an
 * answer gives the cancelling one, so the window code can run on.
 */
#include "scripted_dialogs.h"

namespace kototsuna::testing {

std::optional<ScriptedDialogs::Step> ScriptedDialogs::Next(Kind kind, const char* what) {
  // A step of another kind stays at the front, so it also fails later dialogs until one of its own
  // kind comes.
  if (script_.empty() || script_.front().kind != kind) {
    ADD_FAILURE() << "unexpected dialog: " << what;
    return std::nullopt;
  }
  Step step = script_.front();
  script_.pop_front();
  return step;
}

std::optional<QString> ScriptedDialogs::ChooseOpenFile(QWidget*, FileDialogSettings& settings) {
  file_dialogs.push_back(settings);
  const std::optional<Step> step = Next(Kind::kOpen, "open file");
  if (!step || step->path.isEmpty()) return std::nullopt;
  if (settings.selected_filter.isEmpty() && !settings.filters.isEmpty()) {
    settings.selected_filter = settings.filters.first();
  }
  return step->path;
}

std::optional<QString> ScriptedDialogs::ChooseSaveFile(QWidget*, FileDialogSettings& settings) {
  file_dialogs.push_back(settings);
  const std::optional<Step> step = Next(Kind::kSave, "save file");
  if (!step || step->path.isEmpty()) return std::nullopt;
  if (!step->filter.isEmpty()) {
    // The step is already used up here, so a filter that was not offered fails the test and
    // cancels this dialog only.
    if (!settings.filters.contains(step->filter)) {
      ADD_FAILURE() << "the save dialog offers no filter " << step->filter.toStdString();
      return std::nullopt;
    }
    settings.selected_filter = step->filter;
  } else if (settings.selected_filter.isEmpty() && !settings.filters.isEmpty()) {
    settings.selected_filter = settings.filters.first();
  }
  return step->path;
}

SaveAnswer ScriptedDialogs::AskSaveChanges(QWidget*) {
  ++prompts;
  const std::optional<Step> step = Next(Kind::kPrompt, "save prompt");
  return step ? step->answer : SaveAnswer::kCancel;
}

bool ScriptedDialogs::AskYesNo(QWidget*, const QString& question) {
  questions.push_back(question);
  const std::optional<Step> step = Next(Kind::kQuestion, qPrintable(QStringLiteral("question: ") + question));
  return step && step->yes;
}

std::optional<ConditionsAnswer> ScriptedDialogs::EditConditions(QWidget*, const ConditionsDialogSettings& settings) {
  conditions_dialogs.push_back(settings);
  const std::optional<Step> step = Next(Kind::kConditions, "conditions dialog");
  if (!step || !step->yes) return std::nullopt;
  // ExpectConditions sets yes only when it also queues an answer, so front() exists here; popping
  // one per answered step keeps the two queues in line.
  ConditionsAnswer answer = conditions_answers_.front();
  conditions_answers_.pop_front();
  return answer;
}

void ScriptedDialogs::ShowError(QWidget*, const QString& message) {
  errors.push_back(message);
  Next(Kind::kError, qPrintable(QStringLiteral("error box: ") + message));
}

}  // namespace kototsuna::testing
