// Drawing only the lines in view, asked from the source as they are drawn.
#include "ui/widgets/line_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace kototsuna {
namespace {

constexpr int kMargin = 3;

// A scroll bar counts in int; lines beyond that cannot be reached.
int Clamped(std::size_t n) {
  return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
}

}  // namespace

LineView::LineView(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::WheelFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  updateScrollBars();
}

void LineView::setSource(LineSource source) {
  placeholder_.clear();
  source_ = std::move(source);
  widest_pixels_ = 0;
  if (!source_.widest.empty()) widest_pixels_ = fontMetrics().horizontalAdvance(QString::fromStdString(source_.widest));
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

std::size_t LineView::topLine() const { return static_cast<std::size_t>(verticalScrollBar()->value()); }

void LineView::scrollToLine(std::size_t i) { verticalScrollBar()->setValue(Clamped(i)); }

void LineView::setPlaceholder(const QString& text) {
  placeholder_ = text;
  viewport()->update();
}

int LineView::lineHeight() const { return fontMetrics().height(); }

int LineView::visibleLines() const { return std::max(1, viewport()->height() / std::max(1, lineHeight())); }

void LineView::updateScrollBars() {
  const int page = visibleLines();
  verticalScrollBar()->setPageStep(page);
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setRange(0, std::max(0, Clamped(source_.count) - page));
  const int width = viewport()->width();
  horizontalScrollBar()->setPageStep(width);
  horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
  horizontalScrollBar()->setRange(0, std::max(0, widest_pixels_ + 2 * kMargin - width));
}

void LineView::widenTo(int pixels) {
  if (pixels <= widest_pixels_) return;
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
  const std::size_t first = topLine();
  const std::size_t end = std::min(source_.count, first + static_cast<std::size_t>(visibleLines()) + 1);
  int widest = 0;
  for (std::size_t i = first; i < end; ++i) {
    const QString text = line(i);
    const int y = static_cast<int>(i - first) * height;
    painter.drawText(x, y + metrics.ascent(), text);
    if (source_.widest.empty()) widest = std::max(widest, metrics.horizontalAdvance(text));
  }
  widenTo(widest);
}

void LineView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void LineView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    if (!source_.widest.empty()) widest_pixels_ = fontMetrics().horizontalAdvance(QString::fromStdString(source_.widest));
    updateScrollBars();
  }
}

void LineView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* lines = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      break;
    case Qt::Key_Up: lines->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: lines->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: lines->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: lines->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: lines->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case Qt::Key_End: lines->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case Qt::Key_Left: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

}  // namespace kototsuna
