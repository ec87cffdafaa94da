// What the window's two list views need beyond a plain QListView.
#pragma once

class QListView;
class QMenu;

namespace kototsuna {

// Rows of one fixed height whatever the font's line height, single
// selection, no editing, no horizontal scroll bar: the word list and the
// debug panel's word table.
void SetUpFixedRowList(QListView* view, int row_height);

// A right click opens `menu` at the pointer without changing the selection
// (Qt's views select the row under a right click).
void SetContextMenuKeepingSelection(QListView* view, QMenu* menu);

// The selected row, or -1 when none is selected.
int SelectedRow(const QListView* view);

}  // namespace kototsuna
