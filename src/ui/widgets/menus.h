// Building menus whose captions are taken exactly as written.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace kototsuna {

// A menu heading on the bar; `caption` marks its accelerator with "&".
QMenu* AddMenu(QMenuBar* bar, const char* object_name, const char* caption);
// A submenu of `menu`.
QMenu* AddSubmenu(QMenu* menu, const char* caption, const char* object_name = nullptr);
// A command item of `menu`. Captions are used as given: only an "&" in them
// makes an accelerator, and Qt adds none of its own.
QAction* AddItem(QMenu* menu, const char* caption, const char* object_name = nullptr);
QAction* AddSeparator(QMenu* menu, const char* object_name = nullptr);

}  // namespace kototsuna
