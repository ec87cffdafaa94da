#include "scripted_dialogs.h"

namespace kototsuna::testing {

std::optional<ScriptedDialogs::Step> ScriptedDialogs::Next(Kind kind, const char* what) {
  if (script_.empty() || script_.front().kind != kind) {
    ADD_FAILURE() << "unexpected dialog: " << what;
    return std::nullopt;
  }
  Step step = script_.front();
  script_.pop_front();
  return step;
}

std::optional<QString> ScriptedDialogs::ChooseOpenFile(QWidget*, const FileDialogSettings& settings) {
  file_dialogs.push_back(settings);
  const std::optional<Step> step = Next(Kind::kOpen, "open file");
  if (!step || step->path.isEmpty()) return std::nullopt;
  return step->path;
}

std::optional<QString> ScriptedDialogs::ChooseSaveFile(QWidget*, const FileDialogSettings& settings) {
  file_dialogs.push_back(settings);
  const std::optional<Step> step = Next(Kind::kSave, "save file");
  if (!step || step->path.isEmpty()) return std::nullopt;
  return step->path;
}

SaveAnswer ScriptedDialogs::AskSaveChanges(QWidget*) {
  ++prompts;
  const std::optional<Step> step = Next(Kind::kPrompt, "save prompt");
  return step ? step->answer : SaveAnswer::kCancel;
}

void ScriptedDialogs::ShowError(QWidget*, const QString& message) {
  errors.push_back(message);
  Next(Kind::kError, qPrintable(QStringLiteral("error box: ") + message));
}

}  // namespace kototsuna::testing
