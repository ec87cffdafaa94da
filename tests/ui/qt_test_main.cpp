// Test entry point for window tests: the program's application object on the
// offscreen platform.
#include <gtest/gtest.h>

#include "ui/guarded_application.h"
#include "ui/widgets/fonts.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kototsuna::GuardedApplication app(argc, argv);
  kototsuna::RegisterFontSubstitutions();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
