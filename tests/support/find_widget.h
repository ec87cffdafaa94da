// Finds a control of the window by the objectName it was designed under.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace kototsuna::testing {

// The one child of `window` of type T named `name`. A missing or doubled
// name throws at once, which fails the test there: a null or a wrong
// control would only fail further on, far from the cause.
template <typename T>
T* FindWidget(const QObject& window, const char* name) {
  const QList<T*> found = window.findChildren<T*>(QString::fromUtf8(name));
  if (found.size() != 1) {
    throw std::logic_error("the window has " + std::to_string(found.size()) + " controls named " + name);
  }
  return found.front();
}

}  // namespace kototsuna::testing
