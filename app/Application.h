#pragma once

#include <functional>

// The program from start to end: application object, icon, style sheet,
// single-instance guard, main window and event loop. afterShow,
// when given, runs once the main window is shown, before the event loop.
// Returns the event loop's exit code, or 0 when the program stops early.
int runApplication(int& argc, char** argv, const std::function<void()>& afterShow = {});
