// A multi-line plain-text edit with both scroll bars and no word wrap.
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <vector>

namespace kototsuna {

// Shows lines of Shift-JIS bytes decoded; the user may edit the text, which
// stays display only. Tab moves the focus on instead of typing a tab.
class TMemo : public QPlainTextEdit {
 public:
  explicit TMemo(QWidget* parent);

  // Replaces the whole text with `lines`, one per line, in one step: the
  // text is built once and the widget repaints once, so a hundred thousand
  // lines take about a second rather than minutes.
  void SetLines(const std::vector<std::string>& lines);
  void Clear() { clear(); }
  // The text's lines as shown (the last line counts even when empty).
  QStringList Lines() const;
};

}  // namespace kototsuna
