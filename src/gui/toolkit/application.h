#pragma once

namespace vemu {

// Selects Qt's offscreen platform when QT_QPA_PLATFORM is unset. Call before constructing the
// QApplication in programs that draw without a display (tests, command-line export).
void prefer_offscreen_platform();

}  // namespace vemu
