#pragma once

namespace vemu {

// The study application's main: loads the saved language, creates the hidden root window and the
// StudyMainWindow over it, makes the window's destruction end the process with status 0, and runs
// the event loop. Returns the loop's status (the window normally ends the process before).
int run_study_app(int argc, char** argv);

}  // namespace vemu
