#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include "gui/toolkit/application.h"

// One QApplication serves every GUI test; it runs on the offscreen platform unless the
// environment already names one. HOME points at a fresh folder for the whole run, so no test
// reads or writes the real ~/.vemu (language file, databases, joseki settings).
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vemu::prefer_offscreen_platform();
  QTemporaryDir home;
  if (home.isValid()) {
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
  }
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
