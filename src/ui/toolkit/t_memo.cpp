/*
 * Joins decoded lines into one string for the editor and splits the editor's text back into lines.
 */
#include "ui/toolkit/t_memo.h"

#include "kana/shift_jis.h"

namespace kototsuna {

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(true);
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
  std::string utf8;
  std::size_t bytes = 0;
  // A two-byte character usually becomes three in UTF-8: 4 bytes reserve 7, newline included. It
  // is only an estimate; the string grows if needed.
  for (const std::string& line : lines) bytes += line.size() * 3 / 2 + 1;
  utf8.reserve(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) utf8 += '\n';
    utf8 += ShiftJisToUtf8(lines[i]);
  }
  // Restoring the saved state keeps updates off for a caller that had already disabled them.
  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  setPlainText(QString::fromStdString(utf8));
  setUpdatesEnabled(updates);
}

QStringList TMemo::Lines() const {
  const QString text = toPlainText();
  // Splitting an empty string would give one empty line instead of none.
  if (text.isEmpty()) return {};
  return text.split(QChar('\n'));
}

}  // namespace kototsuna
