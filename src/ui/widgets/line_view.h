// A read-only memo whose lines are produced on demand from data held elsewhere.
#pragma once

#include <QAbstractScrollArea>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kototsuna {

// Looks like a memo with both scroll bars and no wrap, but keeps no text of
// its own: it asks a line source for the lines it draws, and only for
// those, so any number of lines shows at once and costs nothing until it
// scrolls into view. The vertical scroll bar counts lines, not pixels.
// Nothing typed can reach the data.
//
// A source of a few very long lines (one chain of thousands of words) may
// ask to be wrapped at the view's width instead: its lines are then read
// once and cut into rows, and the vertical scroll bar counts rows.
class LineView : public QAbstractScrollArea {
 public:
  // Line i of count lines, as UTF-8 text. No line is wider than `widest`
  // (UTF-8 text standing for the widest line there can be), so the
  // horizontal range fits them all without measuring each; when it is
  // empty the range grows with the widest line drawn so far.
  struct LineSource {
    std::size_t count = 0;
    std::function<std::string(std::size_t)> line;
    std::string widest;
    // Wrap each line at the view's width; every line is read and measured,
    // so only for sources of few lines.
    bool wrap = false;
  };

  explicit LineView(QWidget* parent);

  void setSource(LineSource source);
  void clear() { setSource({}); }
  std::size_t lineCount() const { return source_.count; }
  QString line(std::size_t i) const;
  // The rows drawn: one per line, or the pieces of the wrapped lines.
  std::size_t rowCount() const { return source_.wrap ? rows_.size() : source_.count; }
  QString row(std::size_t r) const;
  // Every line, joined by '\n' (for small sources: tests and checks).
  QString text() const;
  // The line drawn at the top (wrapped: the line of the top row), and
  // scrolling to put line i there (as far as the range goes).
  std::size_t topLine() const;
  void scrollToLine(std::size_t i);

  // Grey text drawn in the empty view, saying why it is empty; cleared by
  // the next setSource.
  void setPlaceholder(const QString& text);
  QString placeholder() const { return placeholder_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Enter stays here, as in a memo, instead of reaching the window; the
  // arrows and page keys scroll.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int lineHeight() const;
  int visibleLines() const;
  void updateScrollBars();
  void widenTo(int pixels);
  void wrapRows();
  std::size_t topRow() const;

  // A piece of a wrapped line: its characters [start, start + length).
  struct Row {
    std::size_t line;
    int start;
    int length;
  };

  LineSource source_;
  std::vector<QString> wrapped_lines_;
  std::vector<Row> rows_;
  int wrapped_width_ = -1;
  QString placeholder_;
  int widest_pixels_ = 0;
};

}  // namespace kototsuna
