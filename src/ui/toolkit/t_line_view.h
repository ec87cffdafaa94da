// A read-only memo whose lines are produced on demand from data held elsewhere.
#pragma once

#include <QListView>
#include <cstddef>
#include <functional>
#include <string>

namespace kototsuna {

// Looks like a memo with both scroll bars and no wrap, but keeps no text of
// its own: it asks a line source for the lines it draws, so a million lines
// cost nothing until they scroll into view. Nothing typed can reach the data.
class TLineView : public QListView {
 public:
  // Line i of count() lines, as UTF-8 text. Every line is as wide as
  // `widest` at most (UTF-8 text standing for the widest line there can
  // be), so the scroll range fits them all without measuring each; empty
  // means the first line is the widest.
  struct LineSource {
    std::size_t count = 0;
    std::function<std::string(std::size_t)> line;
    std::string widest;
  };

  explicit TLineView(QWidget* parent);

  void SetSource(LineSource source);
  void Clear() { SetSource({}); }
  std::size_t LineCount() const;
  QString Line(std::size_t i) const;
  // Every line, joined by '\n' (for small sources: tests and checks).
  QString Text() const;

  // Grey text drawn in the empty view, saying why it is empty; cleared by
  // the next SetSource.
  void SetPlaceholder(const QString& text);
  QString Placeholder() const { return placeholder_; }

 protected:
  // Enter stays here, as in a memo, instead of reaching the window.
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class Model;
  Model* model_;
  QString placeholder_;
};

}  // namespace kototsuna
