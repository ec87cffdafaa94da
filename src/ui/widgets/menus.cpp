/*
 * Builds menu bars' menus, submenus, items and separators from UTF-8 captions, giving each an
 * object name by which it can be looked up; a null name leaves the object unnamed.
 */
#include "ui/widgets/menus.h"

namespace kototsuna {
namespace {

void Name(QObject* object, const char* object_name) {
  if (object_name != nullptr) object->setObjectName(QString::fromUtf8(object_name));
}

}  // namespace

QMenu* AddMenu(QMenuBar* bar, const char* object_name, const char* caption) {
  QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
  Name(menu, object_name);
  // A menu and the action that opens it are separate objects, so both get the name.
  Name(menu->menuAction(), object_name);
  return menu;
}

QMenu* AddSubmenu(QMenu* menu, const char* caption, const char* object_name) {
  QMenu* sub = menu->addMenu(QString::fromUtf8(caption));
  Name(sub, object_name);
  Name(sub->menuAction(), object_name);
  return sub;
}

QAction* AddItem(QMenu* menu, const char* caption, const char* object_name) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  Name(action, object_name);
  return action;
}

QAction* AddSeparator(QMenu* menu, const char* object_name) {
  QAction* action = menu->addSeparator();
  Name(action, object_name);
  return action;
}

}  // namespace kototsuna
