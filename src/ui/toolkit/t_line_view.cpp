#include "ui/toolkit/t_line_view.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <limits>

namespace kototsuna {

class TLineView::Model : public QAbstractListModel {
 public:
  explicit Model(QObject* parent) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid()) return 0;
    // A view counts rows in int; more lines than that cannot be shown.
    return static_cast<int>(std::min<std::size_t>(source_.count, std::numeric_limits<int>::max()));
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return Line(static_cast<std::size_t>(index.row()));
  }

  QString Line(std::size_t i) const { return QString::fromStdString(source_.line(i)); }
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

void TLineView::SetSource(LineSource source) { model_->Replace(std::move(source)); }

std::size_t TLineView::LineCount() const { return model_->Count(); }

QString TLineView::Line(std::size_t i) const { return model_->Line(i); }

void TLineView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

}  // namespace kototsuna
