#pragma once

#include <QString>

#include <functional>

// The key of the program's single-instance segment.
inline constexpr char kInstanceKey[] = "XfuitclTauhvzoxoizUlw";

// The program from start to end: application object, icon, style sheet,
// single-instance guard, main window and event loop. afterShow,
// when given, runs once the main window is shown, before the event loop.
// The guard uses instanceKey, which only tests change. Returns the event
// loop's exit code, or 0 when the program stops early.
int runApplication(int& argc, char** argv, const std::function<void()>& afterShow = {},
                   const QString& instanceKey = kInstanceKey);
