/*
 * Defaults QT_QPA_PLATFORM to offscreen; a value already set, even an empty one, stays.
 */
#include "gui/toolkit/application.h"

#include <cstdlib>

namespace vemu {

void prefer_offscreen_platform() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
}

}  // namespace vemu
