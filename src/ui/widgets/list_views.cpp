// Fixed row heights and a context menu that leaves the selection alone.
#include "ui/widgets/list_views.h"

#include <QEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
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

// Swallows right-button presses on the view's viewport, so the selection
// stays; the context menu event still comes.
class RightPressFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
  }
};

}  // namespace

void SetUpFixedRowList(QListView* view, int row_height) {
  view->setItemDelegate(new FixedHeightDelegate(row_height, view));
  view->setUniformItemSizes(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void SetContextMenuKeepingSelection(QListView* view, QMenu* menu) {
  view->viewport()->installEventFilter(new RightPressFilter(view));
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                   [view, menu](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
}

int SelectedRow(const QListView* view) {
  const QModelIndexList rows = view->selectionModel()->selectedIndexes();
  return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace kototsuna
