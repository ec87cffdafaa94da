/*
 * Connects a ByteListModel to a list view with fixed row heights and keeps the right mouse button
 * away from the selection. Changes to the items go through the model, whose notifications keep the
 * view in step, while the selected row is read from the view's selection model.
 */
#include "ui/toolkit/t_list_box.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>

namespace kototsuna {
namespace {

// Gives every row the same height, whatever the font's own line height.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  int height_;
};

}  // namespace

TListBox::TListBox(int item_height, QWidget* parent) : QListView(parent), model_(new ByteListModel(this)) {
  setModel(model_);
  setItemDelegate(new FixedHeightDelegate(item_height, this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TListBox::Delete(int row) {
  // The model erases without a range check, so row must be an existing one.
  model_->Remove(row);
  // The deleted item was the selection; nothing else becomes selected.
  clearSelection();
}

void TListBox::SetItems(std::vector<std::string> items) {
  // The model reset also drops the selection, so ItemIndex() gives -1 afterwards.
  model_->Replace(std::move(items));
}

int TListBox::ItemIndex() const {
  // Asks for the selection rather than the current index, which can remain on a row after
  // clearSelection().
  const QModelIndexList rows = selectionModel()->selectedIndexes();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TListBox::SetItemIndex(int row) {
  // With 3 items, rows 0 to 2 are selected, while -1 and 3 clear the selection.
  if (row < 0 || row >= Count()) {
    clearSelection();
    return;
  }
  setCurrentIndex(model_->index(row));
}

void TListBox::keyPressEvent(QKeyEvent* event) {
  // Slots run before the view moves, so ItemIndex() still gives the row from before the key.
  emit KeyDown(event->key());
  QListView::keyPressEvent(event);
}

void TListBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QListView::mousePressEvent(event);
}

void TListBox::contextMenuEvent(QContextMenuEvent* event) {
  if (popup_menu_ == nullptr) {
    QListView::contextMenuEvent(event);
    return;
  }
  popup_menu_->popup(event->globalPos());
  event->accept();
}

}  // namespace kototsuna
