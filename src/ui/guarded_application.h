// The application object, which keeps an exception from ending the program.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace kototsuna {

// Qt cannot carry an exception through its event loop. Every event passes
// through notify(); one whose handling throws is reported to the failure
// handler (the window's error box) and dropped, and the program goes on.
// The window's own handlers catch what they throw themselves; this is for
// the rest, such as a paint that runs out of memory.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  // Set by the window for its lifetime; empty: failures are only dropped.
  void SetFailureHandler(std::function<void(const std::exception_ptr&)> handler) { handler_ = std::move(handler); }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  std::function<void(const std::exception_ptr&)> handler_;
  bool reporting_ = false;
};

}  // namespace kototsuna
