#pragma once
#include <QString>
#include <functional>

// Runs one step of a window's handler: a database error ends it with the error shown under
// the window's caption, any other failure with its text; never the program. A unit of work
// the step opened has rolled back by then (its guard unwinds before the box is shown).
void RunGuarded(const QString& caption, const std::function<void()>& step);
