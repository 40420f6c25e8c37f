#include <gtest/gtest.h>

#include <QApplication>

#include "gui/toolkit/application.h"

// One QApplication serves every GUI test; it runs on the offscreen platform unless the
// environment already names one.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vemu::prefer_offscreen_platform();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
