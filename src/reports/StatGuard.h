#pragma once
#include <QString>
#include <functional>

// Runs one step of a statistics window's handler: a database error ends it with the error
// shown under the window's caption, any other failure with its text; never the program.
void StatGuarded(const QString& caption, const std::function<void()>& step);
