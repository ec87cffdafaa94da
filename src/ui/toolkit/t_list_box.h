// A single-selection list box of Shift-JIS items with a fixed item height.
#pragma once

#include <QListView>
#include <string>
#include <vector>

#include "ui/toolkit/byte_list_model.h"

class QMenu;

namespace kototsuna {

// The items are held as bytes in a ByteListModel and shown decoded; rows are
// of one fixed height, so lists of hundreds of thousands of items scroll and
// fill quickly. A right click opens the context menu, if one is set, without
// changing the selection. Every key press is reported through KeyDown
// before the view handles it.
class TListBox : public QListView {
  Q_OBJECT

 public:
  TListBox(int item_height, QWidget* parent);

  int Count() const { return model_->rowCount(); }
  const std::string& Item(int row) const { return model_->Item(row); }
  const std::vector<std::string>& Items() const { return model_->Items(); }
  void Add(std::string item) { model_->Append(std::move(item)); }
  void Delete(int row);
  void Clear() { SetItems({}); }
  void SetItems(std::vector<std::string> items);

  // The selected row, or -1 when no item is selected.
  int ItemIndex() const;
  void SetItemIndex(int row);

  void SetPopupMenu(QMenu* menu) { popup_menu_ = menu; }

 signals:
  void KeyDown(int key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  ByteListModel* model_;
  QMenu* popup_menu_ = nullptr;
};

}  // namespace kototsuna
