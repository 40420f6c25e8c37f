// The launcher of the study application: opens the mode selector. It takes no arguments.
#include "gui/shell/study_app.h"

int main(int argc, char** argv) { return vemu::run_study_app(argc, argv); }
