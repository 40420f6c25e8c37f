// vemu-dgr: converts DGR diagram files to SGF through dialogs.
#include <QApplication>

#include "gui/dgr/dgr_gui.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vemu::run_gui();
  return 0;
}
