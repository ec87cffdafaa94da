// A container that places its children by edge alignment, as the window's
// designer laid them out.
#pragma once

#include <QWidget>
#include <vector>

namespace kototsuna {

// Where an aligned child goes inside its panel.
enum class Align { kTop, kBottom, kLeft, kRight, kClient };

// How a panel's edge is drawn: nothing, or a one-pixel raised bevel.
enum class Bevel { kNone, kRaised };

// A panel whose aligned children share its inside edge by edge. The
// remaining rectangle is handed out in a fixed order: every kTop child takes
// a strip from the top, then every kBottom child from the bottom, then every
// kLeft child from the left, kRight from the right, and the kClient child
// gets what is left. Children of one alignment go in the order they were
// added; hidden children take nothing. Example, inside 840 × 531:
//
//   top 33      -> (0,0) 840×33         left 169 -> (0,33) 169×479
//   bottom 19   -> (0,512) 840×19       left 168 -> (169,33) 168×479
//   client      -> (337,33) 503×479
//
// Children that are not aligned keep the place they were given. A panel may
// have a single border line and a raised bevel inside it; both narrow the
// inside rectangle by one pixel per edge.
class TPanel : public QWidget {
 public:
  explicit TPanel(QWidget* parent = nullptr);

  // Adds `child` (already a child of this panel) with its alignment; `extent`
  // is its height for kTop and kBottom, its width for kLeft and kRight, and
  // unused for kClient.
  void AddAligned(QWidget* child, Align align, int extent = 0);

  void SetBorder(bool single);
  void SetBevel(Bevel bevel);

  // The rectangle aligned children share.
  QRect InsideRect() const;

  // Places the aligned children anew; runs by itself on resizes and when an
  // aligned child is shown or hidden.
  void Arrange();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QWidget* widget;
    Align align;
    int extent;
  };
  std::vector<Entry> entries_;
  bool border_ = false;
  Bevel bevel_ = Bevel::kNone;
};

}  // namespace kototsuna
