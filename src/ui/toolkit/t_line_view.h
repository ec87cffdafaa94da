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
  // Line i of count() lines, as UTF-8 text.
  struct LineSource {
    std::size_t count = 0;
    std::function<std::string(std::size_t)> line;
  };

  explicit TLineView(QWidget* parent);

  void SetSource(LineSource source);
  void Clear() { SetSource({}); }
  std::size_t LineCount() const;
  QString Line(std::size_t i) const;

 protected:
  // Enter stays here, as in a memo, instead of reaching the window.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class Model;
  Model* model_;
};

}  // namespace kototsuna
