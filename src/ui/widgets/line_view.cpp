// Drawing only the lines in view, asked from the source as they are drawn.
#include "ui/widgets/line_view.h"

#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace kototsuna {
namespace {

// Pixels left free on each side of the text. Wrapping, the horizontal range and the drawing all
// count with it and must agree.
constexpr int kMargin = 3;

// A scroll bar counts in int; lines beyond that cannot be reached.
int Clamped(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max())); }

}  // namespace

LineView::LineView(QWidget* parent) : QAbstractScrollArea(parent) {
  // Bars that are always shown keep the viewport's width independent of their ranges, so a new
  // range set after wrapping cannot change the width and call for another wrap.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::WheelFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  // paintEvent draws only text, so the viewport has to fill its own background.
  viewport()->setAutoFillBackground(true);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  updateScrollBars();
}

// Takes the source over and shows it from the top. A wrapped source is read in full here;
// otherwise its function is called later, at each paint, so whatever it refers to must live until
// the next setSource.
void LineView::setSource(LineSource source) {
  placeholder_.clear();
  source_ = std::move(source);
  widest_pixels_ = 0;
  if (!source_.widest.empty()) widest_pixels_ = fontMetrics().horizontalAdvance(QString::fromStdString(source_.widest));
  wrapped_lines_.clear();
  if (source_.wrap) {
    for (std::size_t i = 0; i < source_.count; ++i) wrapped_lines_.push_back(line(i));
  }
  // No real width is -1, so wrapRows cuts the new lines even when the view is as wide as before.
  wrapped_width_ = -1;
  wrapRows();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  updateScrollBars();
  viewport()->update();
}

QString LineView::line(std::size_t i) const { return QString::fromStdString(source_.line(i)); }

QString LineView::text() const {
  QStringList lines;
  for (std::size_t i = 0; i < source_.count; ++i) lines << line(i);
  return lines.join(QChar('\n'));
}

QString LineView::row(std::size_t r) const {
  if (!source_.wrap) return line(r);
  const Row& piece = rows_[r];
  return wrapped_lines_[piece.line].mid(piece.start, piece.length);
}

std::size_t LineView::topRow() const { return static_cast<std::size_t>(verticalScrollBar()->value()); }

std::size_t LineView::topLine() const {
  if (!source_.wrap) return topRow();
  // The bar may stand beyond the last row, so the index is held inside rows_.
  return rows_.empty() ? 0 : rows_[std::min(topRow(), rows_.size() - 1)].line;
}

void LineView::scrollToLine(std::size_t i) {
  if (!source_.wrap) {
    verticalScrollBar()->setValue(Clamped(i));
    return;
  }
  // When i is past the last line no row matches, and the position becomes the row count, which the
  // scroll bar limits to its maximum.
  const auto first = std::find_if(rows_.begin(), rows_.end(), [i](const Row& piece) { return piece.line >= i; });
  verticalScrollBar()->setValue(Clamped(static_cast<std::size_t>(first - rows_.begin())));
}

// Cuts each line greedily into rows, measuring glyph by glyph, and does nothing when the width is
// unchanged. An overfull row ends after its last arrow, or before the current glyph if it has
// none. With width 10 and glyphs 3 wide, "a→bc" reaches 9 after "b"; "c" would make 12, so the row
// "a→" is stored, used falls from 9 to 3 for the "b" carried over, and "bc" becomes the next row.
void LineView::wrapRows() {
  if (!source_.wrap) {
    rows_.clear();
    return;
  }
  const int width = std::max(1, viewport()->width() - 2 * kMargin);
  if (width == wrapped_width_) return;
  // Read from the old rows before they are cleared, so the same line can be put back at the top.
  const std::size_t top_line = topLine();
  wrapped_width_ = width;
  rows_.clear();
  const QFontMetrics metrics = fontMetrics();
  QHash<QString, int> advances;  // a chain repeats few characters
  for (std::size_t i = 0; i < wrapped_lines_.size(); ++i) {
    const QString& text = wrapped_lines_[i];
    int start = 0;
    int used = 0;
    // A row ends after an arrow when one is in it, so that words stay whole.
    int after_arrow = -1;
    int used_at_arrow = 0;
    for (int at = 0; at < text.size();) {
      // A surrogate pair is one character in two units; it is measured whole and never split
      // between rows.
      const int units = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
      const QString glyph = text.mid(at, units);
      auto known = advances.find(glyph);
      if (known == advances.end()) known = advances.insert(glyph, metrics.horizontalAdvance(glyph));
      // A glyph wider than the view is still placed when it starts a row; without the at > start
      // test the loop would store empty rows and never advance.
      if (used + *known > width && at > start) {
        if (after_arrow > start) {
          rows_.push_back({i, start, after_arrow - start});
          used -= used_at_arrow;
          start = after_arrow;
        } else {
          rows_.push_back({i, start, at - start});
          used = 0;
          start = at;
        }
        after_arrow = -1;
        // The current glyph is not counted yet, so it is tried again on the new row.
        continue;
      }
      used += *known;
      at += units;
      if (glyph == QStringLiteral("→")) {
        after_arrow = at;
        used_at_arrow = used;
      }
    }
    // Stores what is left after the last cut. An empty line gets its one empty row here, so every
    // line has a row.
    rows_.push_back({i, start, static_cast<int>(text.size()) - start});
  }
  // The range must fit the new rows first, or the scroll bar would limit the position to the old
  // maximum.
  updateScrollBars();
  scrollToLine(top_line);
}

void LineView::setPlaceholder(const QString& text) {
  placeholder_ = text;
  viewport()->update();
}

int LineView::lineHeight() const { return fontMetrics().height(); }

int LineView::visibleLines() const { return std::max(1, viewport()->height() / std::max(1, lineHeight())); }

// The last position puts the last row at the bottom of the view: 50 rows with 6 visible give a
// range of 0 to 44. Horizontally, text 500 wide in a 300 pixel viewport gives 0 to 206, margins
// included; wrapped rows need no range.
void LineView::updateScrollBars() {
  const int page = visibleLines();
  verticalScrollBar()->setPageStep(page);
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setRange(0, std::max(0, Clamped(rowCount()) - page));
  const int width = viewport()->width();
  horizontalScrollBar()->setPageStep(width);
  horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
  const int widest = source_.wrap ? 0 : widest_pixels_ + 2 * kMargin;
  horizontalScrollBar()->setRange(0, std::max(0, widest - width));
}

// Only ever widens the range, so scrolling back to short lines does not make the horizontal bar
// jump.
void LineView::widenTo(int pixels) {
  if (pixels <= widest_pixels_ || source_.wrap) return;
  widest_pixels_ = pixels;
  updateScrollBars();
}

void LineView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QFontMetrics metrics = fontMetrics();
  if (source_.count == 0) {
    if (placeholder_.isEmpty()) return;
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QRect area = viewport()->rect().adjusted(2 * kMargin, kMargin, -2 * kMargin, -kMargin);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeholder_);
    return;
  }
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  const int height = lineHeight();
  const int x = kMargin - horizontalScrollBar()->value();
  const std::size_t first = topRow();
  // visibleLines rounds down, so one more row is drawn to fill the partly visible strip at the
  // bottom.
  const std::size_t end = std::min(rowCount(), first + static_cast<std::size_t>(visibleLines()) + 1);
  int widest = 0;
  for (std::size_t i = first; i < end; ++i) {
    const QString text = row(i);
    const int y = static_cast<int>(i - first) * height;
    painter.drawText(x, y + metrics.ascent(), text);
    if (source_.widest.empty()) widest = std::max(widest, metrics.horizontalAdvance(text));
  }
  widenTo(widest);
}

void LineView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  wrapRows();
  // wrapRows returns early when only the height changed, and does not set the bars for an
  // unwrapped source, yet the page size needs updating in both cases.
  updateScrollBars();
}

void LineView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    if (!source_.widest.empty())
      widest_pixels_ = fontMetrics().horizontalAdvance(QString::fromStdString(source_.widest));
    // The width is the same but the glyphs' advances are not, so the rows must be cut again.
    wrapped_width_ = -1;
    wrapRows();
    updateScrollBars();
  }
}

void LineView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* lines = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      break;
    case Qt::Key_Up:
      lines->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case Qt::Key_Down:
      lines->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case Qt::Key_PageUp:
      lines->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case Qt::Key_PageDown:
      lines->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    case Qt::Key_Home:
      lines->triggerAction(QAbstractSlider::SliderToMinimum);
      break;
    case Qt::Key_End:
      lines->triggerAction(QAbstractSlider::SliderToMaximum);
      break;
    case Qt::Key_Left:
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case Qt::Key_Right:
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

}  // namespace kototsuna
