// The line view's model, which asks its source for each line it shows.
#include "ui/toolkit/t_line_view.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPainter>
#include <limits>

namespace kototsuna {

// Adapts a LineSource to Qt's model interface and stores no line text. Its parent must be the list
// view, since data() reaches the view's font through it.
class TLineView::Model : public QAbstractListModel {
 public:
  explicit Model(QObject* parent) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid()) return 0;
    // A view counts rows in int; more lines than that cannot be shown.
    return static_cast<int>(std::min<std::size_t>(source_.count, std::numeric_limits<int>::max()));
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // The view measures the first row for all (uniform sizes): giving the
    // widest line's text there makes the scroll range fit every line.
    if (role == Qt::DisplayRole) return Line(static_cast<std::size_t>(index.row()));
    // Only row 0 answers the size hint. With a widest line of 300 pixels and an average character
    // of 7, the hint is 314 wide. An empty widest falls through to the invalid value, and the
    // delegate then measures row 0 from its own text.
    if (role == Qt::SizeHintRole && index.row() == 0 && !source_.widest.empty()) {
      // QAbstractListModel hides the parent() that takes no argument, hence the qualified call.
      if (const auto* view = qobject_cast<const QListView*>(QObject::parent())) {
        const QFontMetrics metrics(view->font());
        const QString widest = QString::fromStdString(source_.widest);
        return QSize(metrics.horizontalAdvance(widest) + 2 * metrics.averageCharWidth(), metrics.height());
      }
    }
    return {};
  }

  // Calls the source afresh each time and checks no range, so i must be below Count(). A default
  // source has no function to call, but its count of 0 keeps data() from getting here.
  QString Line(std::size_t i) const { return QString::fromStdString(source_.line(i)); }
  // The source's full count, which can exceed rowCount() when that is capped at the int maximum.
  std::size_t Count() const { return source_.count; }

  void Replace(LineSource source) {
    beginResetModel();
    source_ = std::move(source);
    endResetModel();
  }

 private:
  LineSource source_;
};

TLineView::TLineView(QWidget* parent) : QListView(parent), model_(new Model(this)) {
  setModel(model_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
}

// The old placeholder goes first, so text explaining an empty view must be set after this call,
// not before.
void TLineView::SetSource(LineSource source) {
  placeholder_.clear();
  model_->Replace(std::move(source));
  viewport()->update();
}

std::size_t TLineView::LineCount() const { return model_->Count(); }

QString TLineView::Line(std::size_t i) const { return model_->Line(i); }

QString TLineView::Text() const {
  QStringList lines;
  for (std::size_t i = 0; i < LineCount(); ++i) lines << Line(i);
  return lines.join(QChar('\n'));
}

void TLineView::SetPlaceholder(const QString& text) {
  placeholder_ = text;
  viewport()->update();
}

void TLineView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting the event stops Qt from passing it on to the parent widget.
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void TLineView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  // Runs after the base class has painted, so the text lies on top of the empty view's background.
  if (placeholder_.isEmpty() || model_->Count() != 0) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  const QRect area = viewport()->rect().adjusted(6, 4, -6, -4);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeholder_);
}

}  // namespace kototsuna
